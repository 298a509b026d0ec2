// tandrel info: what it prints, its exit statuses, and every corpus file run
// through it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The tests run the info command on catalogue and corpus files and compare exit status, standard
// output and standard error with expected text. Each run goes through one helper that quotes its
// arguments for the shell, captures both streams in a temporary directory and deletes that
// directory again. Expected texts are mostly looked for as substrings, so output may gain lines
// elsewhere without failing a test. The corpus tests first hold every file to broad rules, then
// pin exact counts for a few.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
std::string quoted(const std::string& text) {
  std::string q = "'";
  for (const char c : text) {
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return q + "'";
}

// Runs tandrel with the arguments; standard output and error are kept apart.
Outcome tandrel(const std::vector<std::string>& arguments) {
  // The process id keeps test processes running side by side apart. Runs within one process share
  // the directory, so they must not overlap.
  const fs::path dir =
      fs::temp_directory_path() / ("tandrel-info-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string command = quoted(TANDREL_CLI_PATH);
  for (const std::string& argument : arguments) {
    command += " " + quoted(argument);
  }
  command += " >" + quoted((dir / "out").string()) + " 2>" + quoted((dir / "err").string());
  Outcome run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // Both files must be read before the directory is removed below.
  run.out = slurp(dir / "out");
  run.err = slurp(dir / "err");
  fs::remove_all(dir);
  return run;
}

std::string data(const std::string& name) {
  return (fs::path(TANDREL_TEST_DATA_DIR) / name).string();
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class InfoCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(TANDREL_CLI_PATH).empty()) {
      GTEST_SKIP() << "tandrel is not built";
    }
  }
};

TEST_F(InfoCommand, DescribesTheCatalogue) {
  const Outcome run = tandrel({"info", data("catalogue/nested_bins.xml")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");  // no trace without --verbose
  // The newline that ends each text pins the whole number: "Clips: 9" alone would also match a
  // count of 90. Clips also covers more than the two kinds counted after it, 9 against 3 and 2.
  for (const char* line :
       {"From Premiere Pro: no\n", "Bins: 4\n", "Clips: 9\n", "Picture clips: 3\n",
        "Sound clips: 2\n", "Sequences: 0\n",
        "Picture clips with timecode: source 3, aux1 3, aux2 0\n",
        "Sound clips with timecode: source 2, aux1 0, aux2 0, sound 2\n",
        "Matching on: Source TC (picture), Source TC (sound)\n", "Chosen sequence: none\n",
        "  Audio Clip \"No Timecode & Co\" in Bin \"Sound\" has no timecode in the file\n"}) {
    EXPECT_TRUE(contains(run.out, line)) << line << "\n---\n" << run.out;
  }
}

TEST_F(InfoCommand, ListsEveryCataloguedClip) {
  // The list is compared as one string, so the order of clips, the indentation and the order of
  // timecodes within a line are all pinned.
  const Outcome text = tandrel({"info", "--clips", data("catalogue/nested_bins.xml")});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_TRUE(contains(
      text.out,
      "Catalogued clips (5):\n"
      "  picture \"A001_C001\" in bin \"Day 1/Picture\": 25 fps, 250 frames, Source TC "
      "01:00:00:00, Aux TC 1 00:00:40:00\n"
      "  picture \"A001_C002\" in bin \"Day 1/Picture\": 29.97 fps, 100 frames, Source TC "
      "01:00:00:00, Aux TC 1 00:00:40:00\n"
      "  picture \"Loose <clip>\" in bin \"\": 23.976 fps, 40 frames, Source TC 01:00:00:00, "
      "Aux TC 1 00:00:40:00\n"
      "  sound \"Take 1\" in bin \"Day 1/Sound\": timebase 25, 500 frames, Source TC "
      "00:59:59:20, Sound TC 00:59:59:15\n"
      "  sound \"Take 2\" in bin \"Day 1/Sound\": timebase 25, 300 frames, Source TC "
      "00:59:59:20, Sound TC 00:59:59:15\n"))
      << text.out;
  // Without --clips the list is left out; with --json it is all there is.
  EXPECT_FALSE(
      contains(tandrel({"info", data("catalogue/nested_bins.xml")}).out, "Catalogued clips"));
  const Outcome json = tandrel({"info", "--json", data("catalogue/nested_bins.xml")});
  EXPECT_EQ(json.status, 0) << json.err;
  // Matching at position 0 shows that nothing is printed ahead of the JSON.
  EXPECT_EQ(json.out.rfind("{\n  \"version\": 2,\n  \"command\": \"info\",", 0), 0U) << json.out;
  EXPECT_FALSE(contains(json.out, "Picture clips: "));
  EXPECT_TRUE(contains(json.out,
                       "      \"name\": \"Take 2\",\n"
                       "      \"bin_path\": \"Day 1/Sound\",\n"
                       "      \"kind\": \"sound\",\n"
                       "      \"timebase\": 25,\n"
                       "      \"fps\": null,\n"
                       "      \"duration\": 300,\n"
                       "      \"timecodes\": {\n"
                       "        \"Source TC\": \"00:59:59:20\",\n"
                       "        \"Sound TC\": \"00:59:59:15\"\n"))
      << json.out;
}

TEST_F(InfoCommand, TimecodeChoiceAndVerboseTrace) {
  // The trace belongs on standard error, so the same message is looked for in one stream and ruled
  // out in the other.
  const Outcome run = tandrel({"info", data("catalogue/nested_bins.xml"), "--video-tc", "aux1",
                               "--audio-tc", "sound", "--verbose"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "Matching on: Aux TC 1 (picture), Sound TC (sound)\n"));
  EXPECT_TRUE(contains(run.err, "bin uuid is missing"));
  EXPECT_FALSE(contains(run.out, "bin uuid is missing"));
}

TEST_F(InfoCommand, ExitStatuses) {
  const Outcome missing = tandrel({"info", data("catalogue/no_such_file.xml")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(contains(missing.err, "tandrel: ")) << missing.err;
  EXPECT_TRUE(contains(missing.err, "no_such_file.xml")) << missing.err;

  // The value sound is accepted for --audio-tc but is wrong usage for --video-tc, hence 2 and not
  // 3.
  EXPECT_EQ(tandrel({"info", data("catalogue/nested_bins.xml"), "--video-tc", "sound"}).status, 2);
  EXPECT_EQ(tandrel({"info"}).status, 2);

  const Outcome refused = tandrel({"info", data("catalogue/not_xmeml.xml")});
  EXPECT_EQ(refused.status, 3);
  EXPECT_TRUE(contains(refused.err,
                       "tandrel: This is not a Final Cut Pro XML file\n"
                       "Please choose an XML file of Clips exported\n"
                       "from Final Cut Pro.\n"))
      << refused.err;

  // Here the option itself is valid, but no picture clip in this file has an aux2 timecode, so the
  // run ends with 3, as for a file it refuses, and not with 2.
  const Outcome no_aux = tandrel({"info", data("catalogue/nested_bins.xml"), "--video-tc", "aux2"});
  EXPECT_EQ(no_aux.status, 3);
  EXPECT_TRUE(contains(no_aux.err, "No Video Clips with Timecode")) << no_aux.err;
}

TEST_F(InfoCommand, UncollapsedMulticlipsEndWithStatusFour) {
  std::string text = slurp(data("catalogue/sequence.xml"));
  // The 14 is the length of the placeholder, and only its first occurrence is replaced. If the
  // data file lost it, find would return npos and replace would throw, failing the test.
  text.replace(text.find("COLLAPSE_STATE"), 14, "FALSE");
  const fs::path input =
      fs::temp_directory_path() / ("tandrel-info-mc-" + std::to_string(::getpid()) + ".xml");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the program reads it.
  std::ofstream(input, std::ios::binary) << text;
  const Outcome run = tandrel({"info", input.string()});
  // Removing the input ahead of the checks leaves nothing behind when one of them fails.
  fs::remove(input);
  EXPECT_EQ(run.status, 4);
  EXPECT_TRUE(contains(run.err,
                       "tandrel: The Sequence Edit & Cut has Multiclips\n"
                       "Make sure the Multiclips have been collapsed before "
                       "continuing.\n"))
      << run.err;
  EXPECT_TRUE(contains(run.err, "export the file again")) << run.err;
}

TEST_F(InfoCommand, EveryCorpusFileRunsCleanly) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(data("corpus"))) {
    if (entry.path().extension() == ".xml") {
      files.push_back(entry.path());
    }
  }
  // Directory order is unspecified; sorting makes failures appear in the same order on each run.
  std::sort(files.begin(), files.end());
  // Without this floor an empty or partly copied corpus would pass, since the loop below would
  // have little or nothing to check.
  ASSERT_GE(files.size(), 29U);
  for (const fs::path& file : files) {
    const Outcome run = tandrel({"info", file.string()});
    // Status 3 is allowed because some corpus files have nothing to match on, such as those with
    // no picture clips. The counts must be printed even then.
    EXPECT_TRUE(run.status == 0 || run.status == 3) << file << "\n" << run.err;
    // A sanitizer build can report a problem and still exit normally, so the status alone would
    // not show it.
    EXPECT_FALSE(contains(run.err, "Sanitizer")) << file << "\n" << run.err;
    EXPECT_FALSE(contains(run.err, "runtime error")) << file << "\n" << run.err;
    EXPECT_TRUE(contains(run.out, "Picture clips: ")) << file;
  }
}

TEST_F(InfoCommand, PinnedCorpusCounts) {
  // The lines are looked for one by one, so their order in the output does not matter.
  struct Pin {
    const char* file;
    int status;
    std::vector<std::string> lines;
  };
  // All three files end with status 3, yet their counts are expected on standard output, so the
  // description has to be printed whether or not the run succeeds.
  const std::vector<Pin> pins = {
      {"premiere_cs6_project_audio_masterclips_bom.xml",
       3,
       {"From Premiere Pro: yes\n", "Clips: 2\n", "Picture clips: 0\n", "Sound clips: 2\n",
        "Sound clips with timecode: source 2, aux1 0, aux2 0, sound 0\n",
        "Chosen sequence: \"Sequence 01\" (24 audio tracks, 2 audio files)\n"}},
      {"lightworks_14_5_v5.xml",
       3,
       {"From Premiere Pro: no\n", "Clips: 0\n", "Sequences: 1\n",
        "Chosen sequence: \"Sequence #1\" (5 audio tracks, 4 audio files)\n"}},
      {"fcp7_v1_bin_subclips_8ch_2000kb.xml",
       3,
       {"Bins: 1\n", "Clips: 9\n", "Picture clips: 0\n", "Sound clips: 0\n", "Sequences: 4\n"}},
  };
  for (const Pin& pin : pins) {
    const Outcome run = tandrel({"info", data("corpus/" + std::string(pin.file))});
    EXPECT_EQ(run.status, pin.status) << pin.file << "\n" << run.err;
    for (const std::string& line : pin.lines) {
      EXPECT_TRUE(contains(run.out, line)) << pin.file << ": " << line << "---\n" << run.out;
    }
  }
}

}  // namespace
