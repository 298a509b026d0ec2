// The command-line frame: version, help and wrong usage, run on the built
// tandrel binary.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The tests run the built program through a shell, with standard output and error redirected to
// separate files, and judge each run by its exit status and by those two texts. The fixture skips
// a test before its body when the build gave no program path, so the helper can assume there is
// something to run.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs tandrel with `arguments` (already quoted for the shell).
ProgramRun run_tandrel(const std::string& arguments) {
  const std::filesystem::path dir = ::testing::TempDir();
  // The capture files carry the running test's name, so a second run in the same test overwrites
  // the first one's files. That is harmless because both are read back before this function
  // returns. It needs a running test, as current_test_info() is null outside one.
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::filesystem::path out = dir / (name + ".out");
  const std::filesystem::path err = dir / (name + ".err");
  const std::string command = std::string("'") + TANDREL_CLI_PATH + "' " + arguments + " >'" +
                              out.string() + "' 2>'" + err.string() + "'";
  ProgramRun run;
  const int raw = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, so it has to be unpacked. Anything but a
  // normal exit becomes -1, which matches no status expected here.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = read_file(out);
  run.err = read_file(err);
  return run;
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(TANDREL_CLI_PATH).empty()) {
      GTEST_SKIP() << "tandrel is not built";
    }
  }
};

TEST_F(CommandLine, VersionAndHelp) {
  const ProgramRun version = run_tandrel("--version");
  EXPECT_EQ(version.status, 0);
  // A search backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(version.out.rfind("tandrel ", 0), 0u) << version.out;
  EXPECT_EQ(version.err, "");

  const ProgramRun help = run_tandrel("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("info"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("bins"), std::string::npos) << help.out;

  const ProgramRun command_help = run_tandrel("info --help");
  EXPECT_EQ(command_help.status, 0);
  EXPECT_NE(command_help.out.find("--verbose"), std::string::npos) << command_help.out;
  EXPECT_NE(command_help.out.find("--quiet"), std::string::npos) << command_help.out;
}

TEST_F(CommandLine, WrongUsageEndsWithStatusTwoAndAPrefixedMessage) {
  // The empty string runs the program with no arguments at all.
  for (const char* arguments : {"", "--no-such-option", "no-such-command", "info --verbose -q"}) {
    const ProgramRun run = run_tandrel(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.err.rfind("tandrel: ", 0), 0u) << arguments << ": " << run.err;
    EXPECT_EQ(run.out, "") << arguments;
  }
}

}  // namespace
