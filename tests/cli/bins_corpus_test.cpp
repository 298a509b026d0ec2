// tandrel bins over every real project of the corpus and over generated
// projects of both dialects, with and without multiclips: no crash and no
// sanitizer report (the sanitizer build aborts on the first), an exit status
// of 0, 3 (refused) or 4 (uncollapsed multiclips), and an output file exactly
// when the run completed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/project_generator.h"
#include "engine/document/document.h"
#include "engine/host/sync_engine.h"
#include "tests/catalogue/catalogue_fixture.h"
#include "tests/support/run_tandrel.h"

namespace pairloom::testing {
namespace {

namespace fs = std::filesystem;

class BinsOverProjects : public ScratchTest {
 protected:
  void SetUp() override {
    if (!tandrel_built()) {
      GTEST_SKIP() << "tandrel is not built";
    }
    ScratchTest::SetUp();
  }

  // Runs tandrel bins on `project` with `extra` options and checks the outcome.
  ProgramRun sync(const fs::path& project, const std::string& extra) {
    const fs::path output = scratch_ / "out.xml";
    const fs::path log = scratch_ / "out.ale";
    fs::remove(output);
    fs::remove(log);
    const ProgramRun run = run_tandrel("bins -q " + shell_quoted(project.string()) + " -o " +
                                           shell_quoted(output.string()) + " --ale " +
                                           shell_quoted(log.string()) + " " + extra,
                                       scratch_);
    const std::string label = project.filename().string() + " " + extra;
    EXPECT_TRUE(run.status == 0 || run.status == 3 || run.status == 4)
        << label << ": status " << run.status << "\n"
        << run.err.substr(0, 4000);
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << label;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << label;
    EXPECT_EQ(fs::exists(output), run.status == 0) << label;
    EXPECT_EQ(fs::exists(log), run.status == 0) << label;
    if (run.status != 0) {
      EXPECT_EQ(run.err.rfind("tandrel: ", 0), 0U) << label << ": " << run.err;
    }
    return run;
  }
};

TEST_F(BinsOverProjects, EveryCorpusFile) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(TANDREL_TEST_DATA_DIR) / "corpus")) {
    if (entry.path().extension() == ".xml") {
      files.push_back(entry.path());
    }
  }
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    const std::string before = file_text(file);
    sync(file, "");
    sync(file, "--multiclips 4 --camera-audio drop --trim full --new-bins all");
    EXPECT_TRUE(file_text(file) == before) << file << " was changed";
  }
}

// No corpus file has picture and sound clips side by side, so the timecode
// check refuses them all. The run itself must still cope with what they hold
// (picture clips with camera sound, nested bins, sequences, clips without
// marks) when a host calls it anyway.
TEST(BinSyncRunOnTheCorpus, RunsOnEveryFileEvenWhenRefused) {
  for (const auto& entry : fs::directory_iterator(fs::path(TANDREL_TEST_DATA_DIR) / "corpus")) {
    if (entry.path().extension() != ".xml") {
      continue;
    }
    SyncEngine engine;
    engine.gui_enabled = false;
    engine.cocoa_dialog.clear();
    engine.camera_audio_choice = "no";
    engine.add_to_new_bins_pref = "all";
    engine.make_multiclips = true;
    engine.number_of_multiclip_angles = 4;
    engine.parse_bins_xml(entry.path().string());
    if (!engine.xml || engine.has_uncollapsed_multiclips_in_sequence) {
      continue;
    }
    engine.tandrel_bins();
    const std::string name = entry.path().filename().string();
    ASSERT_TRUE(engine.report) << name;
    ASSERT_TRUE(engine.new_xml) << name;
    EXPECT_EQ(engine.report->fails,
              static_cast<std::int64_t>(
                  engine.no_file_tc_report.size() + engine.no_video_tc_report.size() +
                  engine.no_audio_tc_report.size() + engine.bin_video_clips.size()))
        << name;  // no sound to find
    EXPECT_TRUE(document::Document::parse(*engine.new_xml).document.first_match("/xmeml")) << name;
  }
}

TEST_F(BinsOverProjects, GeneratedProjectsOfBothDialects) {
  using tandrel::bench::Dialect;
  for (const Dialect dialect : {Dialect::fcp7, Dialect::premiere}) {
    tandrel::bench::ProjectOptions options;
    options.dialect = dialect;
    options.pictures = 240;
    options.sounds = 110;
    options.cameras = 3;
    options.sound_tracks = 2;
    options.seed = 7;
    const tandrel::bench::GeneratedProject project = tandrel::bench::generate_project(options);
    ASSERT_FALSE(project.text.empty());
    const fs::path path =
        input(dialect == Dialect::fcp7 ? "fcp7.xml" : "premiere.xml", project.text);
    const std::string synced =
        "Found audio for " + std::to_string(project.layout.summary.matched_pictures) + " clips\n";

    for (const std::string& extra :
         std::vector<std::string>{"", "--multiclips 4", "--multiclips 2 --trim none"}) {
      const ProgramRun quiet = sync(path, extra);
      ASSERT_EQ(quiet.status, 0) << extra << quiet.err;
      const ProgramRun run =
          run_tandrel("bins " + shell_quoted(path.string()) + " -o " +
                          shell_quoted((scratch_ / "shown.xml").string()) + " " + extra,
                      scratch_);
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_NE(run.out.find(synced), std::string::npos) << extra << "\n" << run.out.substr(0, 400);
      // Premiere Pro's picture clip items carry no field dominance, next to
      // which a multiclip is built: only the classic dialect gets multiclips.
      if (dialect == Dialect::fcp7 && extra.find("--multiclips") != std::string::npos) {
        EXPECT_NE(run.out.find("multiclips\n"), std::string::npos) << extra;
      }
    }
  }
}

}  // namespace
}  // namespace pairloom::testing
