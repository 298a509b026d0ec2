// Golden files of whole runs of tandrel (tests/golden/README.md): the
// command of each case, its expected report on standard output and its
// expected files. Any change to the output shows as a difference here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/project_generator.h"
#include "tests/support/run_tandrel.h"

namespace pairloom::testing {
namespace {

namespace fs = std::filesystem;

const fs::path golden_root = fs::path(TANDREL_SOURCE_DIR) / "tests" / "golden";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The first line of the first difference, for a readable failure.
std::string first_difference(const std::string& expected, const std::string& actual) {
  std::size_t line = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
    if (expected[i] != actual[i]) {
      const auto line_of = [&](const std::string& text) {
        const std::size_t end = text.find('\n', start);
        return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      };
      return "line " + std::to_string(line) + ":\n  expected: " + line_of(expected) +
             "\n  actual:   " + line_of(actual);
    }
    if (expected[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  return "one is a prefix of the other (expected " + std::to_string(expected.size()) +
         " bytes, actual " + std::to_string(actual.size()) + ")";
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, RunMatchesTheExpectedFiles) {
  if (!tandrel_built()) {
    GTEST_SKIP() << "tandrel is not built";
  }
  const fs::path folder = golden_root / GetParam();
  const fs::path out = fs::path(::testing::TempDir()) / ("tandrel-golden-" + GetParam());
  fs::remove_all(out);
  fs::create_directories(out);

  std::string command = file_text(folder / "command.txt");
  command = command.substr(0, command.find('\n'));
  command = replaced(command, "$GOLDEN", shell_quoted(golden_root.string()));
  command = replaced(command, "$OUT", shell_quoted(out.string()));
  const ProgramRun run = run_tandrel(command, out);
  // A run that ends otherwise says so in status.txt and writes its message to
  // standard error, which is then part of the expectation.
  const int status =
      fs::exists(folder / "status.txt") ? std::stoi(file_text(folder / "status.txt")) : 0;
  ASSERT_EQ(run.status, status) << run.err;
  if (status == 0) {
    EXPECT_EQ(run.err, "");
    fs::remove(out / "stderr.txt");
  }

  const bool update = std::getenv("TANDREL_UPDATE_GOLDEN") != nullptr;
  const fs::path expected = folder / "expected";
  // The report for programs names the input as given: the golden folder
  // stands as $GOLDEN there, wherever the sources are.
  const auto as_written = [](const fs::path& path) {
    return replaced(file_text(path), golden_root.string(), "$GOLDEN");
  };
  if (update) {
    for (const auto& entry : fs::directory_iterator(out)) {
      std::ofstream(expected / entry.path().filename(), std::ios::binary)
          << as_written(entry.path());
    }
  }
  std::vector<std::string> compared;
  for (const auto& entry : fs::directory_iterator(expected)) {
    const std::string name = entry.path().filename().string();
    compared.push_back(name);
    const fs::path actual_path = out / name;
    ASSERT_TRUE(fs::exists(actual_path)) << name << " was not written";
    const std::string want = file_text(entry.path());
    const std::string got = as_written(actual_path);
    EXPECT_TRUE(want == got) << name << " differs at " << first_difference(want, got);
  }
  // Every file of the run is part of the expectation.
  for (const auto& entry : fs::directory_iterator(out)) {
    const std::string name = entry.path().filename().string();
    EXPECT_NE(std::find(compared.begin(), compared.end(), name), compared.end())
        << name << " is written but not expected";
  }
  fs::remove_all(out);
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden,
                         ::testing::Values("dailies", "dailies_multiclips",
                                           "dailies_untrimmed_sound_names", "premiere_29_97_df",
                                           "refused_no_sound_clips", "sequence_cuts_and_fades"));

TEST(GoldenInput, IsACopyOfTheExampleProject) {
  EXPECT_TRUE(file_text(golden_root / "dailies" / "input.xml") ==
              file_text(fs::path(TANDREL_SOURCE_DIR) / "examples" / "dailies" / "dailies.xml"))
      << "examples/dailies/dailies.xml changed: copy it to tests/golden/dailies/input.xml and "
         "update the expected files";
}

// The Premiere project at 29.97 fps drop-frame is generated (see README.md);
// a change to the generator's output there must come with new expected files.
TEST(GoldenInput, Premiere2997DropFrameIsWhatTheGeneratorWrites) {
  tandrel::bench::ProjectOptions options;
  options.dialect = tandrel::bench::Dialect::premiere;
  options.picture_rate = tandrel::bench::PictureRate::fps29_97_df;
  options.pictures = 12;
  options.sounds = 6;
  EXPECT_TRUE(file_text(golden_root / "premiere_29_97_df" / "input.xml") ==
              tandrel::bench::generate_project(options).text)
      << "the generator writes another premiere_29_97_df/input.xml: regenerate it and update "
         "the expected files";
}

}  // namespace
}  // namespace pairloom::testing
