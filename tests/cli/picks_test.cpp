// Sound picked by hand on the command line: --pick and --picks FILE sync an
// ambiguous picture clip as picked, refuse picks that cannot be followed in
// the report, and stop at names that mean more than one clip.
#include <gtest/gtest.h>

#include <string>

#include "tests/bins/bin_sync_test_project.h"
#include "tests/catalogue/catalogue_fixture.h"
#include "tests/support/run_tandrel.h"

namespace pairloom::testing {
namespace {

class Picks : public ScratchTest {
 protected:
  void SetUp() override {
    if (!tandrel_built()) {
      GTEST_SKIP() << "tandrel is not built";
    }
    ScratchTest::SetUp();
    // At 25 fps: P3 has two candidates in one bin (ambiguous), P1 none near
    // it, P5 one; "Twin.mov" names two picture clips.
    project_ = input("project.xml",
                     test_project({{.id = "P1", .name = "P1.mov", .frame = 100},
                                   {.id = "P3", .name = "P3.mov", .frame = 20000},
                                   {.id = "P5", .name = "P5.mov", .frame = 40000},
                                   {.id = "T1", .name = "Twin.mov", .frame = 60000},
                                   {.id = "T2", .name = "Twin.mov", .bin = "Day 2", .frame = 0}},
                                  {{.id = "C1", .name = "C1.wav", .frame = 19990},
                                   {.id = "C2", .name = "C2.wav", .frame = 19995},
                                   {.id = "S5", .name = "S5.wav", .frame = 39990}}));
  }

  ProgramRun bins(const std::string& options, const std::string& tag) {
    return run_tandrel("bins -q " + options + " " + shell_quoted(project_.string()) + " -o " +
                           shell_quoted((scratch_ / (tag + ".xml")).string()) + " --report " +
                           shell_quoted((scratch_ / (tag + ".txt")).string()) + " --json " +
                           shell_quoted((scratch_ / (tag + ".json")).string()),
                       scratch_);
  }

  std::filesystem::path project_;
};

TEST_F(Picks, APickSyncsAnAmbiguousPictureByIdOrFromAFileByName) {
  const ProgramRun plain = bins("", "plain");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(file_text(scratch_ / "plain.txt").find("Found 2 audio clips for \"P3.mov\""),
            std::string::npos);

  const ProgramRun picked = bins("--pick P3=C2", "picked");
  ASSERT_EQ(picked.status, 0) << picked.err;  // the check of the written project passed
  const std::string report = file_text(scratch_ / "picked.txt");
  EXPECT_NE(report.find("\"P3.mov\" in bin \"Picture\" was synced with \"C2.wav\" in bin "
                        "\"Sound\" (picked by hand)\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("\nPick: P3=C2\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("Found 2 audio clips for \"P3.mov\""), std::string::npos) << report;
  const std::string json = file_text(scratch_ / "picked.json");
  EXPECT_NE(json.find("\"picked\": true"), std::string::npos) << json;
  EXPECT_NE(json.find("\"refused_picks\": []"), std::string::npos) << json;

  // The same pick by unique names from a file, with a comment and a blank
  // line, writes the same project.
  const auto picks =
      input("picks.txt", "# picked after the slate\n\n  # indented\nP3.mov=C2.wav\n");
  const ProgramRun from_file = bins("--picks " + shell_quoted(picks.string()), "file");
  ASSERT_EQ(from_file.status, 0) << from_file.err;
  const std::string by_id = file_text(scratch_ / "picked.xml");
  EXPECT_NE(by_id.find("<name>P3 Synced</name>"), std::string::npos);
  EXPECT_EQ(file_text(scratch_ / "file.xml"), by_id);

  // A --pick holds over the file's pick for the same picture.
  const ProgramRun both = bins("--picks " + shell_quoted(picks.string()) + " --pick P3=C1", "both");
  ASSERT_EQ(both.status, 0) << both.err;
  EXPECT_NE(file_text(scratch_ / "both.txt")
                .find("was synced with \"C1.wav\" in bin \"Sound\" "
                      "(picked by hand)"),
            std::string::npos);
}

TEST_F(Picks, PicksThatCannotBeFollowedAreRefusedWithTheirReasons) {
  const ProgramRun run =
      bins("--pick P1=S5 --pick Nothing=C1 --pick C1=C2 --pick P3=P5 --pick P5=C1 --pick P5=S5",
           "refused");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string report = file_text(scratch_ / "refused.txt");
  EXPECT_NE(report.find("Picks refused:\n"
                        "Pick Nothing=C1 refused: there is no clip \"Nothing\"\n"
                        "Pick C1=C2 refused: \"C1\" is not a picture clip\n"
                        "Pick P3=P5 refused: \"P5\" is not a sound clip\n"
                        "Pick P5=C1 refused: a later pick names the same picture clip\n"
                        "Pick P1=S5 refused: the timecodes of \"P1.mov\" in bin \"Picture\" and "
                        "\"S5.wav\" in bin \"Sound\" do not overlap\n\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("5 picks were refused\n"), std::string::npos) << report;
  // The rest of the run goes on: P5 is synced by its own pick, P3 stays
  // ambiguous and P1 without sound.
  EXPECT_NE(report.find("\"P5.mov\" in bin \"Picture\" was synced with \"S5.wav\" in bin "
                        "\"Sound\" (picked by hand)"),
            std::string::npos);
  EXPECT_NE(report.find("Found 2 audio clips for \"P3.mov\""), std::string::npos);
  EXPECT_NE(report.find("Could not find audio for \"P1.mov\""), std::string::npos);
  EXPECT_NE(file_text(scratch_ / "refused.json")
                .find("\"Pick P1=S5 refused: the timecodes of \\\"P1.mov\\\""),
            std::string::npos);
}

TEST_F(Picks, AnAmbiguousNameOrAMalformedLineIsAUsageError) {
  const ProgramRun twin = bins("--pick Twin.mov=C1", "twin");
  EXPECT_EQ(twin.status, 2);
  EXPECT_NE(twin.err.find("\"Twin.mov\" names 2 picture clips: \"Twin.mov\" (id T1) in bin "
                          "\"Picture\", \"Twin.mov\" (id T2) in bin \"Day 2\""),
            std::string::npos)
      << twin.err;
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "twin.xml"));

  const auto picks = input("bad.txt", "# comment\nP3=C2\nP5 S5\n");
  const ProgramRun bad = bins("--picks " + shell_quoted(picks.string()), "bad");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("bad.txt:3: not PICTURE=SOUND (no \"=\")"), std::string::npos) << bad.err;
  EXPECT_EQ(bins("--pick =C2", "empty").status, 2);
}

}  // namespace
}  // namespace pairloom::testing
