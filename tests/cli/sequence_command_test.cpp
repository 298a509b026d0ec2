// tandrel sequence on the built program: the report on standard output and
// in the report file, the project on standard output, the synced sequence
// read again by tandrel info, the camera track count reaching the engine, and
// the exit statuses of files without a sequence, wrong usage and outputs that
// would overwrite the input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/catalogue/catalogue_fixture.h"
#include "tests/support/run_tandrel.h"

namespace pairloom::testing {
namespace {

namespace fs = std::filesystem;

// Runs the built tandrel with its sequence command and judges it from outside, by exit status,
// output streams and the files it leaves. SetUp points project_ at a file in the test data,
// sequence() runs the command on that file, and path() quotes names in the scratch folder for the
// shell. Tests that need another input, such as a truncated copy, write it into the scratch folder
// and call run_tandrel themselves.
class SequenceCommand : public ScratchTest {
 protected:
  // GTEST_SKIP returns from SetUp and keeps the test body from running, so no test meets a
  // project_ that was never set.
  void SetUp() override {
    if (!tandrel_built()) {
      GTEST_SKIP() << "tandrel is not built";
    }
    ScratchTest::SetUp();
    // The test data itself, not a copy: a test that wants other content must build it in the
    // scratch folder.
    project_ = fs::path(TANDREL_TEST_DATA_DIR) / "sequences" / "cut_sequence.xml";
  }

  std::string path(const std::string& name) const {
    return shell_quoted((scratch_ / name).string());
  }
  // The arguments reach the command line as they stand, so callers quote each path in them.
  ProgramRun sequence(const std::string& arguments) {
    return run_tandrel("sequence " + shell_quoted(project_.string()) + " " + arguments, scratch_);
  }

  fs::path project_;
};

TEST_F(SequenceCommand, ReportAndOutputReadAgainByInfo) {
  const std::string before = file_text(project_);
  const ProgramRun run = sequence("-o " + path("out.xml") + " --report " + path("report.txt"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // rfind with position 0 can match only at the start, so 0 means that the report begins with this
  // text.
  EXPECT_EQ(run.out.rfind("Found audio for 3 clips\nProblems with 2 clips\n01:00:00:00 ", 0), 0U)
      << run.out;
  EXPECT_EQ(file_text(scratch_ / "report.txt"), run.out);
  EXPECT_EQ(file_text(project_), before);

  const ProgramRun info = run_tandrel("info " + path("out.xml"), scratch_);
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("Chosen sequence: \"Scene 5 Synced\" (5 audio tracks"), std::string::npos)
      << info.out;
}

// The same words as tandrel bins: on standard error and heading the report.
TEST_F(SequenceCommand, AFileCutShortIsSaidLikeTandrelBinsSaysIt) {
  std::string text = file_text(project_);
  // Erases the last closing tag and what follows it. The clips all stand before it, which is why
  // they are still found.
  text.erase(text.rfind("</xmeml>"));
  const fs::path cut = scratch_ / "cut.xml";
  write_text(cut, text);
  const ProgramRun run = run_tandrel(
      "sequence " + path("cut.xml") + " -o " + path("out.xml") + " --report " + path("report.txt"),
      scratch_);
  ASSERT_EQ(run.status, 0) << run.err;
  // The line number comes from the length of cut_sequence.xml, so adding or removing lines there
  // changes it.
  const std::string warning =
      cut.string() + " ends early (line 257); clips after that point are missing\n";
  EXPECT_EQ(run.err, warning);
  EXPECT_EQ(run.out.rfind(warning + "Found audio for 3 clips\n", 0), 0U) << run.out;
  EXPECT_EQ(file_text(scratch_ / "report.txt"), run.out);
}

// A quiet run to a file gives the reference; each run with the project on standard output must
// then print the same bytes.
TEST_F(SequenceCommand, ProjectOnStandardOutputAsInTheFile) {
  const ProgramRun to_file = sequence("-q -o " + path("out.xml"));
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  const std::string project = file_text(scratch_ / "out.xml");
  // With the project on standard output, the report goes only to --report.
  struct Case {
    std::string arguments;
    bool report_file;
  };
  for (const Case& c :
       {Case{"-o -", false}, Case{"--output - --report " + path("report.txt"), true},
        Case{"-q -o -", false}}) {
    // The second case leaves a report behind; without this the third would find it and fail its
    // check that none was written.
    fs::remove(scratch_ / "report.txt");
    const ProgramRun run = sequence(c.arguments);
    ASSERT_EQ(run.status, 0) << c.arguments << "\n" << run.err;
    EXPECT_EQ(run.out, project) << c.arguments;
    EXPECT_EQ(run.err, "") << c.arguments;
    ASSERT_EQ(fs::exists(scratch_ / "report.txt"), c.report_file) << c.arguments;
    if (c.report_file) {
      EXPECT_EQ(file_text(scratch_ / "report.txt").rfind("Found audio for 3 clips\n", 0), 0U);
    }
  }
}

// Each option runs twice, as -q keeps the report off standard output: the quiet run must print
// nothing, and the loud one, writing over the same out.xml, shows the report.
TEST_F(SequenceCommand, CameraTracksReachTheEngine) {
  // With one camera track A1 alone is copied; with three, the music track
  // joins the camera tracks and its clip finds no sound.
  struct Case {
    const char* option;
    const char* report_start;
  };
  for (const Case& c : {Case{"--camera-tracks 1", "Found audio for 3 clips\n"},
                        Case{"--camera-tracks 3",
                             "Found audio for 3 clips\nProblems with 2 clips\nCould not find "
                             "audio for 1 clips\n"}}) {
    const ProgramRun run = sequence("-q -o " + path("out.xml") + " " + c.option);
    ASSERT_EQ(run.status, 0) << c.option << run.err;
    EXPECT_EQ(run.out, "") << c.option;
    const ProgramRun loud = sequence("-o " + path("out.xml") + " " + c.option);
    EXPECT_EQ(loud.out.rfind(c.report_start, 0), 0U) << c.option << "\n" << loud.out;
  }
}

// The statuses differ by cause: 3 for a project without a usable sequence, 2 for wrong usage, 1
// for an input that does not exist.
TEST_F(SequenceCommand, StatusesOfUnusableInput) {
  const fs::path bins_only = input(
      "bins_only.xml", read_text(fs::path(TANDREL_TEST_DATA_DIR) / "bins" / "two_track_sound.xml"));
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {shell_quoted(bins_only.string()) + " -o " + path("out.xml"), 3,
       "holds no sequence with audio clip items"},
      {shell_quoted(project_.string()) + " -o " + path("out.xml") + " --camera-tracks 0", 2,
       "at least 1"},
      {shell_quoted(project_.string()) + " -o " + shell_quoted(project_.string()), 2,
       "is the input file"},
      {shell_quoted((scratch_ / "missing.xml").string()) + " -o " + path("out.xml"), 1, ""},
  };
  for (const Case& c : cases) {
    const ProgramRun run = run_tandrel("sequence " + c.arguments, scratch_);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
    // An empty message is found in any text, so for the missing file the status and the absent
    // output are what count.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(scratch_ / "out.xml")) << c.arguments;
  }
}

// --sequence picks the sequence by id or name; a name two sequences share, or
// one no sequence has, is wrong usage that lists the candidates.
TEST_F(SequenceCommand, SequenceChosenByNameOrId) {
  const std::string text = read_text(project_);
  const std::size_t from = text.find("<sequence id=\"seq-5\">");
  // One past the first closing tag, so that the copy holds the whole element; this counts on seq-5
  // being the first sequence to close.
  const std::size_t to = text.find("</sequence>") + std::string("</sequence>").size();
  ASSERT_NE(from, std::string::npos);
  const std::string scene = text.substr(from, to - from);
  std::string copies;
  // Both copies are named Scene 6 and differ by id, which makes the name ambiguous while seq-7
  // still picks one.
  for (const char* id : {"seq-6", "seq-7"}) {
    copies +=
        replaced(replaced(scene, "seq-5", id), "<name>Scene 5</name>", "<name>Scene 6</name>");
  }
  const fs::path three = input("three.xml", replaced(text, "</xmeml>", copies + "</xmeml>"));
  struct Case {
    std::string option;
    int status;
    std::vector<std::string> err;  // texts standard error holds
    const char* synced;            // the sequence renamed " Synced"
  };
  const std::vector<Case> cases = {
      {"", 0, {}, "Scene 5"},
      {"--sequence 'Scene 5'", 0, {}, "Scene 5"},
      {"--sequence seq-7", 0, {}, "Scene 6"},
      {"--sequence 'Scene 6'",
       2,
       {"tandrel: 2 sequences are named \"Scene 6\"; name one by its id\n",
        "  \"Scene 6\" (id \"seq-6\")\n  \"Scene 6\" (id \"seq-7\")\n"},
       nullptr},
      {"--sequence Nope",
       2,
       {"tandrel: no sequence is named \"Nope\"\n",
        "The file's sequences:\n  \"Scene 5\" (id \"seq-5\")\n  \"Scene 6\" (id \"seq-6\")\n"
        "  \"Scene 6\" (id \"seq-7\")\n"},
       nullptr},
  };
  for (const Case& c : cases) {
    // Clears the project of the case before; left in place, it would fail the check for no output
    // after a refused option.
    fs::remove(scratch_ / "out.xml");
    const ProgramRun run = run_tandrel(
        "sequence " + shell_quoted(three.string()) + " -q -o " + path("out.xml") + " " + c.option,
        scratch_);
    EXPECT_EQ(run.status, c.status) << c.option << "\n" << run.err;
    for (const std::string& message : c.err) {
      EXPECT_NE(run.err.find(message), std::string::npos) << c.option << "\n" << run.err;
    }
    if (c.synced == nullptr) {
      EXPECT_FALSE(fs::exists(scratch_ / "out.xml")) << c.option;
      continue;
    }
    const std::string out = file_text(scratch_ / "out.xml");
    EXPECT_NE(out.find("<name>" + std::string(c.synced) + " Synced</name>"), std::string::npos)
        << c.option;
    // The first and last place agree when one sequence alone was renamed. The duration in the
    // search text leaves out other names ending in Synced that are not followed by it.
    EXPECT_EQ(out.find(" Synced</name>\n<duration>530"), out.rfind(" Synced</name>\n<duration>530"))
        << c.option << ": one sequence synced";
  }
}

}  // namespace
}  // namespace pairloom::testing
