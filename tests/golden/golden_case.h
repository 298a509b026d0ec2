#pragma once
// The run of one golden case (tests/golden/README.md): its command, its
// expected report on standard output and its expected files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_tandrel.h"

namespace pairloom::testing {

namespace fs = std::filesystem;

inline const fs::path golden_root = fs::path(TANDREL_SOURCE_DIR) / "tests" / "golden";

inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The first line of the first difference, for a readable failure.
inline std::string first_difference(const std::string& expected, const std::string& actual) {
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

// A word of command.txt that stands for a folder of the run's machine, and
// that folder: it is put in for the run and taken out again of what the run
// writes before the comparison.
struct GoldenWord {
  std::string word;
  std::string folder;
};

// Runs the golden case `name` (a folder of tests/golden) and compares what it
// writes with its expected files; with TANDREL_UPDATE_GOLDEN set, rewrites
// them first. `$GOLDEN` and `$OUT` always stand for their folders; `words`
// adds others.
inline void check_golden_case(const std::string& case_name,
                              const std::vector<GoldenWord>& words = {}) {
  const fs::path folder = golden_root / case_name;
  const fs::path out = fs::path(::testing::TempDir()) / ("tandrel-golden-" + case_name);
  fs::remove_all(out);
  fs::create_directories(out);

  std::string command = file_text(folder / "command.txt");
  command = command.substr(0, command.find('\n'));
  command = replaced(command, "$GOLDEN", shell_quoted(golden_root.string()));
  command = replaced(command, "$OUT", shell_quoted(out.string()));
  for (const GoldenWord& word : words) {
    command = replaced(command, word.word, shell_quoted(word.folder));
  }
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
  const auto as_written = [&words](const fs::path& path) {
    std::string text = replaced(file_text(path), golden_root.string(), "$GOLDEN");
    for (const GoldenWord& word : words) {
      text = replaced(text, word.folder, word.word);
    }
    return text;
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

}  // namespace pairloom::testing
