// Sequence syncing through the engine on a small cut sequence: two camera
// tracks of stereo camera sound over two cameras' clips, a music track, and
// two-channel sound clips in the bins.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/document/document.h"
#include "engine/host/sync_engine.h"
#include "tests/catalogue/catalogue_fixture.h"

namespace pairloom::testing {
namespace {

std::filesystem::path sequence_data(std::string_view name) {
  return std::filesystem::path(TANDREL_TEST_DATA_DIR) / "sequences" / name;
}

// Returns the engine loaded but not yet synced. A refusal by the loader is not checked here, so a
// test that needs an accepted project asserts on `refusal` itself. The track count defaults to 2
// to match the two camera tracks of the cut sequence.
SyncEngine loaded(const std::filesystem::path& path, std::int64_t camera_tracks = 2) {
  SyncEngine engine;
  engine.gui_enabled = false;
  engine.cocoa_dialog.clear();
  engine.camera_audio_tracks = camera_tracks;
  engine.parse_bins_xml(path.string());
  return engine;
}

// Keeps the list's order, so comparing with a literal list checks count and order too. For a path
// such as clipitem/in, a clipitem without that child adds nothing: the list gets shorter, with no
// gap to show which one lacked it.
std::vector<std::string> texts(const document::NodeList& nodes) {
  std::vector<std::string> out;
  for (const document::Node& node : nodes) {
    out.push_back(node.text_content());
  }
  return out;
}

// A node without an id gives an empty string, so the result has one entry for each node and
// positions still match the clipitems.
std::vector<std::string> ids(const document::NodeList& nodes) {
  std::vector<std::string> out;
  for (const document::Node& node : nodes) {
    out.push_back(node.attribute("id").value_or(""));
  }
  return out;
}

// Checks one run in three layers: the report, the engine's own state, then the written text parsed
// again. The expected values hang together: a shift in one cut shows in its marks, its place in
// the sequence and the report lines.
TEST(SequenceSync, CutSequenceOnTwoCameraTracksTrackByTrack) {
  SyncEngine engine = loaded(sequence_data("cut_sequence.xml"));
  // The streamed text is evaluated only when the assertion fails, which is when `refusal` holds a
  // value.
  ASSERT_FALSE(engine.refusal) << engine.refusal->text;
  ASSERT_EQ(engine.sequences.size(), 1U);
  engine.tandrel_sequences();
  ASSERT_TRUE(engine.report);
  ASSERT_TRUE(engine.new_xml);

  // Both problems belong to the one cut at 01:00:04:00, whose sound starts late and ends early.
  // Neither counts as a fail, so `fails` stays 0.
  EXPECT_EQ(engine.report->message, "Found audio for 3 clips\nProblems with 2 clips\n");
  EXPECT_EQ(engine.report->fails, 0);
  // Timecodes are places in the sequence at 25 fps: 01:00:19:05 is 19 * 25 + 5 = 480 frames after
  // 01:00:00:00, the start of the third new clipitem below. The late start of 30 frames reads
  // 00:00:01:05 in the same way.
  EXPECT_EQ(engine.report->text,
            "01:00:00:00 \"A001.mov\" in sequence \"Scene 5\" was synced with \"S001.wav\" in "
            "bin \"Sound\"\n"
            "01:00:04:00 \"B001.mov\" in sequence \"Scene 5\" was synced with \"S002.wav\" in "
            "bin \"Sound\"\n"
            "01:00:19:05 \"A001.mov\" in sequence \"Scene 5\" was synced with \"S001.wav\" in "
            "bin \"Sound\"\n\n"
            "01:00:04:00 Replacement audio \"S002.wav\" is shorter than the original audio by 50 "
            "frames (00:00:02:00)\n"
            "01:00:04:00 Replacement audio \"S002.wav\" begins later than the original audio by "
            "30 frames (00:00:01:05)\n\n");
  // A1 and A2 hold the same files: one distinct camera track, A2's copy.
  EXPECT_EQ(engine.total_clips_to_work_on, 3);
  // One new track is made per sound channel for the one distinct camera track. With the two camera
  // tracks and the music track that gives the 5 tracks checked below.
  EXPECT_EQ(engine.multi_track_audio_tracks, 2);
  // The record points at the synced sequence in the engine's document.
  ASSERT_TRUE(engine.sequences[0].sequence && engine.sequences[0].sequence->parent());
  EXPECT_EQ(engine.sequences[0].sequence->child_element("name")->text_content(), "Scene 5 Synced");

  EXPECT_EQ(engine.new_xml->find("linky_dinky"), std::string::npos);
  // The checks from here on read the text a host would receive, not the engine's live tree, so
  // mistakes made in writing it out show as well.
  const document::ParsedDocument output = document::Document::parse(*engine.new_xml);
  EXPECT_TRUE(output.problems.empty());
  const auto sequence = output.document.select_first("sequence");
  ASSERT_TRUE(sequence);
  EXPECT_EQ(sequence->select_first("name")->text_content(), "Scene 5 Synced");
  EXPECT_TRUE(sequence->select_all("masterclipid").empty());
  const document::NodeList tracks = sequence->select_all("media/audio/track");
  ASSERT_EQ(tracks.size(), 5U);

  // New track 1: full file descriptions, trackindex 1, links to tracks 1 and 2.
  const document::NodeList first = tracks[0].select_all("clipitem");
  // In these ids the last digit is the new track, 1 or 2, and the digit before it is the cut's
  // place in the track, counted from 0. The same cut thus differs only in its last digit between
  // the two new tracks.
  EXPECT_EQ(ids(first), (std::vector<std::string>{"S1001", "S2011", "S1021"}));
  EXPECT_EQ(texts(tracks[0].select_all("clipitem/name")),
            (std::vector<std::string>{"S001.wav", "S002.wav", "S001.wav"}));
  // In points are in the sound file's frames. The first cut starts at camera frame 100 and its
  // sound began 10 frames before the camera file, so it reads from 110. The second cut's sound
  // begins after the cut does, so it reads from the sound's first frame, 0.
  EXPECT_EQ(texts(tracks[0].select_all("clipitem/in")),
            (std::vector<std::string>{"110", "0", "310"}));
  EXPECT_EQ(texts(tracks[0].select_all("clipitem/out")),
            (std::vector<std::string>{"210", "300", "360"}));
  // The second cut began at 100 in the sequence; its sound comes 30 frames late and so starts at
  // 130. With 300 frames of sound it ends at 430, 50 frames before the cut's old end at 480. In
  // each clipitem end - start equals out - in: 100, 300 and 50.
  EXPECT_EQ(texts(tracks[0].select_all("clipitem/start")),
            (std::vector<std::string>{"0", "130", "480"}));
  EXPECT_EQ(texts(tracks[0].select_all("clipitem/end")),
            (std::vector<std::string>{"100", "430", "530"}));
  // Negative when the sound starts before the camera file, positive when it starts after. S001 is
  // 10 frames early, S002 50 frames late.
  EXPECT_EQ(texts(tracks[0].select_all("clipitem/syncoffset")),
            (std::vector<std::string>{"-10", "50", "-10"}));
  // The length of the whole sound file, not of the cut: the first and third clipitems play 100 and
  // 50 frames of the same 500.
  EXPECT_EQ(texts(tracks[0].select_all("clipitem/duration")),
            (std::vector<std::string>{"500", "300", "500"}));
  // The clipitem whose sound falls short carries "Best Take"; the two that are covered in full
  // carry "Iris".
  EXPECT_EQ(texts(tracks[0].select_all("clipitem/labels")),
            (std::vector<std::string>{"Iris", "Best Take", "Iris"}));
  EXPECT_EQ(texts(tracks[0].select_all("clipitem/sourcetrack/trackindex")),
            (std::vector<std::string>{"1", "1", "1"}));
  EXPECT_EQ(texts(first[0].select_all("link/linkclipref")),
            (std::vector<std::string>{"S1001", "S1002"}));
  EXPECT_TRUE(first[0].select_first("link/mediatype") == std::nullopt);
  EXPECT_EQ(first[0].select_first("file")->attribute("id"), "snd1");
  EXPECT_TRUE(first[0].select_first("file/timecode"));

  // New track 2: trackindex 2, file elements holding only the id.
  const document::NodeList second = tracks[1].select_all("clipitem");
  EXPECT_EQ(ids(second), (std::vector<std::string>{"S1002", "S2012", "S1022"}));
  EXPECT_EQ(texts(tracks[1].select_all("clipitem/sourcetrack/trackindex")),
            (std::vector<std::string>{"2", "2", "2"}));
  EXPECT_FALSE(second[0].select_first("file/name"));
  EXPECT_EQ(texts(second[1].select_all("link/linkclipref")),
            (std::vector<std::string>{"S2011", "S2012"}));

  // The sequence's own tracks: the camera tracks disabled, the music kept.
  EXPECT_EQ(texts(sequence->select_all("media/audio/track/enabled")),
            (std::vector<std::string>{"TRUE", "TRUE", "FALSE", "FALSE", "TRUE"}));
  // Index 2 is the first camera track, pushed down by the two new ones. Its own clipitems are
  // still there in their old order: syncing disables the track and does not empty it.
  EXPECT_EQ(ids(tracks[2].select_all("clipitem")),
            (std::vector<std::string>{"c1-a1", "c2-a1", "c3-a1"}));
  EXPECT_EQ(tracks[2].select_all("clipitem/link").size(), 0U);
}

// The record keeps its own sequence element: a second run, a bin sync after
// it, and a run after a bin sync all write over the one element.
TEST(SequenceSync, CallOrders) {
  // `calls` lists the engine calls in order, all made on one engine so that state left by one call
  // reaches the next.
  struct Case {
    const char* name;
    std::vector<const char*> calls;
  };
  const std::vector<Case> cases = {
      {"sequences twice", {"sequences", "sequences"}},
      {"sequences then bins", {"sequences", "bins"}},
      {"bins then sequences", {"bins", "sequences"}},
  };
  for (const Case& c : cases) {
    SyncEngine engine = loaded(sequence_data("cut_sequence.xml"));
    std::string first_sequence_output;
    // Copying each entry into a std::string makes the comparisons below compare text and not
    // pointers.
    for (const std::string call : c.calls) {
      if (call == "sequences") {
        engine.tandrel_sequences();
        // The first sequence run sets the text that any later one in the case must match exactly.
        // Only the case with two sequence runs gets to the comparison.
        if (first_sequence_output.empty()) {
          first_sequence_output = *engine.new_xml;
        } else {
          EXPECT_EQ(*engine.new_xml, first_sequence_output) << c.name;
        }
      } else {
        engine.tandrel_bins();
      }
      ASSERT_TRUE(engine.new_xml) << c.name;
      const document::ParsedDocument output = document::Document::parse(*engine.new_xml);
      EXPECT_TRUE(output.problems.empty()) << c.name;
      EXPECT_EQ(output.document.select_all("sequence").size(), 1U) << c.name;
      EXPECT_EQ(engine.new_xml->find("linky_dinky"), std::string::npos) << c.name;
    }
    // Checked once after the last call. A second run that stacked its new tracks on the first
    // run's would give 7 here, and a bin sync that dropped the synced sequence would give 3.
    const document::ParsedDocument output = document::Document::parse(*engine.new_xml);
    EXPECT_EQ(output.document.select_all("sequence/media/audio/track").size(), 5U) << c.name;
  }
}

}  // namespace
}  // namespace pairloom::testing

namespace pairloom::testing {
namespace {

// Input the format leaves open, each a change of the cut sequence: the run
// neither crashes nor writes malformed text, and says what it could do.
TEST(SequenceSync, InputTheFormatLeavesOpen) {
  struct Case {
    const char* name;
    // Pairs of text to find and text to put in its place, applied in order, each to the result of
    // the one before.
    std::vector<std::pair<std::string, std::string>> changes;
    std::int64_t camera_tracks;
    // Compared only with the start of the engine's message.
    const char* message;
    std::size_t audio_tracks;
    const char* first_track_first_id;  // "" when the first track has no clipitem
    bool without_sound = false;        // the host empties the sound catalogue
  };
  // Some cases below keep a pointer into this string, so it must outlive them and stay unchanged.
  const std::string found = "Found audio for 3 clips\nProblems with 2 clips\n";
  // The unchanged file finds 3 clips with 2 problems. A cut that loses its in, start or file moves
  // from found to not found, giving 2 and 1. Without the file it is the cut that had both
  // problems, so the problems line goes too. Without the first cut's in point, the new track
  // begins with S2011. With no sound at all no track is added: the 3 old ones remain, led by
  // c1-a1.
  const std::vector<Case> cases = {
      {"no camera track count set",
       {},
       0,
       "Found audio for 3 clips\nProblems with 2 clips\n",
       5,
       "S1001"},
      // The music track counts as a camera track; its clipitem finds no
      // sound, so no new track is added for it.
      {"more camera tracks than tracks",
       {},
       9,
       "Found audio for 3 clips\nProblems with 2 clips\nCould not find audio for 1 clips\n",
       5,
       "S1001"},
      {"audio section without its own out",
       {{"<audio>\n<in>-1</in>\n<out>-1</out>", "<audio>"}},
       2,
       found.c_str(),
       5,
       "S1001"},
      {"tracks without enabled",
       {{"<enabled>TRUE</enabled>\n<locked>", "<locked>"}},
       2,
       found.c_str(),
       5,
       "S1001"},
      {"a clipitem without in",
       {{"<in>100</in>", ""}},
       2,
       "Found audio for 2 clips\nProblems with 2 clips\nCould not find audio for 1 clips\n",
       5,
       "S2011"},
      {"a clipitem without start",
       {{"<start>480</start>", ""}},
       2,
       "Found audio for 2 clips\nProblems with 2 clips\nCould not find audio for 1 clips\n",
       5,
       "S1001"},
      {"a clipitem without file",
       {{"<file id=\"cam2\"/>\n<sourcetrack><mediatype>audio</mediatype><trackindex>2",
         "<sourcetrack><mediatype>audio</mediatype><trackindex>2"}},
       2,
       "Found audio for 2 clips\nCould not find audio for 1 clips\n",
       5,
       "S1001"},
      {"no sound clip has a track",
       {},
       2,
       "No clip of the sequence found its audio\nCould not find audio for 3 clips\n",
       3,
       "c1-a1",
       true},
  };
  for (const Case& c : cases) {
    std::string text = read_text(sequence_data("cut_sequence.xml"));
    for (const auto& [from, to] : c.changes) {
      // Without this check a pattern that no longer occurs in the data file would leave the text
      // unchanged, and the case would test the plain sequence.
      ASSERT_NE(text.find(from), std::string::npos) << c.name << ": " << from;
      text = replaced(text, from, to);
    }
    // The process id keeps test processes running side by side from writing over each other's
    // file. Cases within one run reuse the name in turn.
    const auto path = std::filesystem::temp_directory_path() /
                      ("tandrel-sequence-open-" + std::to_string(::getpid()) + ".xml");
    write_text(path, text);
    SyncEngine engine = loaded(path, c.camera_tracks);
    // Removed before the sync, so the run has to work from what was loaded.
    std::filesystem::remove(path);
    // `refusal` is not tested, since these inputs need only yield a sequence to run on.
    ASSERT_FALSE(engine.sequences.empty()) << c.name;
    // Done after loading, so the project itself is read as usual. The clip list, its start index
    // and the track count are emptied together to agree with each other.
    if (c.without_sound) {
      engine.bin_audio_clips.clear();
      engine.audio_start_index.reset();
      engine.multi_track_audio_tracks = 0;
    }
    engine.tandrel_sequences();
    ASSERT_TRUE(engine.report && engine.new_xml) << c.name;
    EXPECT_EQ(engine.report->message.substr(0, std::string(c.message).size()), c.message)
        << c.name << "\n"
        << engine.report->message << engine.report->text;
    const document::ParsedDocument output = document::Document::parse(*engine.new_xml);
    EXPECT_TRUE(output.problems.empty()) << c.name;
    const document::NodeList tracks = output.document.select_all("sequence/media/audio/track");
    ASSERT_EQ(tracks.size(), c.audio_tracks) << c.name;
    // The first track is a new one when some sound was found, otherwise the first camera track.
    const auto first = tracks[0].select_first("clipitem");
    EXPECT_EQ(first ? first->attribute("id").value_or("") : "", c.first_track_first_id) << c.name;
  }
}

}  // namespace
}  // namespace pairloom::testing

namespace pairloom::testing {
namespace {

// The shipped example syncs: its sequence comes back renamed with one new
// track per sound channel before its two disabled camera tracks.
TEST(SequenceSync, ExampleProject) {
  SyncEngine engine = loaded(std::filesystem::path(TANDREL_SOURCE_DIR) / "examples" /
                             "cut_sequence" / "cut_sequence.xml");
  ASSERT_FALSE(engine.refusal);
  engine.tandrel_sequences();
  ASSERT_TRUE(engine.report && engine.new_xml);
  // With position 0, rfind matches only at the very start, so this is a prefix test and the rest
  // of the message is left open.
  EXPECT_EQ(engine.report->message.rfind("Found audio for 7 clips\n", 0), 0U)
      << engine.report->message;
  const document::ParsedDocument output = document::Document::parse(*engine.new_xml);
  EXPECT_TRUE(output.problems.empty());
  const auto sequence = output.document.select_first("sequence");
  ASSERT_TRUE(sequence);
  EXPECT_EQ(sequence->child_element("name")->text_content(), "Cut Synced");
  EXPECT_EQ(texts(sequence->select_all("media/audio/track/enabled")),
            (std::vector<std::string>{"TRUE", "TRUE", "FALSE", "FALSE"}));
}

}  // namespace
}  // namespace pairloom::testing
