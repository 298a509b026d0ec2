// Output transactions: outputs renamed together only when all were written,
// old files whole after a failure or an abandoned transaction, no temporary
// file left, targets that are not regular files written in place and never
// replaced, permissions of replaced files kept, and the table of temporary
// files a signal handler empties.
#include "engine/document/output_transaction.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

namespace pairloom::document {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Gives each test a folder of its own, so that entries() shows exactly what the test and its
// transactions left there.
class OutputTransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("pairloom_transaction_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run with the same process id would add names to entries(), so it
    // goes first.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Returns the whole content, or an empty string when the file cannot be opened. On a FIFO it
  // waits for a writer and reads until the writer closes.
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  fs::path write(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return folder_ / name;
  }
  // Names in the folder, hidden ones included, so temporary files count. The directory is read in
  // no fixed order, hence the sort before the names are compared.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

TEST_F(OutputTransactionTest, OutputsAreRenamedTogetherAtCommit) {
  const fs::path project = write("out.xml", "old project");
  const fs::path log = write("log.ale", "old log");
  OutputTransaction transaction;
  const std::vector<std::string_view> pieces = {"<xmeml>", "</xmeml>", "\n"};
  ASSERT_EQ(transaction.stage(project, pieces), std::nullopt);
  ASSERT_EQ(transaction.stage(log, "new log"), std::nullopt);
  ASSERT_EQ(transaction.stage(folder_ / "report.txt", "report"), std::nullopt);
  // Staged: nothing changed yet, the new content waits in hidden files.
  EXPECT_EQ(read(project), "old project");
  EXPECT_EQ(read(log), "old log");
  EXPECT_FALSE(fs::exists(folder_ / "report.txt"));
  // Two old files and three temporary ones. The report has no file under its own name yet.
  EXPECT_EQ(entries().size(), 5U);

  ASSERT_EQ(transaction.commit(), std::nullopt);
  EXPECT_EQ(read(project), "<xmeml></xmeml>\n");
  EXPECT_EQ(read(log), "new log");
  EXPECT_EQ(read(folder_ / "report.txt"), "report");
  EXPECT_THAT(entries(), ElementsAre("log.ale", "out.xml", "report.txt"));
}

TEST_F(OutputTransactionTest, AFailureOrAnAbandonLeavesEveryOldFileWhole) {
  const fs::path project = write("out.xml", "old project");
  {
    OutputTransaction transaction;
    ASSERT_EQ(transaction.stage(project, "new project"), std::nullopt);
    // The temporary files stand beside their targets, so a missing folder already shows when
    // staging, before anything was renamed.
    const std::optional<Error> error =
        transaction.stage(folder_ / "missing" / "log.ale", "new log");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, ErrorKind::unwritable_output);
    EXPECT_EQ(error->message, "cannot write " + (folder_ / "missing" / "log.ale").string() +
                                  ": No such file or directory");
    // The caller gives up: the transaction ends without a commit.
  }
  // The block above has ended by now: the destructor has to remove the temporary file staged for
  // the project, though a later stage failed.
  EXPECT_EQ(read(project), "old project");
  EXPECT_THAT(entries(), ElementsAre("out.xml"));

  OutputTransaction abandoned;
  ASSERT_EQ(abandoned.stage(project, "new project"), std::nullopt);
  abandoned.abandon();
  EXPECT_EQ(abandoned.commit(), std::nullopt);  // nothing left to commit
  EXPECT_EQ(read(project), "old project");
  EXPECT_THAT(entries(), ElementsAre("out.xml"));
}

// A content writer's pieces become the file; a writer that gives up midway
// (a serialiser that failed) leaves the old file and no temporary behind.
TEST_F(OutputTransactionTest, AWrittenContentIsStagedAndAFailedWriterLeavesTheOldFile) {
  const fs::path project = write("out.xml", "old project");
  {
    OutputTransaction transaction;
    // The sink takes the first piece and then the writer itself returns false. The transaction
    // must not mistake the half written text for a whole one, and reports an input/output error.
    const std::optional<Error> error = transaction.stage(
        project,
        [](const OutputTransaction::ContentSink& sink) { return sink("half of ") && false; });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, "cannot write " + project.string() + ": Input/output error");
  }
  EXPECT_EQ(read(project), "old project");
  EXPECT_THAT(entries(), ElementsAre("out.xml"));

  OutputTransaction transaction;
  ASSERT_EQ(transaction.stage(project,
                              [](const OutputTransaction::ContentSink& sink) {
                                // An empty piece must be accepted as well: a false from the sink
                                // would end the chain of && and make the stage fail.
                                return sink("new ") && sink("") && sink("project");
                              }),
            std::nullopt);
  ASSERT_EQ(transaction.commit(), std::nullopt);
  EXPECT_EQ(read(project), "new project");
}

TEST_F(OutputTransactionTest, ReplacedFilesKeepTheirPermissionsNewOnesFollowTheUmask) {
  const fs::path kept = write("kept.txt", "old");
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  // The mask belongs to the whole process, so the old one is kept and put back after the commit.
  const mode_t previous_mask = ::umask(027);
  OutputTransaction transaction;
  ASSERT_EQ(transaction.stage(kept, "new"), std::nullopt);
  ASSERT_EQ(transaction.stage(folder_ / "fresh.txt", "new"), std::nullopt);
  ASSERT_EQ(transaction.commit(), std::nullopt);
  ::umask(previous_mask);
  struct stat info {};
  ASSERT_EQ(::stat(kept.c_str(), &info), 0);
  // The mask 07777 cuts the file type out of st_mode and leaves the permission bits with setuid,
  // setgid and sticky.
  EXPECT_EQ(info.st_mode & 07777, 0640U);
  ASSERT_EQ(::stat((folder_ / "fresh.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640U);  // 0666 less 027
}

TEST_F(OutputTransactionTest, AFifoIsWrittenInPlaceAfterTheRenamesAndStaysAFifo) {
  const fs::path fifo = folder_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path project = write("out.xml", "old");
  // The reader sees the renamed file already there when the FIFO is written.
  std::future<std::string> reader = std::async(std::launch::async, [&] {
    // Opening a FIFO for reading waits until someone opens it for writing, so this runs on a
    // thread of its own. The project is read only after the pipe has ended, and gives "new" only
    // if the rename came by then.
    std::string received = read(fifo);
    return received + "|" + read(project);
  });
  OutputTransaction transaction;
  // The FIFO is staged first but written last: the kind of target decides the order at commit, not
  // the order of staging.
  ASSERT_EQ(transaction.stage(fifo, std::vector<std::string_view>{"through ", "the pipe"}),
            std::nullopt);
  ASSERT_EQ(transaction.stage(project, "new"), std::nullopt);
  ASSERT_EQ(transaction.commit(), std::nullopt);
  EXPECT_EQ(reader.get(), "through the pipe|new");
  struct stat info {};
  // A rename onto this path would have left a regular file in place of the pipe.
  ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_THAT(entries(), ElementsAre("out.xml", "pipe"));
}

TEST_F(OutputTransactionTest, ADeviceAndADescriptorAreWrittenInPlace) {
  OutputTransaction transaction;
  ASSERT_EQ(transaction.stage("/dev/null", "nothing"), std::nullopt);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  // Two bytes fit into the buffer of the pipe, so the commit can write them before the same thread
  // reads. The descriptor is closed by the test, not handed over.
  ASSERT_EQ(transaction.stage_descriptor(pipe_ends[1], "standard output",
                                         std::vector<std::string_view>{"a", "b"}),
            std::nullopt);
  ASSERT_EQ(transaction.commit(), std::nullopt);
  ::close(pipe_ends[1]);
  // Filled with zeros, so the two bytes read are followed by a terminator and can be used as a
  // string.
  char received[8] = {};
  EXPECT_EQ(::read(pipe_ends[0], received, sizeof received), 2);
  EXPECT_EQ(std::string(received), "ab");
  ::close(pipe_ends[0]);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // A device that refuses the write: the error names it.
  if (fs::exists("/dev/full")) {
    // Staging succeeds because a target written in place gets its bytes only at commit, and so the
    // refusal appears there. Not every system has this device, hence the condition.
    OutputTransaction full;
    ASSERT_EQ(full.stage("/dev/full", "x"), std::nullopt);
    const std::optional<Error> error = full.commit();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, "cannot write /dev/full: No space left on device");
  }
}

TEST_F(OutputTransactionTest, CheckWritableFindsBadTargetsAndLeavesNothing) {
  const fs::path plain = write("plain", "a file");
  struct Case {
    fs::path path;
    std::optional<std::string> reason;  // none: writable
  };
  // The first three can be written: a name still free, an existing file and a device. The others
  // fail for a missing folder, for a plain file used as a folder, and for a target that is itself
  // a folder.
  const std::vector<Case> cases = {
      {folder_ / "new.xml", std::nullopt},
      {plain, std::nullopt},
      {"/dev/null", std::nullopt},
      {folder_ / "missing" / "out.xml", "No such file or directory"},
      {plain / "out.xml", "Not a directory"},
      {folder_, "Is a directory"},
  };
  for (const Case& c : cases) {
    const std::optional<Error> error = OutputTransaction::check_writable(c.path);
    if (!c.reason) {
      EXPECT_EQ(error, std::nullopt) << c.path;
      continue;
    }
    ASSERT_TRUE(error.has_value()) << c.path;
    EXPECT_THAT(error->message, HasSubstr(c.path.string()));
    EXPECT_THAT(error->message, HasSubstr(*c.reason));
  }
  // The check must not create new.xml or leave a trial file, nor may it empty the existing one.
  EXPECT_THAT(entries(), ElementsAre("plain"));
  EXPECT_EQ(read(plain), "a file");
}

TEST_F(OutputTransactionTest, TheTableHoldsExactlyTheTemporaryFilesThatExist) {
  TemporaryFileTable table;
  {
    // The transaction enters its temporary files in the table it is given, where code outside the
    // transaction can reach them.
    OutputTransaction transaction(&table);
    ASSERT_EQ(transaction.stage(folder_ / "a.xml", "a"), std::nullopt);
    ASSERT_EQ(transaction.stage(folder_ / "b.xml", "b"), std::nullopt);
    // Just the two temporary files; neither target exists before a commit.
    EXPECT_EQ(entries().size(), 2U);
    // What a signal handler does: every temporary file goes.
    table.unlink_all();
    // The transaction ends after this with its files already gone, and has to cope with that.
    EXPECT_TRUE(entries().empty());
  }
  {
    OutputTransaction transaction(&table);
    ASSERT_EQ(transaction.stage(folder_ / "c.xml", "c"), std::nullopt);
    ASSERT_EQ(transaction.commit(), std::nullopt);
  }
  // Committed files left the table: emptying it now removes nothing.
  table.unlink_all();
  EXPECT_THAT(entries(), ElementsAre("c.xml"));

  TemporaryFileTable small;
  // The table has a fixed number of slots and add returns false once they are used up, instead of
  // growing. The paths are only noted here; no such files are created.
  for (std::size_t i = 0; i < TemporaryFileTable::kSlots; ++i) {
    EXPECT_TRUE(small.add((folder_ / ("t" + std::to_string(i))).string()));
  }
  EXPECT_FALSE(small.add((folder_ / "one too many").string()));
  EXPECT_FALSE(small.add(std::string(TemporaryFileTable::kPathBytes, 'x')));
  // Removing a path frees its slot for a different one.
  small.remove((folder_ / "t0").string());
  EXPECT_TRUE(small.add((folder_ / "t0 again").string()));
}

}  // namespace
}  // namespace pairloom::document
