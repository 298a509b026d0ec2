// The chosen sequence: which one, its record, its distinct audio files and its
// two working copies.
#include "engine/catalogue/sequence_parsing.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/host/sync_engine.h"
#include "tests/catalogue/catalogue_fixture.h"
#include "tests/support/recording_host.h"

namespace pairloom::testing {
namespace {

class SequenceParsing : public ScratchTest {
 protected:
  void parse(std::string_view collapsed = "TRUE") {
    const std::string text =
        replaced(read_text(catalogue_data("sequence.xml")), "COLLAPSE_STATE", collapsed);
    engine.gui_enabled = false;
    engine.parse_bins_xml(input("sequence.xml", text).string());
    ASSERT_FALSE(engine.load_error);
  }
  SyncEngine engine;
};

TEST_F(SequenceParsing, ChoosesTheFirstSequenceWithAudioClipitems) {
  parse();
  EXPECT_TRUE(engine.has_sequence_with_clips);
  EXPECT_FALSE(engine.has_uncollapsed_multiclips_in_sequence);
  ASSERT_EQ(engine.sequences.size(), 1U);
  const auto& sequence = engine.sequences[0];
  EXPECT_EQ(sequence.name, "Edit & Cut");  // decoded
  EXPECT_EQ(sequence.first_frame, 90000);
  EXPECT_EQ(sequence.fcp_rate, 25);
  EXPECT_EQ(sequence.display_format, "NDF");
  EXPECT_EQ(engine.number_of_audio_tracks_in_sequence, 2);
  // The chosen sequence's own behaviour is "add", every other one "addifnotfound".
  EXPECT_EQ(engine.xml->first_match("//sequence/updatebehavior")->text_content(), "add");
  EXPECT_EQ(engine.xml->first_match("//bin/updatebehavior")->text_content(), "addifnotfound");
  // The bins are catalogued too; bin syncing takes its own copy later.
  EXPECT_EQ(engine.bin_video_clips.size(), 1U);
  EXPECT_EQ(engine.bin_audio_clips.size(), 1U);
  EXPECT_FALSE(engine.xml_clone);
  // A collapsed multiclip stays.
  EXPECT_EQ(engine.xml->all_matches("//multiclip").size(), 1U);
}

TEST_F(SequenceParsing, OneRecordPerDistinctFileInTrackThenDocumentOrder) {
  parse();
  const auto& clips = engine.sequences.at(0).unique_audio_clips;
  ASSERT_EQ(clips.size(), 3U);
  // sa2 has no file, sa3 repeats f2: neither is catalogued. sa5 is nested
  // inside sa4.
  EXPECT_EQ(clips[0].clipitem_id, "sa1");
  EXPECT_EQ(clips[0].file_id, "f2");
  EXPECT_EQ(clips[0].name, "Sound &amp; Vision");  // entity kept as written
  EXPECT_EQ(clips[0].duration, 100);
  EXPECT_EQ(clips[0].ntsc, "FALSE");
  EXPECT_EQ(clips[0].timebase, 25);
  EXPECT_EQ(clips[0].subframeoffset, 0);
  EXPECT_EQ(clips[0].syncoffset, 0);
  EXPECT_EQ(clips[1].clipitem_id, "sa4");
  EXPECT_EQ(clips[1].file_id, "f3");
  EXPECT_EQ(clips[1].name, "Other file");
  EXPECT_EQ(clips[1].timebase, 30);
  EXPECT_EQ(clips[1].subframeoffset, 3);
  EXPECT_EQ(clips[1].syncoffset, -5);
  EXPECT_EQ(clips[2].clipitem_id, "sa5");
  EXPECT_EQ(clips[2].file_id, "f4");  // a reference to a file described elsewhere
}

TEST_F(SequenceParsing, EngineKeepsAnIndependentOriginal) {
  parse();
  auto& sequence = engine.sequences.at(0);
  ASSERT_TRUE(sequence.sequence && sequence.original);
  EXPECT_FALSE(sequence.original->parent());
  EXPECT_EQ(sequence.original->serialize(), sequence.sequence->serialize());

  sequence.original->select_first("name")->set_text_content("changed");
  EXPECT_EQ(engine.xml->first_match("//sequence/name")->text_content(), "Edit & Cut");
}

TEST_F(SequenceParsing, ProgressAdvancesByFourPerSequence) {
  RecordingHost host;
  engine.host = &host;
  const std::string text =
      replaced(read_text(catalogue_data("sequence.xml")), "COLLAPSE_STATE", "TRUE");
  engine.parse_bins_xml(input("sequence.xml", text).string());
  EXPECT_EQ(host.lines_starting_with("bin_clip_sequence_count"),
            (std::vector<std::string>{"bin_clip_sequence_count 1 Bin\n3 Clips\n1 Sequence"}));
  EXPECT_EQ(host.lines_starting_with("progress_set_maximum"),
            (std::vector<std::string>{"progress_set_maximum 10"}));
  EXPECT_EQ(host.count("progress_message Searching Sequence 'Edit & Cut' for Clips...\n"), 1U);
  // 4 for the sequence, 3 clips counted, 2 of them outside the multiclip.
  EXPECT_EQ(host.count("progress_increment 1"), 4U + 3U + 2U);
  EXPECT_EQ(host.lines_starting_with("didEnd"), (std::vector<std::string>{"didEnd 1"}));
}

TEST_F(SequenceParsing, AnEarlierOutputCopyIsDroppedWhenTheNewFileHasASequence) {
  engine.gui_enabled = false;
  engine.parse_bins_xml(catalogue_data("nested_bins.xml").string());
  ASSERT_TRUE(engine.xml_clone);
  parse();
  EXPECT_FALSE(engine.xml_clone);
}

TEST_F(SequenceParsing, SequenceWithoutNameOrTimecode) {
  const std::string text = R"(<?xml version="1.0"?>
<!DOCTYPE xmeml>
<xmeml version="4">
  <sequence>
    <rate><timebase>30</timebase><ntsc>TRUE</ntsc></rate>
    <media><audio><track>
      <clipitem id="a"><name>A</name><duration>5</duration>
        <rate><ntsc>TRUE</ntsc><timebase>30</timebase></rate><file id="f"/></clipitem>
      <clipitem id="b"><duration>5</duration><file id="g"/></clipitem>
    </track></audio></media>
  </sequence>
</xmeml>
)";
  engine.gui_enabled = false;
  engine.parse_bins_xml(input("bare.xml", text).string());
  ASSERT_EQ(engine.sequences.size(), 1U);
  EXPECT_EQ(engine.sequences[0].name, "");
  EXPECT_EQ(engine.sequences[0].first_frame, 0);
  EXPECT_EQ(engine.sequences[0].fcp_rate, 30);
  EXPECT_EQ(engine.sequences[0].display_format, "NDF");
  // The clip item without name and rate is left out, the other one kept.
  ASSERT_EQ(engine.sequences[0].unique_audio_clips.size(), 1U);
  EXPECT_EQ(engine.sequences[0].unique_audio_clips[0].clipitem_id, "a");
  // No bins, no sound clips: refused as data.
  ASSERT_TRUE(engine.refusal);
  EXPECT_EQ(engine.refusal->title, "No Audio Clips in the Bins");
}

}  // namespace
}  // namespace pairloom::testing
