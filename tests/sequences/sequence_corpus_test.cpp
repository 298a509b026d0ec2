// Sequence syncing on every real project of the corpus that holds a
// sequence. The timecode check refuses them all (none has bin clips), so the
// engine is driven past the refusal, as a host may do: the run must cope with
// what the sequences hold (nested sequences, transitions, references,
// clipitems without marks) and leave a well-formed document whose other
// sequences are intact, run after run and around a bin sync.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/document/document.h"
#include "engine/host/sync_engine.h"

namespace pairloom::testing {
namespace {

namespace fs = std::filesystem;

std::size_t sequences_in(const std::string& text) {
  return document::Document::parse(text).document.select_all("sequence").size();
}

TEST(SequenceSyncOnTheCorpus, RunsOnEveryFileWithASequence) {
  std::size_t files_with_sequences = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(TANDREL_TEST_DATA_DIR) / "corpus")) {
    if (entry.path().extension() != ".xml") {
      continue;
    }
    const std::string name = entry.path().filename().string();
    SyncEngine engine;
    engine.gui_enabled = false;
    engine.cocoa_dialog.clear();
    engine.parse_bins_xml(entry.path().string());
    if (!engine.xml || engine.has_uncollapsed_multiclips_in_sequence || engine.sequences.empty()) {
      continue;
    }
    ++files_with_sequences;
    const std::size_t sequences_before = engine.xml->select_all("sequence").size();
    const std::string synced_name = engine.sequences.front().name + " Synced";

    // The host never set the camera track count (0), then more than there are.
    std::string first;
    for (const std::int64_t camera_tracks : {0, 0, 9}) {
      const std::string label = name + " with " + std::to_string(camera_tracks);
      engine.camera_audio_tracks = camera_tracks;
      engine.tandrel_sequences();
      ASSERT_TRUE(engine.report) << label;
      ASSERT_TRUE(engine.new_xml) << label;
      if (first.empty()) {
        first = *engine.new_xml;
      } else if (camera_tracks == 0) {
        EXPECT_EQ(*engine.new_xml, first) << label << ": a second run differs";
      }
      const document::ParsedDocument output = document::Document::parse(*engine.new_xml);
      EXPECT_TRUE(output.problems.empty()) << label;
      EXPECT_EQ(output.document.select_all("sequence").size(), sequences_before) << label;
      EXPECT_EQ(engine.new_xml->find("linky_dinky"), std::string::npos) << label;
      bool renamed = false;
      for (const document::Node& sequence : output.document.select_all("sequence")) {
        const auto own_name = sequence.child_element("name");
        renamed = renamed || (own_name && own_name->text_content() == synced_name);
      }
      EXPECT_TRUE(renamed) << label;
      EXPECT_GE(engine.report->fails, static_cast<std::int64_t>(engine.no_file_tc_report.size() +
                                                                engine.no_video_tc_report.size() +
                                                                engine.no_audio_tc_report.size()))
          << label;
    }
    // A bin sync between two runs: both keep the sequences whole.
    engine.tandrel_bins();
    ASSERT_TRUE(engine.new_xml) << name;
    EXPECT_EQ(sequences_in(*engine.new_xml), sequences_before) << name;
    engine.camera_audio_tracks = 2;
    engine.tandrel_sequences();
    ASSERT_TRUE(engine.new_xml) << name;
    EXPECT_EQ(sequences_in(*engine.new_xml), sequences_before) << name;
  }
  EXPECT_GT(files_with_sequences, 0U);
}

}  // namespace
}  // namespace pairloom::testing
