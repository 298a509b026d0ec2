// Real interchange files written by editing programs: every one catalogues
// without a crash, and a few have their counts pinned.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/host/sync_engine.h"

namespace pairloom::testing {
namespace {

std::filesystem::path corpus_dir() {
  return std::filesystem::path(TANDREL_TEST_DATA_DIR) / "corpus";
}

std::vector<std::filesystem::path> corpus_files() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(corpus_dir())) {
    if (entry.path().extension() == ".xml") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(CorpusCatalogue, EveryFileCataloguesOrIsRefusedCleanly) {
  const auto files = corpus_files();
  ASSERT_GE(files.size(), 29U);
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    SyncEngine engine;
    engine.gui_enabled = false;
    engine.parse_bins_xml(path.string());
    ASSERT_FALSE(engine.load_error);
    ASSERT_TRUE(engine.xml);
    EXPECT_EQ(engine.total_xml_elements,
              static_cast<std::int64_t>(engine.xml->all_matches("//clip").size()));
    for (const auto& clip : engine.bin_video_clips) {
      EXPECT_FALSE(clip.link_nodes.empty());
    }
    for (const auto& clip : engine.bin_audio_clips) {
      EXPECT_FALSE(clip.link_nodes.empty());
    }
  }
}

struct Pinned {
  const char* file;
  std::size_t files;
  std::size_t picture_clips;
  std::size_t sound_clips;
  std::size_t sequences;
  std::size_t no_file_tc_lines;
  bool from_ppro;
  const char* refusal;  // empty: accepted
};

// Premiere Pro master clips of sound only; a file with a comment before its
// root and no document type declaration (read as xmeml, its root element
// deciding, and refused for its lack of sound clips); clips only in a bin named "Multiclips" (left
// out); files described directly under their clips (reported); a project-level master clip.
TEST(CorpusCatalogue, PinnedCounts) {
  const std::vector<Pinned> pinned = {
      {"premiere_cs6_project_audio_masterclips_bom.xml", 2, 0, 2, 1, 0, true,
       "No Video Clips with Timecode"},
      {"lightworks_14_5_v5.xml", 5, 0, 0, 1, 0, false, "No Audio Clips in the Bins"},
      {"fcp7_v1_bin_subclips_8ch_2000kb.xml", 73, 0, 0, 1, 0, false, "No Audio Clips in the Bins"},
      {"mam_v3_bin_source_clips_crlf.xml", 0, 0, 0, 1, 5, false, "No Audio Clips in the Bins"},
      {"lc_project_bin_masterclip_bom_crlf.xml", 1, 1, 0, 1, 0, false,
       "No Audio Clips in the Bins"},
  };
  for (const Pinned& p : pinned) {
    SCOPED_TRACE(p.file);
    SyncEngine engine;
    engine.gui_enabled = false;
    engine.parse_bins_xml((corpus_dir() / p.file).string());
    ASSERT_FALSE(engine.load_error);
    EXPECT_EQ(engine.files_array.size(), p.files);
    EXPECT_EQ(engine.bin_video_clips.size(), p.picture_clips);
    EXPECT_EQ(engine.bin_audio_clips.size(), p.sound_clips);
    EXPECT_EQ(engine.sequences.size(), p.sequences);
    EXPECT_EQ(engine.no_file_tc_report.size(), p.no_file_tc_lines);
    EXPECT_EQ(engine.from_ppro, p.from_ppro);
    EXPECT_EQ(engine.refusal ? engine.refusal->title : "", p.refusal);
  }
}

}  // namespace
}  // namespace pairloom::testing
