// Matching counts whole seconds, so a sound that starts a few frames after
// its picture ends, within the same second, is its only candidate. The two
// share no frame: the clip is reported as not lined up, and the run writes
// its project, instead of a merged clip without a common span that the check
// of the written project refuses.
#include <gtest/gtest.h>

#include <string>

#include "tests/bins/bin_sync_test_project.h"
#include "tests/catalogue/catalogue_fixture.h"
#include "tests/support/run_tandrel.h"

namespace pairloom::testing {
namespace {

class SharesNoFrame : public ScratchTest {
 protected:
  void SetUp() override {
    if (!tandrel_built()) {
      GTEST_SKIP() << "tandrel is not built";
    }
    ScratchTest::SetUp();
  }
};

TEST_F(SharesNoFrame, ASoundStartingAfterItsPictureEndsIsNotMerged) {
  // 25 fps: the picture runs from frame 1000 to 1100, the sound starts at
  // 1110 (second 44, where the picture's last frames are) and a second take
  // lines up.
  const auto project =
      input("apart.xml", test_project({{.id = "P1", .name = "A1_C001.mov", .frame = 1000},
                                       {.id = "P2", .name = "A2_C001.mov", .frame = 5000}},
                                      {{.id = "S1", .name = "S1.wav", .frame = 1110},
                                       {.id = "S2", .name = "S2.wav", .frame = 4990}}));
  const ProgramRun run =
      run_tandrel("bins -q " + shell_quoted(project.string()) + " -o " +
                      shell_quoted((scratch_ / "out.xml").string()) + " --report " +
                      shell_quoted((scratch_ / "out.txt").string()),
                  scratch_);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string report = file_text(scratch_ / "out.txt");
  EXPECT_NE(report.find("Found audio for 1 clips\nCould not find audio for 1 clips\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("\"A1_C001.mov\" in bin \"Picture\": it and \"S1.wav\" in bin \"Sound\" "
                        "meet within the same second but share no frame"),
            std::string::npos)
      << report;
  EXPECT_TRUE(std::filesystem::exists(scratch_ / "out.xml"));
}

}  // namespace
}  // namespace pairloom::testing
