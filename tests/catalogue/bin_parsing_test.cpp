// Bin parsing end to end on small hand-written files: the records, their
// order, the report lines, the bin identifiers, the output copy and what the
// host sees.
#include "engine/catalogue/bin_parsing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/host/sync_engine.h"
#include "tests/catalogue/catalogue_fixture.h"
#include "tests/support/recording_host.h"

namespace pairloom::testing {
namespace {

using catalogue::ClipKind;
using catalogue::ClipRecord;

// Keeps the order of the list, so comparing the result checks the order of the clips as well as
// which ones are there.
std::vector<std::string> clip_ids(const std::vector<ClipRecord>& clips) {
  std::vector<std::string> ids;
  for (const ClipRecord& clip : clips) {
    ids.push_back(clip.clip_id);
  }
  return ids;
}

// Parses the same file afresh for each test, so a test may change the engine without touching the
// others. A fatal failure in SetUp skips the test body, which can then rely on a loaded, accepted
// document.
class NestedBins : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.gui_enabled = false;
    engine.parse_bins_xml(catalogue_data("nested_bins.xml").string());
    ASSERT_FALSE(engine.load_error);
    // The message is evaluated only when the check fails, that is when refusal holds a value to
    // dereference.
    ASSERT_FALSE(engine.refusal) << engine.refusal->title;
  }
  SyncEngine engine;
};

TEST_F(NestedBins, CataloguesFilesAndClipsInDocumentOrder) {
  ASSERT_EQ(engine.files_array.size(), 2U);
  EXPECT_EQ(engine.files_array[0].id, "file-v1");
  EXPECT_EQ(engine.files_array[1].id, "file-a1");
  // Counts every clip element of the document, not the records made: of these nine, three become
  // picture records and two sound records.
  EXPECT_EQ(engine.total_xml_elements, 9);

  EXPECT_EQ(clip_ids(engine.bin_video_clips),
            (std::vector<std::string>{"clip-v1", "clip-v2", "clip-v3"}));
  EXPECT_EQ(clip_ids(engine.bin_audio_clips), (std::vector<std::string>{"clip-a1", "clip-a2"}));
  // Clips without timecode get a line here and no record. Names appear as plain text, with the
  // ampersand unescaped.
  EXPECT_EQ(engine.no_file_tc_report,
            (std::vector<std::string>{
                "Audio Clip \"No Timecode & Co\" in Bin \"Sound\" has no timecode in the file",
                "Video Clip \"File under clip\" in Bin \"\" has no timecode in the file"}));
  EXPECT_TRUE(engine.has_camera_audio);
  // The track count of the first sound clip; the other sound clip and the first picture clip have
  // two each.
  EXPECT_EQ(engine.multi_track_audio_tracks, 4);
  EXPECT_FALSE(engine.has_sequence_with_clips);
  EXPECT_TRUE(engine.sequences.empty());
}

TEST_F(NestedBins, PictureRecordFields) {
  // at() throws when the list is too short, so a clip that went missing fails the test instead of
  // reading past the end.
  const ClipRecord& v = engine.bin_video_clips.at(0);
  EXPECT_EQ(v.kind, ClipKind::picture);
  EXPECT_EQ(v.bin, "Picture");
  // Innermost bin first, outermost last. The enclosing bin keys use the same order.
  EXPECT_EQ(v.enclosing_bins, (std::vector<std::string>{"ppro-bin-2", "ppro-bin-1"}));
  EXPECT_EQ(v.name, "A001_C001");
  EXPECT_EQ(v.duration, 250);
  EXPECT_EQ(v.in, 12);    // 12.8, fraction cut off
  EXPECT_EQ(v.out, 250);  // -1: the duration
  // A start of -1 stays as it is, unlike the out mark above, where -1 is replaced by the duration.
  EXPECT_EQ(v.start, -1);
  EXPECT_EQ(v.end, 250);
  EXPECT_EQ(v.scene, "12");
  EXPECT_EQ(v.shottake, "3");
  EXPECT_EQ(v.lognote, "good take");
  EXPECT_EQ(v.defaultangle, 2);
  EXPECT_EQ(v.ale_video_format, "PAL");
  EXPECT_EQ(v.ale_fps, "25");
  EXPECT_EQ(v.file_id, "file-v1");
  EXPECT_EQ(v.source_frame, 90000);
  EXPECT_EQ(v.source_timebase, 25);
  EXPECT_EQ(v.source_reelname, "A001");
  EXPECT_EQ(v.source_displayformat, "NDF");
  EXPECT_EQ(v.aux1_frame, 1000);
  // A timecode kind that the file lacks stays empty and does not become 0, because 0 is a valid
  // start frame.
  EXPECT_EQ(v.aux2_frame, std::nullopt);
  EXPECT_EQ(v.sound_frame, std::nullopt);
  EXPECT_EQ(v.number_of_audio_tracks, 2);
  // Fatal, since the next line indexes the second link.
  ASSERT_EQ(v.link_nodes.size(), 2U);  // the clip item's own links
  EXPECT_EQ(v.link_nodes[1].text_content(), "item-v1-a");
  EXPECT_FALSE(v.used_in_multiclip);
}

TEST_F(NestedBins, FileDescribedElsewhereAndMadeLinks) {
  // The clip item's file is an empty reference to a file described earlier.
  const ClipRecord& v2 = engine.bin_video_clips.at(1);
  EXPECT_EQ(v2.file_id, "file-v1");
  EXPECT_EQ(v2.source_frame, 90000);
  EXPECT_EQ(v2.ale_video_format, "NTSC");
  EXPECT_EQ(v2.ale_fps, "29.97");
  EXPECT_EQ(v2.in, 0);
  EXPECT_EQ(v2.out, 80);
  ASSERT_EQ(v2.link_nodes.size(), 1U);
  // This link was made for the record from the clip item's id, so it holds a linkclipref and
  // nothing else.
  EXPECT_EQ(v2.link_nodes[0].serialize(), "<link><linkclipref>item-v2</linkclipref></link>");

  // The clip item has no file: the first clip item of the document with its
  // id has one. A clip directly under the root has no bin.
  const ClipRecord& v3 = engine.bin_video_clips.at(2);
  EXPECT_EQ(v3.name, "Loose <clip>");
  EXPECT_EQ(v3.file_id, "file-v1");
  EXPECT_EQ(v3.bin, std::nullopt);
  EXPECT_TRUE(v3.enclosing_bins.empty());
  EXPECT_EQ(v3.ale_video_format, "NTSC");
  EXPECT_EQ(v3.ale_fps, "23.976");  // timebase 24, ntsc TRUE
  EXPECT_EQ(v3.number_of_audio_tracks, 0);
}

TEST_F(NestedBins, SoundRecordFields) {
  const ClipRecord& a1 = engine.bin_audio_clips.at(0);
  EXPECT_EQ(a1.kind, ClipKind::sound);
  EXPECT_EQ(a1.bin, "Sound");
  EXPECT_EQ(a1.enclosing_bins, (std::vector<std::string>{"SOUND-UUID", "ppro-bin-1"}));
  // Keys: the shared top bin has one key, the two inner bins differ.
  const ClipRecord& v1 = engine.bin_video_clips.at(0);
  // Both sets of keys must exist before they are dereferenced below.
  ASSERT_TRUE(a1.enclosing_bin_keys && v1.enclosing_bin_keys);
  ASSERT_EQ(a1.enclosing_bin_keys->count, 2U);
  ASSERT_EQ(v1.enclosing_bin_keys->count, 2U);
  // Index 1 is the outermost bin, ppro-bin-1, which holds both clips; index 0 is the bin directly
  // around each clip.
  EXPECT_EQ(a1.enclosing_bin_keys->keys[1], v1.enclosing_bin_keys->keys[1]);
  EXPECT_NE(a1.enclosing_bin_keys->keys[0], v1.enclosing_bin_keys->keys[0]);
  EXPECT_EQ(a1.description, "wild track");
  EXPECT_EQ(a1.sound_frame, 89990);
  EXPECT_EQ(a1.sound_timebase, 25);
  // The file carries both a sound and a source timecode, five frames apart. They stay separate so
  // that the user's choice of field decides which one is used for syncing.
  EXPECT_EQ(a1.source_frame, 89995);
  EXPECT_EQ(a1.source_displayformat, std::nullopt);  // picture clips only
  EXPECT_EQ(a1.number_of_audio_tracks, 4);
  EXPECT_EQ(a1.track_nodes.size(), 4U);
  EXPECT_EQ(a1.files_xml, std::nullopt);
  ASSERT_EQ(a1.link_nodes.size(), 1U);
  EXPECT_EQ(a1.link_nodes[0].serialize(), "<link><linkclipref>item-a1</linkclipref></link>");
  EXPECT_EQ(a1.out, 500);

  const ClipRecord& a2 = engine.bin_audio_clips.at(1);
  EXPECT_EQ(a2.number_of_audio_tracks, 2);
  ASSERT_EQ(a2.link_nodes.size(), 1U);
  // A link from the document is still attached to its clip item, so its parent can be asked for
  // its id.
  EXPECT_EQ(a2.link_nodes[0].parent()->attribute("id"), "item-a2");  // its own link
}

TEST_F(NestedBins, BinIdentifiersAndUpdateBehaviours) {
  const auto uuids = engine.xml->all_matches("//bin/uuid");
  std::vector<std::string> texts;
  for (const auto& uuid : uuids) {
    texts.push_back(uuid.text_content());
  }
  // Document order of the uuid elements: bin 1's is appended last among its
  // children, after its nested bins.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts,
            (std::vector<std::string>{"SOUND-UUID", "ppro-bin-1", "ppro-bin-2", "ppro-bin-4"}));
  for (const auto& behaviour : engine.xml->all_matches("//updatebehavior")) {
    EXPECT_EQ(behaviour.text_content(), "addifnotfound");
  }
}

TEST_F(NestedBins, OutputCopyIsTakenBeforeBinIdentifiers) {
  ASSERT_TRUE(engine.xml_clone);
  // Identifiers made before the copy was taken would show up here as four uuid elements, as they
  // do in the working document below.
  EXPECT_TRUE(engine.xml_clone->all_matches("//uuid").size() == 1U);  // only SOUND-UUID
  // The update behaviour, unlike the identifiers, has to be present in the output copy.
  EXPECT_EQ(engine.xml_clone->first_match("//bin/updatebehavior")->text_content(), "addifnotfound");
  EXPECT_EQ(engine.xml->all_matches("//uuid").size(), 4U);
}

TEST(BinParsing, HostSeesCountsProgressAndSuccess) {
  // Declared before the engine, which holds only a pointer to it, so that the host is destroyed
  // last.
  RecordingHost host;
  SyncEngine engine;
  engine.host = &host;
  engine.input_bin_file_name = "nested_bins.xml";
  engine.parse_bins_xml(catalogue_data("nested_bins.xml").string());

  EXPECT_EQ(host.lines_starting_with("bin_clip_sequence_count"),
            (std::vector<std::string>{"bin_clip_sequence_count 4 Bins\n9 Clips\n0 Sequences"}));
  // Twice the nine clips: room for one count per clip in each of two passes.
  EXPECT_EQ(host.lines_starting_with("progress_set_maximum"),
            (std::vector<std::string>{"progress_set_maximum 18"}));
  EXPECT_EQ(engine.progress_indicator_length, 18);
  EXPECT_EQ(host.count("progress_message Analyzing \"nested_bins.xml\"..."), 1U);
  EXPECT_EQ(host.count("progress_message Searching 4 Bins... Clip 9 of 9\n"), 1U);
  // Every clip counts once; the 8 clips outside multiclip bins count again.
  EXPECT_EQ(host.count("progress_increment 1"), 9U + 8U);
  EXPECT_EQ(host.lines_starting_with("didEnd"), (std::vector<std::string>{"didEnd 1"}));
  EXPECT_TRUE(host.lines_starting_with("alert").empty());
}

// With the window off the host gets no calls even though one is set, while the progress observer
// is still told.
TEST(BinParsing, WithoutWindowNoOutletIsTouched) {
  RecordingHost host;
  RecordingProgress progress;
  SyncEngine engine;
  engine.gui_enabled = false;
  engine.host = &host;
  engine.progress_observer = &progress;
  engine.parse_bins_xml(catalogue_data("nested_bins.xml").string());
  EXPECT_TRUE(host.lines.empty());
  EXPECT_EQ(engine.progress_indicator_length, std::nullopt);
  ASSERT_FALSE(progress.lines.empty());
  // The quotes are empty because input_bin_file_name was not set here; the 18 after the bar is the
  // same maximum the host gets when the window is on.
  EXPECT_EQ(progress.lines.front(), "started Analyzing \"\"...|18");
}

// Bins and sequences take the singular at exactly 1 and the plural at 0; "Clips" keeps its plural
// even for one clip.
TEST(BinParsing, CountTextForms) {
  EXPECT_EQ(catalogue::bin_clip_sequence_count_text(1, 1, 0), "1 Bin\n1 Clips\n0 Sequences");
  EXPECT_EQ(catalogue::bin_clip_sequence_count_text(0, 2, 1), "0 Bins\n2 Clips\n1 Sequence");
}

// A file that cannot be read sets load_error and leaves refusal empty; refusal is for documents
// that load but cannot be used.
TEST(BinParsing, UnreadableFileIsAnErrorAndCataloguesNothing) {
  SyncEngine engine;
  engine.gui_enabled = false;
  engine.parse_bins_xml(catalogue_data("no_such_file.xml").string());
  ASSERT_TRUE(engine.load_error);
  EXPECT_EQ(engine.load_error->kind, ErrorKind::unreadable_input);
  EXPECT_FALSE(engine.xml);
  EXPECT_TRUE(engine.files_array.empty());
  EXPECT_FALSE(engine.refusal);
}

}  // namespace
}  // namespace pairloom::testing
