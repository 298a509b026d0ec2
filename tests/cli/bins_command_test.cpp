// tandrel bins on the built program: the report on standard output and in the
// report file, the clip log file, the preferences reaching the engine, and the
// exit statuses of wrong usage, unreadable input, unwritable output and
// refused files; the input is never changed and no output is left behind when
// the run does not happen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/bins/bin_sync_test_project.h"
#include "tests/catalogue/catalogue_fixture.h"
#include "tests/support/run_tandrel.h"

namespace pairloom::testing {
namespace {

namespace fs = std::filesystem;

// Runs the built program through the shell on a small project and checks its exit status, both
// output streams and the files it leaves. The fixture writes a project with two picture clips and
// one sound: S2 at frame 4990 runs into P2 at 5000, while P1 at 100 has no sound near it, so a
// plain run has one success and one failure to report. Tests pass option text to bins(), or call
// run_tandrel directly when the command word or the project must differ. Output files go to
// scratch_, where the tests read them back or check that they are absent.
class BinsCommand : public ScratchTest {
 protected:
  // GTEST_SKIP returns from here at once and keeps the test body from running, so project_ stays
  // empty when the program is not built.
  void SetUp() override {
    if (!tandrel_built()) {
      GTEST_SKIP() << "tandrel is not built";
    }
    // The base set-up comes before input(), as the project belongs to this test's scratch
    // directory.
    ScratchTest::SetUp();
    project_ = input("project.xml", test_project({{.id = "P1", .name = "P1.mov", .frame = 100},
                                                  {.id = "P2", .name = "P2.mov", .frame = 5000}},
                                                 {{.id = "S2", .name = "S2.wav", .frame = 4990}}));
  }

  // The arguments go into the shell command as they stand, after the project; a caller must quote
  // file names itself, normally through path().
  ProgramRun bins(const std::string& arguments) {
    return run_tandrel("bins " + shell_quoted(project_.string()) + " " + arguments, scratch_);
  }
  // The result is quoted for a command line only. To open or test the same file, use scratch_ /
  // name, since the quotes would become part of the name.
  std::string path(const std::string& name) const {
    return shell_quoted((scratch_ / name).string());
  }

  // Held unquoted, so that it can be read directly; quote it before putting it in a command.
  fs::path project_;
};

TEST_F(BinsCommand, ReportOnStandardOutputAndInFilesExactly) {
  // Read before the run, so that the comparison at the end shows a change to the input.
  const std::string before = file_text(project_);
  const ProgramRun run = bins("-o " + path("out.xml") + " --ale " + path("log.ale") + " --report " +
                              path("report.txt"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The lists as they always were, then the sections after them.
  EXPECT_EQ(run.out.rfind(
                "Found audio for 1 clips\nCould not find audio for 1 clips\n"
                "\"P2.mov\" in bin \"Picture\" was synced with \"S2.wav\" in bin \"Sound\"\n\n"
                "Could not find audio for \"P1.mov\" in bin \"Picture\"\n\n"
                "Why clips were not synced:\n"
                "\"P1.mov\" in bin \"Picture\": no sound clip runs over its Source TC 00:00:04:00 "
                "to 00:00:08:00; no sound clip before it; nearest after: \"S2.wav\" in bin "
                "\"Sound\", starting 00:03:11:15 after it\n\n"
                "Settings:\n",
                0),
            0U)
      << run.out;
  EXPECT_EQ(file_text(scratch_ / "report.txt"), run.out);
  const std::string log = file_text(scratch_ / "log.ale");
  EXPECT_EQ(log.rfind("Heading\nFIELD_DELIM\tTABS\nVIDEO_FORMAT\tPAL\nFPS\t25\n", 0), 0U);
  // The start timecode is that of the picture, not the sound: 5000 frames at 25 fps are 200
  // seconds, 00:03:20:00.
  EXPECT_NE(log.find("\nData\nP2.mov\tVA1\tA001\t00:03:20:00\t"), std::string::npos) << log;
  const std::string output = file_text(scratch_ / "out.xml");
  EXPECT_NE(output.find("<name>P2 Synced</name>"), std::string::npos);
  EXPECT_NE(output.find("<!DOCTYPE xmeml>"), std::string::npos);
  EXPECT_EQ(file_text(project_), before);

  // Quiet: the files, and nothing on the terminal.
  const ProgramRun quiet = bins("-q -o " + path("quiet.xml"));
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  // Equal to the first run's output, so neither the quiet option nor the log and report options
  // may alter the project written.
  EXPECT_EQ(file_text(scratch_ / "quiet.xml"), output);
}

TEST_F(BinsCommand, PreferencesReachTheRun) {
  const ProgramRun run =
      bins("-o " + path("out.xml") +
           " --video-tc source --audio-tc sound --trim full --camera-audio drop --multiclips 4"
           " --offset -2 --new-bins all --name sound --no-synced-suffix --lognotes sound");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string output = file_text(scratch_ / "out.xml");
  // The output carries its settings in an XML comment, in other words than the options use: full
  // becomes "full duration" and drop becomes "no".
  EXPECT_NE(output.find("<!-- Video Source TC, Audio Sound TC, Trim full duration, Keep camera "
                        "audio? no, Multiclip 4 angles -->"),
            std::string::npos);
  // The closing tag right after S2 also proves that the suffix is gone; the plain run gives "P2
  // Synced".
  EXPECT_NE(output.find("<name>S2</name>"), std::string::npos);  // named after the sound
  EXPECT_NE(output.find("<name>Multiclips</name>"), std::string::npos);
  // The bin still ends in Synced, so --no-synced-suffix must not reach bin names.
  EXPECT_NE(output.find("<name>Picture Synced</name>"), std::string::npos);
  EXPECT_NE(output.find("<scene>S2.wav scene</scene>"), std::string::npos);
  // The offset: sound 4990 at 25 is 10 frames before the picture, 8 after -2.
  EXPECT_NE(output.find("<syncoffset>-12</syncoffset>"), std::string::npos);

  // The contrast to the run above: with no options the same comment must show the defaults, such
  // as 2 angles instead of 4.
  const ProgramRun defaults = bins("-o " + path("defaults.xml"));
  EXPECT_NE(file_text(scratch_ / "defaults.xml")
                .find("<!-- Video Source TC, Audio Source TC, Trim common duration, Keep camera "
                      "audio? yes, Multiclip 2 angles -->"),
            std::string::npos);
}

TEST_F(BinsCommand, WrongUsageIsStatusTwoAndWritesNothing) {
  const std::string out = path("out.xml");
  // The empty string leaves out -o altogether, and the last entry adds a second project name. The
  // word sound is refused for --video-tc although --audio-tc takes it, so each option needs its
  // own list of words.
  for (const std::string& arguments :
       {std::string(""), "--multiclips 1 -o " + out, "--multiclips two -o " + out,
        "--trim some -o " + out, "--audio-tc aux3 -o " + out, "--video-tc sound -o " + out,
        "--offset 1.5 -o " + out, "-o " + out + " extra.xml"}) {
    const ProgramRun run = bins(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.err.rfind("tandrel: ", 0), 0U) << arguments << ": " << run.err;
    EXPECT_EQ(run.out, "") << arguments;
    // Nothing removes out.xml between rounds, so a file written by one case also fails the cases
    // after it; the first label printed is the one to look at.
    EXPECT_FALSE(fs::exists(scratch_ / "out.xml")) << arguments;
  }
}

TEST_F(BinsCommand, StandardOutputForOneOutputAndStrictStatus) {
  // --report -: the report alone on standard output, once.
  const ProgramRun report = bins("-o " + path("out.xml") + " --report -");
  ASSERT_EQ(report.status, 0) << report.err;
  EXPECT_EQ(report.out.rfind("Found audio for 1 clips\nCould not find audio for 1 clips\n", 0), 0U)
      << report.out;
  // The search starts at 1 to step over the heading at position 0, so a hit means the report was
  // printed twice.
  EXPECT_EQ(report.out.find("Found audio for", 1), std::string::npos) << report.out;
  // The dash must be taken as standard output, not as a file name.
  EXPECT_FALSE(fs::exists(scratch_ / "-"));

  // --json -: the report for programs alone on standard output.
  const ProgramRun json = bins("-o " + path("json.xml") + " --json -");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out.rfind("{\n  \"version\": 2,\n  \"command\": \"bins\",", 0), 0U) << json.out;
  EXPECT_EQ(json.out.find("Found audio for"), std::string::npos);

  // Two outputs on standard output: wrong usage, nothing written.
  const ProgramRun two = bins("-o - --report -");
  EXPECT_EQ(two.status, 2);
  EXPECT_EQ(two.err, "tandrel: only one of -o, --report and --json can be - (standard output)\n");
  EXPECT_EQ(two.out, "");

  // --strict: 6 when a clip was not synced; the outputs are written all the same.
  const ProgramRun strict = bins("-q --strict -o " + path("strict.xml"));
  // P1 has no sound, which a run without --strict reports with status 0.
  EXPECT_EQ(strict.status, 6) << strict.err;
  EXPECT_TRUE(fs::exists(scratch_ / "strict.xml"));
  // Without P1 each picture clip finds its sound, so the same option must now give 0.
  const fs::path synced =
      input("synced.xml", test_project({{.id = "P2", .name = "P2.mov", .frame = 5000}},
                                       {{.id = "S2", .name = "S2.wav", .frame = 4990}}));
  // bins() would put project_ on the command line, so this run is spelled out.
  const ProgramRun all = run_tandrel(
      "bins -q --strict " + shell_quoted(synced.string()) + " -o " + path("all.xml"), scratch_);
  EXPECT_EQ(all.status, 0) << all.err;
}

TEST_F(BinsCommand, MistypedWordsGetTheirNearestSpelling) {
  const std::string project = shell_quoted(project_.string());
  const std::string out = " -o " + path("out.xml");
  // The arguments include the command word, because the first case misspells it; the suggestion is
  // only a part of the message to look for.
  struct Case {
    std::string arguments;
    std::string suggestion;
  };
  // A shortened option such as --multiclip is refused, not completed. The last value, auxl, ends
  // in the letter l, not the digit 1.
  for (const Case& c : std::vector<Case>{
           {"bin " + project + out, "`bin` is not a command; did you mean `bins`?"},
           {"bins " + project + " --ouput " + path("out.xml"),
            "`--ouput` is not an option of bins; did you mean `--output`?"},
           {"bins " + project + out + " --multiclip 4",
            "`--multiclip` is not an option of bins; did you mean `--multiclips`?"},
           {"sequence " + project + out + " --camera-track 2",
            "`--camera-track` is not an option of sequence; did you mean `--camera-tracks`?"},
           {"bins " + project + out + " --video-tc auxl", "did you mean `aux1`?"},
       }) {
    const ProgramRun run = run_tandrel(c.arguments, scratch_);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_NE(run.err.find(c.suggestion), std::string::npos) << c.arguments << ": " << run.err;
    EXPECT_FALSE(fs::exists(scratch_ / "out.xml")) << c.arguments;
  }
  // Values in any case are the listed words.
  const ProgramRun any_case =
      bins("-q -o " + path("case.xml") +
           " --video-tc Source --audio-tc SOURCE --trim Full --camera-audio Drop");
  EXPECT_EQ(any_case.status, 0) << any_case.err;
  EXPECT_NE(file_text(scratch_ / "case.xml").find("Trim full duration, Keep camera audio? no"),
            std::string::npos);
}

TEST_F(BinsCommand, TheInputIsNeverAnOutput) {
  const std::string before = file_text(project_);
  // The link has another name but leads to the same file, so comparing the path texts would not be
  // enough to protect the input.
  fs::create_symlink(project_, scratch_ / "link.xml");
  // The first three cases aim an output at the input, by name, through the link and through --ale;
  // the last gives two outputs the same file.
  for (const std::string& arguments :
       {"-o " + shell_quoted(project_.string()), "-o " + path("link.xml"),
        "-o " + path("out.xml") + " --ale " + shell_quoted(project_.string()),
        "-o " + path("out.xml") + " --report " + path("out.xml")}) {
    const ProgramRun run = bins(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_NE(run.err.find("tandrel: "), std::string::npos) << run.err;
    EXPECT_EQ(file_text(project_), before) << arguments;
  }
  // The last two cases name out.xml as an output, so the conflict has to be found before anything
  // is written.
  EXPECT_FALSE(fs::exists(scratch_ / "out.xml"));
}

TEST_F(BinsCommand, FileErrorsRefusalsAndHelp) {
  // Unreadable input.
  const ProgramRun missing =
      run_tandrel("bins " + path("missing.xml") + " -o " + path("out.xml"), scratch_);
  EXPECT_EQ(missing.status, 1) << missing.err;
  EXPECT_FALSE(fs::exists(scratch_ / "out.xml"));

  // Unwritable output.
  const ProgramRun unwritable = bins("-o " + path("no/such/folder/out.xml"));
  EXPECT_EQ(unwritable.status, 1) << unwritable.err;
  EXPECT_EQ(unwritable.out, "");

  // A file that cannot be synced: no picture clip.
  const fs::path sounds = input("sounds.xml", test_project({}, {{.id = "S", .name = "S.wav"}}));
  const ProgramRun refused =
      run_tandrel("bins " + shell_quoted(sounds.string()) + " -o " + path("out.xml"), scratch_);
  EXPECT_EQ(refused.status, 3) << refused.err;
  EXPECT_EQ(refused.err.rfind("tandrel: ", 0), 0U);
  EXPECT_FALSE(fs::exists(scratch_ / "out.xml"));

  const ProgramRun help = run_tandrel("bins --help", scratch_);
  EXPECT_EQ(help.status, 0);
  // The entries with an equals sign look for values shown in the help; =common and =keep agree
  // with the settings a run without options writes. Each is searched for anywhere in the text, not
  // beside its option.
  for (const char* option : {"--output",   "--ale",      "--report",       "--video-tc",
                             "--audio-tc", "--trim",     "--camera-audio", "--multiclips",
                             "--offset",   "--new-bins", "--name",         "--no-synced-suffix",
                             "--lognotes", "--quiet",    "--verbose",      "=common",
                             "=keep",      "=synced",    "=picture",       "=source",
                             "VALUE=0"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace pairloom::testing
