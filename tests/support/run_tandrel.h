#pragma once
// Runs the built tandrel program with arguments and captures its exit status,
// standard output and standard error, for the command-line tests.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace pairloom::testing {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when the program did not exit (a crash)
  std::string out;
  std::string err;
};

inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A path quoted for the shell.
inline std::string shell_quoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

inline bool tandrel_built() {
  return !std::string_view(TANDREL_CLI_PATH).empty();
}

// Runs tandrel with `arguments` (already quoted for the shell); standard input
// is empty, standard output and standard error go to files of `scratch`.
inline ProgramRun run_tandrel(const std::string& arguments, const std::filesystem::path& scratch) {
  const std::filesystem::path out = scratch / "stdout.txt";
  const std::filesystem::path err = scratch / "stderr.txt";
  const std::string command = shell_quoted(TANDREL_CLI_PATH) + " " + arguments + " </dev/null >" +
                              shell_quoted(out.string()) + " 2>" + shell_quoted(err.string());
  ProgramRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = file_text(out);
  run.err = file_text(err);
  return run;
}

}  // namespace pairloom::testing
