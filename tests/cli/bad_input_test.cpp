// Hostile and broken input, and outputs that must not lose data, through the
// built `tandrel bins` and `tandrel sequence`: one table, each row a situation
// a careless user or an attacker brings about, with the outcome it must have (exit status and
// message, or a completed run and its report lines, and what the files hold
// afterwards). Large inputs are generated here, not kept in the repository.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "bench/project_generator.h"
#include "tests/catalogue/catalogue_fixture.h"
#include "tests/support/run_tandrel.h"

// POSIX leaves this declaration to the program. It has to stand outside the namespaces, or it
// would name a different variable than the C library's.
extern char** environ;

namespace pairloom::testing {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces a sanitizer with macros, Clang through __has_feature. The latter is tested in a
// nested condition because a compiler without it could not parse the call.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

const fs::path kData = fs::path(TANDREL_TEST_DATA_DIR);
// Room for the program and the start of the work. FFmpeg's libraries, which
// a build with sync by sound loads at start, take about 150 MB of address
// space more (mapped, hardly any of it touched).
#ifdef TANDREL_TESTS_SOUND_SYNC
constexpr long kMemoryLimitKilobytes = 120000 + 160000;
#else
// Handed to ulimit -v, which counts in kilobytes. It must stay well below what the large project
// needs, or the row on memory would complete its run.
constexpr long kMemoryLimitKilobytes = 120000;
#endif

std::string two_track_sound() {
  return read_text(kData / "bins" / "two_track_sound.xml");
}

// The names of the files of a folder, hidden ones included.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no set order; sorting keeps the listing in failure messages stable.
  std::sort(names.begin(), names.end());
  return names;
}

// Any name with a leading dot counts as a temporary file, so a row must not put hidden files of
// its own into the scratch folder.
bool leaves_temporary_files(const fs::path& folder) {
  const std::vector<std::string> names = entries(folder);
  return std::any_of(names.begin(), names.end(),
                     [](const std::string& name) { return name.starts_with("."); });
}

// True when the process has a handler for the signal (Linux: the SigCgt mask
// of /proc/PID/status).
bool catches(pid_t pid, int signal_number) {
  const std::string status = file_text("/proc/" + std::to_string(pid) + "/status");
  const std::size_t at = status.find("SigCgt:");
  if (at == std::string::npos) {
    // A missing line counts as not caught, which makes the caller poll again.
    return false;
  }
  // Skips the seven characters of the label. The next 24 hold a tab, 16 hexadecimal digits and the
  // start of the following line; the conversion passes over the tab and stops at the newline.
  const std::uint64_t mask = std::stoull(status.substr(at + 7, 24), nullptr, 16);
  // Signal n has bit n - 1: SIGTERM, 15, is bit 14, and SIGHUP, 1, is bit 0.
  return ((mask >> (signal_number - 1)) & 1U) != 0;
}

// Runs tandrel with `arguments`, sends `signal_number` after `delay`, and
// waits for its end.
ProgramRun run_and_stop(const std::vector<std::string>& arguments, const fs::path& scratch,
                        std::chrono::milliseconds delay, int signal_number) {
  std::vector<std::string> all = {TANDREL_CLI_PATH};
  all.insert(all.end(), arguments.begin(), arguments.end());
  // These pointers lead into the strings of `all`, which must not change until the program is
  // spawned. The list has to end with a null pointer.
  std::vector<char*> argv;
  for (std::string& argument : all) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (scratch / "stdout.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (scratch / "stderr.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ProgramRun run;
  // Spawned directly, without a shell between, so that pid is tandrel itself and the signal
  // reaches it.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // A fatal assertion is not possible here, since those need a function returning void.
    ADD_FAILURE() << "cannot start tandrel";
    return run;
  }
  // The signal goes once the program catches it (its handler is set when the
  // command starts), `delay` into the work.
  for (int tries = 0; tries < 1000 && !catches(pid, signal_number); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(delay);
  ::kill(pid, signal_number);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  // Death by the signal itself gives -1, so the rows that expect 143 or 130 require tandrel to
  // handle the signal and exit by its own means.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = file_text(scratch / "stdout.txt");
  run.err = file_text(scratch / "stderr.txt");
  // The captured output is removed once read, which leaves the folder with what the row and
  // tandrel put there.
  fs::remove(scratch / "stdout.txt");
  fs::remove(scratch / "stderr.txt");
  return run;
}

// A project that takes a while to sync, for the rows that stop a run; with
// a cut sequence for `tandrel sequence`.
std::string large_project(const std::string& command) {
  tandrel::bench::ProjectOptions options;
  options.pictures = 3000;
  options.sounds = 1500;
  options.cameras = 3;
  // The bins command does without the cut sequence, so its project carries no clip items for one.
  if (command == "sequence") {
    options.sequence_clipitems = 3000;
  }
  return tandrel::bench::generate_project(options).text;
}

// What a row's set-up leaves for the run and the checks.
struct Prepared {
  // First member on purpose: many rows return a Prepared with the arguments alone and rely on the
  // defaults for the rest.
  std::string arguments{};         // after the command, quoted for the shell
  std::function<void()> during{};  // runs beside tandrel (a FIFO's reader), if set
  std::string command = "bins";
};

// Needed ahead of its definition because the callbacks of Row take it by reference.
class Scratch;

// Rows are filled with designated initializers, which must follow the order of these members, so
// moving a member breaks the table. What a row leaves out means success, no expected text, no
// extra check and a run through the shell.
struct Row {
  std::string name{};
  std::function<Prepared(Scratch&)> setup{};
  int status = 0;
  std::vector<std::string> errors{};        // texts standard error holds
  std::vector<std::string> report_lines{};  // lines standard output holds
  std::function<void(Scratch&, const ProgramRun&)> check{};
  std::string disabled{};  // why the row does not run yet
  // Runs by itself instead of through the shell (signals, limits).
  std::function<ProgramRun(Scratch&)> custom_run{};
};

// The row's name stands for it in test listings.
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

// The scratch folder of one row.
class Scratch {
 public:
  fs::path at(const std::string& name) const { return folder_ / name; }
  // For arguments that pass through a shell. Rows that start the program from an argument list use
  // at() instead, since quotes would become part of the name.
  std::string quoted(const std::string& name) const { return shell_quoted(at(name).string()); }
  void write(const std::string& name, std::string_view text) const { write_text(at(name), text); }
  const fs::path& folder() const { return folder_; }

 protected:
  fs::path folder_;
};

// Being a Scratch itself, the fixture can hand *this to the callbacks of a row, which need no
// knowledge of the test framework's class.
class BadInput : public ::testing::TestWithParam<Row>, public Scratch {
 protected:
  void SetUp() override {
    if (!tandrel_built()) {
      GTEST_SKIP() << "tandrel is not built";
    }
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterized test contains a slash, which would make a nested path. The
    // process id in the folder name keeps test processes running side by side apart.
    std::replace(name.begin(), name.end(), '/', '-');
    folder_ = fs::temp_directory_path() /
              ("tandrel-bad-input-" + name + "-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would otherwise mix its files into the
    // checks.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // The folder name is still empty when SetUp skipped the test, and then there is nothing to
    // remove.
    if (!folder_.empty()) {
      std::error_code ignored;
      // One row takes away write permission on this folder, and its contents could not be deleted
      // without it. The error is ignored because other rows have no such folder.
      fs::permissions(folder_ / "locked", fs::perms::owner_all, ignored);
      fs::remove_all(folder_, ignored);
    }
  }
};

// The input named `name`, written with `text` and synced into out.xml, with
// the report in report.txt.
std::string sync_args(const Scratch& s, const std::string& name, std::string_view text) {
  // The input is written here, as a side effect of building the arguments, so the file exists
  // before the command runs.
  s.write(name, text);
  return s.quoted(name) + " -o " + s.quoted("out.xml") + " --report " + s.quoted("report.txt");
}

// Runs tandrel with its address space limited to `kilobytes`.
ProgramRun run_limited(const std::string& arguments, const fs::path& scratch, long kilobytes) {
  // The limit is set in a child shell and leaves the test process alone. With exec, tandrel takes
  // the place of that shell, keeps the limit and passes on its own exit status.
  const std::string command = "ulimit -v " + std::to_string(kilobytes) + "; exec " +
                              shell_quoted(TANDREL_CLI_PATH) + " " + arguments + " </dev/null >" +
                              shell_quoted((scratch / "stdout.txt").string()) + " 2>" +
                              shell_quoted((scratch / "stderr.txt").string());
  ProgramRun run;
  // Quoted a second time because std::system brings a shell of its own, which would otherwise
  // expand the inner command.
  const int raw = std::system(("sh -c " + shell_quoted(command)).c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = file_text(scratch / "stdout.txt");
  run.err = file_text(scratch / "stderr.txt");
  fs::remove(scratch / "stdout.txt");
  fs::remove(scratch / "stderr.txt");
  return run;
}

// The text comes as a function, so it is produced when the row is set up and not while the table
// is built.
Row refused_as_not_xmeml(std::string name, std::function<std::string()> text) {
  return Row{
      .name = std::move(name),
      .setup = [text](Scratch& s) { return Prepared{sync_args(s, "in.xml", text())}; },
      .status = 3,
      .errors = {"tandrel: This is not a Final Cut Pro XML file\n"},
      .check =
          [](Scratch& s, const ProgramRun& run) {
            // A file that was never a project must not also draw the warning meant for a project
            // cut short.
            EXPECT_EQ(run.err.find("ends early"), std::string::npos) << run.err;
            EXPECT_FALSE(fs::exists(s.at("out.xml")));
          },
  };
}

// A generator with a fixed start value, so every run tests the same 4096 bytes. Unsigned
// arithmetic wraps at 32 bits by definition, and the top eight bits are taken because the low bits
// of such generators repeat quickly.
std::string random_bytes() {
  std::string bytes(4096, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1664525U + 1013904223U;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

// Each entity holds ten references to the one before: a1 stands for 10 copies of a0, a2 for 100,
// and a9 for 10^9, about three billion characters. The text itself stays tiny, and a single
// reference in a clip name sets off the expansion.
std::string entity_bomb() {
  std::string declarations = "<!DOCTYPE xmeml [<!ENTITY a0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    std::string value;
    for (int j = 0; j < 10; ++j) {
      value += "&a" + std::to_string(i - 1) + ";";
    }
    declarations += "<!ENTITY a" + std::to_string(i) + " \"" + value + "\">";
  }
  declarations += "]>";
  return replaced(replaced(two_track_sound(), "<!DOCTYPE xmeml>", declarations),
                  "<name>A001.mov</name>", "<name>A001&a9;.mov</name>");
}

std::string deep_nesting() {
  std::string open;
  std::string close;
  for (int i = 0; i < 100000; ++i) {
    open += "<bin>";
    close += "</bin>";
  }
  // The nested bins are balanced and stand just before the closing root tag, so the file is
  // well-formed and the clips ahead of them must still be synced. Code that recursed once per
  // level could run out of stack here.
  return replaced(two_track_sound(), "</xmeml>", open + close + "</xmeml>");
}

// The example project cut in the middle of its sound clips.
std::string cut_short() {
  const std::string whole =
      read_text(fs::path(TANDREL_SOURCE_DIR) / "examples" / "dailies" / "dailies.xml");
  return whole.substr(0, 60000);
}

// The cut sequence example, cut off in the middle of its sequence.
std::string cut_sequence_cut_short() {
  const std::string whole =
      read_text(fs::path(TANDREL_SOURCE_DIR) / "examples" / "cut_sequence" / "cut_sequence.xml");
  return whole.substr(0, whole.size() / 2);
}

// `tandrel sequence` on `text`.
Prepared sequence_prepared(const Scratch& s, std::string_view text) {
  s.write("in.xml", text);
  Prepared prepared{s.quoted("in.xml") + " -o " + s.quoted("out.xml")};
  prepared.command = "sequence";
  return prepared;
}

// The number of the last line, one more than the newlines: "a\nb" gives 2. The row of the file cut
// short compares it with the line named in the warning.
int lines_of(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// The report shows the decoded name, with a plain ampersand.
const std::string kSynced =
    "\"A001.mov\" in bin \"Picture\" was synced with \"T1 & T2.wav\" in bin "
    "\"Sound\"";

// The run is stopped while it works; the old project stays and no temporary
// file is left.
Row stopped_by(const std::string& command, int signal_number, int status) {
  // The expected status is 128 plus the signal number: 143 for SIGTERM, 130 for SIGINT, 129 for
  // SIGHUP.
  return Row{
      .name = command + " stopped by signal " + std::to_string(signal_number),
      .setup =
          [command](Scratch& s) {
            s.write("big.xml", large_project(command));
            s.write("out.xml", "old project");
            // Left empty because custom_run builds its own argument list; the set-up only writes
            // the files.
            return Prepared{};
          },
      .status = status,
      .check =
          [](Scratch& s, const ProgramRun&) {
            EXPECT_EQ(read_text(s.at("out.xml")), "old project");
            EXPECT_FALSE(leaves_temporary_files(s.folder()))
                << ::testing::PrintToString(entries(s.folder()));
          },
      .custom_run =
          [command, signal_number](Scratch& s) {
            std::vector<std::string> arguments = {
                command,    s.at("big.xml").string(),   "-q", "-o", s.at("out.xml").string(),
                "--report", s.at("report.txt").string()};
            // The clip log is asked for with bins alone, which gives that command one more output
            // that must leave nothing behind.
            if (command == "bins") {
              arguments.insert(arguments.end(), {"--ale", s.at("log.ale").string()});
            }
            // The signal goes 100 ms after the handler is seen, so the generated project has to be
            // large enough to keep the program busy beyond that. A run that finished first would
            // replace the old project and fail the row.
            return run_and_stop(arguments, s.folder(), std::chrono::milliseconds(100),
                                signal_number);
          },
  };
}

// Builds every row before any of them runs. The callbacks capture by value, since the variables of
// this function and of its loops are gone when they are called.
std::vector<Row> rows() {
  std::vector<Row> table;
  table.push_back(refused_as_not_xmeml("empty file", [] { return std::string(); }));
  table.push_back(refused_as_not_xmeml("random bytes", random_bytes));
  table.push_back(refused_as_not_xmeml("HTML page", [] {
    return std::string(
        "<!DOCTYPE html>\n<html><head><title>x</title></head><body><p>a<br></body>"
        "</html>\n");
  }));

  table.push_back(Row{
      .name = "external entity",
      .setup =
          [](Scratch& s) {
            s.write("secret.txt", "TOPSECRET");
            // The entity points to a file that holds a marker word, and a log note refers to it.
            // The sync has to succeed with the marker in none of the outputs, standard error
            // included.
            const std::string declaration = "<!DOCTYPE xmeml [<!ENTITY leak SYSTEM \"file://" +
                                            s.at("secret.txt").string() + "\">]>";
            std::string text = replaced(two_track_sound(), "<!DOCTYPE xmeml>", declaration);
            text = replaced(text, "<lognote>picture note</lognote>", "<lognote>&leak;</lognote>");
            return Prepared{sync_args(s, "in.xml", text) + " --ale " + s.quoted("log.ale")};
          },
      .report_lines = {"Found audio for 1 clips", kSynced},
      .check =
          [](Scratch& s, const ProgramRun& run) {
            for (const char* name : {"out.xml", "report.txt", "log.ale"}) {
              EXPECT_EQ(read_text(s.at(name)).find("TOPSECRET"), std::string::npos) << name;
            }
            EXPECT_EQ(run.out.find("TOPSECRET"), std::string::npos);
            EXPECT_EQ(run.err.find("TOPSECRET"), std::string::npos);
          },
  });
  table.push_back(Row{
      .name = "entity bomb",
      .setup = [](Scratch& s) { return Prepared{sync_args(s, "in.xml", entity_bomb())}; },
      .status = 3,
      .errors = {"tandrel: No Audio Clips in the Bins\n"},
  });
  table.push_back(Row{
      .name = "100,000 nested bins",
      .setup = [](Scratch& s) { return Prepared{sync_args(s, "in.xml", deep_nesting())}; },
      .report_lines = {"Found audio for 1 clips", kSynced},
  });
  table.push_back(Row{
      .name = "ids with both quotes",
      .setup =
          [](Scratch& s) {
            // The id becomes P'1" with both kinds of quotes, which no single XPath 1.0 string
            // literal can hold. The attribute needs the entity for the double quote, while element
            // text can carry it plainly.
            std::string text = replaced(two_track_sound(), "\"P1", "\"P'1&quot;");
            text = replaced(text, ">P1<", ">P'1\"<");
            return Prepared{sync_args(s, "in.xml", text)};
          },
      .report_lines = {"Found audio for 1 clips", kSynced},
  });
  table.push_back(Row{
      .name = "file cut short",
      .setup = [](Scratch& s) { return Prepared{sync_args(s, "cut.xml", cut_short())}; },
      .report_lines = {"Found audio for 4 clips"},
      .check =
          [](Scratch& s, const ProgramRun& run) {
            const std::string warning = s.at("cut.xml").string() + " ends early (line " +
                                        std::to_string(lines_of(cut_short())) +
                                        "); clips after that point are missing\n";
            // The warning is all of standard error, and it also heads the report on standard
            // output and in the file, so a reader of any one of them learns that clips are
            // missing.
            EXPECT_EQ(run.err, warning);
            EXPECT_TRUE(run.out.starts_with(warning)) << run.out;
            EXPECT_TRUE(read_text(s.at("report.txt")).starts_with(warning));
          },
  });

  // Outputs.
  for (const auto& [spelling, output] : std::vector<std::pair<std::string, std::string>>{
           {"same path", "-o IN"},
           {"through ./", "-o DIR/./in.xml"},
           {"through a symlink", "-o DIR/link.xml"},
           {"through a hard link", "-o DIR/hard.xml"},
           {"as the report", "-o DIR/out.xml --report IN"}}) {
    table.push_back(Row{
        .name = "output over the input, " + spelling,
        .setup =
            [output](Scratch& s) {
              s.write("in.xml", two_track_sound());
              fs::create_symlink(s.at("in.xml"), s.at("link.xml"));
              // A hard link has a path of its own and is no symlink, so comparing resolved paths
              // would not reveal that it is the input.
              fs::create_hard_link(s.at("in.xml"), s.at("hard.xml"));
              // IN and DIR are placeholders, filled in here because the scratch folder is not
              // known while the table is built.
              std::string arguments = replaced(output, "IN", s.quoted("in.xml"));
              arguments = replaced(arguments, "DIR", s.folder().string());
              return Prepared{s.quoted("in.xml") + " " + arguments};
            },
        .status = 2,
        .errors = {" is the input file; tandrel never changes its input, choose another file "
                   "name\n"},
        .check =
            [](Scratch& s, const ProgramRun&) {
              EXPECT_EQ(read_text(s.at("in.xml")), two_track_sound());
              // In the row where the report is the input, the project path itself is fine, yet it
              // must not be written either.
              EXPECT_FALSE(fs::exists(s.at("out.xml")));
            },
    });
  }
  table.push_back(Row{
      .name = "missing output folder, found before the work",
      .setup =
          [](Scratch& s) {
            // The input would be refused (status 3) if the work started.
            s.write("in.xml", "<xmeml version=\"5\"></xmeml>");
            return Prepared{s.quoted("in.xml") + " -o " + s.quoted("missing/out.xml")};
          },
      .status = 1,
      .errors = {"cannot write "},
      .check =
          [](Scratch& s, const ProgramRun& run) {
            EXPECT_EQ(run.err, "tandrel: cannot write " + s.at("missing/out.xml").string() +
                                   ": No such file or directory\n");
            EXPECT_EQ(run.out, "");
          },
  });
  table.push_back(Row{
      .name = "output folder not writable",
      .setup =
          [](Scratch& s) {
            s.write("in.xml", two_track_sound());
            fs::create_directory(s.at("locked"));
            // Reading and entering the folder stay allowed, so the failure comes from creating the
            // file in it.
            fs::permissions(s.at("locked"), fs::perms::owner_read | fs::perms::owner_exec);
            return Prepared{s.quoted("in.xml") + " -o " + s.quoted("locked/out.xml")};
          },
      .status = 1,
      .errors = {"locked/out.xml: Permission denied\n"},
      .check = [](Scratch& s,
                  const ProgramRun&) { fs::permissions(s.at("locked"), fs::perms::owner_all); },
      .disabled = ::geteuid() == 0 ? "root writes into any folder" : "",
  });
  table.push_back(Row{
      .name = "clip log unwritable, old project kept",
      .setup =
          [](Scratch& s) {
            s.write("in.xml", two_track_sound());
            s.write("out.xml", "old project");
            // Only the clip log has a bad path. The project could be written, but the outputs
            // belong together, so the old one must survive.
            return Prepared{s.quoted("in.xml") + " -o " + s.quoted("out.xml") + " --ale " +
                            s.quoted("missing/log.ale")};
          },
      .status = 1,
      .errors = {"missing/log.ale: No such file or directory\n"},
      .check =
          [](Scratch& s, const ProgramRun& run) {
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(read_text(s.at("out.xml")), "old project");
            EXPECT_FALSE(leaves_temporary_files(s.folder()));
          },
  });
  table.push_back(Row{
      .name = "output to a FIFO, written in place",
      .setup =
          [](Scratch& s) {
            s.write("in.xml", two_track_sound());
            EXPECT_EQ(::mkfifo(s.at("pipe").c_str(), 0600), 0);
            const fs::path pipe = s.at("pipe");
            const fs::path received = s.at("received.xml");
            // Opening a FIFO for writing blocks until someone opens it for reading, so the reader
            // is passed as the callback that runs beside tandrel.
            return Prepared{s.quoted("in.xml") + " -o " + s.quoted("pipe") + " --report " +
                                s.quoted("report.txt"),
                            [pipe, received] { write_text(received, read_text(pipe)); }};
          },
      .report_lines = {"Found audio for 1 clips", kSynced},
      .check =
          [](Scratch& s, const ProgramRun&) {
            struct stat info {};
            // Looks at the pipe's own entry. Had the output been written to a temporary file and
            // renamed over it, a regular file would stand here.
            ASSERT_EQ(::lstat(s.at("pipe").c_str(), &info), 0);
            EXPECT_TRUE(S_ISFIFO(info.st_mode));
            const std::string received = read_text(s.at("received.xml"));
            EXPECT_TRUE(received.starts_with("<?xml")) << received.substr(0, 100);
            EXPECT_NE(received.find("<name>A001 Synced</name>"), std::string::npos);
            EXPECT_FALSE(leaves_temporary_files(s.folder()));
          },
  });
  table.push_back(Row{
      .name = "output to a full device",
      .setup =
          [](Scratch& s) {
            s.write("in.xml", two_track_sound());
            // Writes to this device fail for lack of space, which gives a write error after a
            // successful open.
            return Prepared{s.quoted("in.xml") + " -o /dev/full"};
          },
      .status = 1,
      .errors = {"tandrel: cannot write /dev/full: No space left on device\n"},
      .check = [](Scratch&, const ProgramRun&) { EXPECT_TRUE(fs::is_character_file("/dev/full")); },
      .disabled = fs::exists("/dev/full") ? "" : "no /dev/full here",
  });
  table.push_back(Row{
      .name = "project on standard output",
      .setup =
          [](Scratch& s) {
            s.write("in.xml", two_track_sound());
            return Prepared{s.quoted("in.xml") + " -o - --report " + s.quoted("report.txt")};
          },
      .check =
          [](Scratch& s, const ProgramRun& run) {
            EXPECT_TRUE(run.out.starts_with("<?xml")) << run.out.substr(0, 100);
            EXPECT_NE(run.out.find("<name>A001 Synced</name>"), std::string::npos);
            // Standard output then belongs to the project alone; a report line in it would spoil
            // the XML, so the report is checked in its file.
            EXPECT_EQ(run.out.find("Found audio"), std::string::npos);
            EXPECT_TRUE(read_text(s.at("report.txt")).starts_with("Found audio for 1 clips\n"));
            // A dash must not be taken as a file name.
            EXPECT_FALSE(fs::exists(s.at("-")));
          },
  });
  for (const std::string command : {"bins", "sequence"}) {
    table.push_back(stopped_by(command, SIGTERM, 143));
    table.push_back(stopped_by(command, SIGINT, 130));
  }
  table.push_back(stopped_by("sequence", SIGHUP, 129));
  table.push_back(Row{
      .name = "not enough memory",
      .setup =
          [](Scratch& s) {
            // The same project as in the rows that stop a run, here for its size instead of its
            // running time.
            s.write("big.xml", large_project("bins"));
            return Prepared{};
          },
      .status = 5,
      .check =
          [](Scratch& s, const ProgramRun& run) {
            EXPECT_EQ(run.err,
                      "tandrel: not enough memory to sync " + s.at("big.xml").string() + "\n");
            EXPECT_FALSE(fs::exists(s.at("out.xml")));
            EXPECT_FALSE(leaves_temporary_files(s.folder()));
          },
      .disabled = kSanitized ? "the sanitizers' shadow memory needs more address space than the "
                               "limit leaves"
                             : "",
      .custom_run =
          [](Scratch& s) {
            // Room for the program and the start of the work, not for the
            // whole project.
            return run_limited("bins " + s.quoted("big.xml") + " -o " + s.quoted("out.xml"),
                               s.folder(), kMemoryLimitKilobytes);
          },
  });

  // Clips nested in another clip's link or source channel: merging the outer
  // clip drops the inner one, so the catalogue leaves it out with a line of
  // its own (before, the run read freed memory when it marked the inner
  // clip's bins, or when it dropped the inner clip's camera sound).
  for (const auto& [name, extra] : std::vector<std::pair<std::string, std::string>>{
           {"clip_in_link_use_after_free.xml", ""},
           {"clip_in_sourcechannel_use_after_free.xml", ""},
           {"clip_in_link_use_after_free.xml", " --camera-audio drop --multiclips 2"}}) {
    table.push_back(Row{
        .name = name + extra,
        .setup =
            [name, extra](Scratch& s) {
              return Prepared{shell_quoted((kData / "bad" / name).string()) + " -o " +
                              s.quoted("out.xml") + extra};
            },
        .report_lines = {"Found audio for 1 clips", "1 clips were left out",
                         "\"N1.mov\" in bin \"Picture\" was left out: it lies inside another "
                         "clip"},
    });
  }
  // The same defects through the sequence sync.
  table.push_back(Row{
      .name = "sequence: empty file",
      .setup = [](Scratch& s) { return sequence_prepared(s, ""); },
      .status = 3,
      .errors = {"holds no sequence with audio clip items"},
  });
  table.push_back(Row{
      .name = "sequence: cut short",
      .setup = [](Scratch& s) { return sequence_prepared(s, cut_sequence_cut_short()); },
      .status = 3,
      .errors = {"holds no sequence with audio clip items"},
  });
  table.push_back(Row{
      .name = "sequence: entity bomb",
      .setup = [](Scratch& s) { return sequence_prepared(s, entity_bomb()); },
      .status = 3,
  });
  table.push_back(Row{
      .name = "sequence: very deep nesting",
      .setup = [](Scratch& s) { return sequence_prepared(s, deep_nesting()); },
      .status = 3,
  });
  return table;
}

TEST_P(BadInput, HasItsOutcome) {
  const Row& row = GetParam();
  // Checked before the set-up, so a row that cannot run here leaves no side effects.
  if (!row.disabled.empty()) {
    GTEST_SKIP() << row.disabled;
  }
  const Prepared setup = row.setup(*this);
  ProgramRun run;
  if (row.custom_run) {
    run = row.custom_run(*this);
  } else {
    std::future<void> beside;
    if (setup.during) {
      // The launch policy matters: a deferred task would start only at get(), after the run, and
      // tandrel would wait forever for a reader of its pipe.
      beside = std::async(std::launch::async, setup.during);
    }
    run = run_tandrel(setup.command + " " + setup.arguments, folder());
    fs::remove(at("stdout.txt"));
    fs::remove(at("stderr.txt"));
    if (beside.valid()) {
      // Waits until the reader has stored what it received, since the row's check reads that file,
      // and passes on an exception thrown in the callback.
      beside.get();
    }
  }
  EXPECT_EQ(run.status, row.status) << run.err;
  for (const std::string& error : row.errors) {
    EXPECT_NE(run.err.find(error), std::string::npos)
        << "wanted: " << error << "\ngot: " << run.err;
  }
  for (const std::string& line : row.report_lines) {
    // The added newline ties the text to the end of a line, so "Found audio for 1 clips" cannot
    // match a longer line.
    EXPECT_NE(run.out.find(line + "\n"), std::string::npos)
        << "wanted: " << line << "\ngot: " << run.out.substr(0, 1000);
  }
  // A run that failed must not have reported a result as well.
  if (row.status != 0) {
    EXPECT_EQ(run.out.find("Found audio"), std::string::npos) << run.out.substr(0, 400);
  }
  if (row.check) {
    row.check(*this, run);
  }
  EXPECT_FALSE(leaves_temporary_files(folder())) << ::testing::PrintToString(entries(folder()));
}

std::string row_name(const ::testing::TestParamInfo<Row>& info) {
  std::string name;
  for (const char c : info.param.name) {
    // Test names may hold letters, digits and underscores. Different row names must stay different
    // after this: "a-b" and "a b" would both become a_b. The cast is needed because isalnum is
    // undefined for negative values.
    name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(rows()), row_name);

}  // namespace
}  // namespace pairloom::testing
