/*
 * Checks the last step of a save: the text is put into its saved form and written to disk.
 * text_for_saving does this on a whole string, and its results are pinned by a table.
 * write_for_saving does the same on text that arrives in pieces, so its tests take text_for_saving
 * as the measure. The save_text_file tests work in a folder of their own and look at content,
 * permissions, links and what is left after a failure.
 */
#include "engine/document/save.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/document/document.h"

namespace pairloom::document {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// text_for_saving(text) as write_for_saving hands it on, the text produced
// in pieces of `piece` bytes.
std::string streamed_for_saving(const std::string& text, std::size_t piece) {
  std::string written;
  const bool done = write_for_saving(
      [&text, piece](const TextSink& sink) {
        // The piece size must be above zero or the loop would not move on. The last piece may be
        // shorter: ten bytes in pieces of four go out as 4, 4 and 2. An empty text never reaches
        // the sink, yet its final line feed must still be written.
        for (std::size_t at = 0; at < text.size(); at += piece) {
          // A refusal is passed on as false, so the writer learns that the text was not produced
          // to its end.
          if (!sink(std::string_view(text).substr(at, piece))) {
            return false;
          }
        }
        return true;
      },
      [&written](std::string_view bytes) {
        written.append(bytes);
        return true;
      });
  EXPECT_TRUE(done);
  return written;
}

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("pairloom_save_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static void write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Hidden names are listed too, so a forgotten temporary file would show. Sorted, because the
  // directory gives no fixed order.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path folder_;
};

TEST(TextForSavingTest, DoctypeWithoutExternalDtdAndFinalLineFeed) {
  // In the third case a "]>" stands inside a quoted entity value and a "]" inside a comment.
  // Neither ends the subset, so the cut runs to the real "]>" and leaves no remains before the
  // root. A line feed is added only when the last byte is not one: "" becomes "\n", while a text
  // ending in two keeps both.
  const std::vector<std::pair<std::string, std::string>> cases = {
      // A declaration naming an external DTD loses it, and its internal subset.
      {"<!DOCTYPE xmeml SYSTEM \"x.dtd\">\n<xmeml>xmeml SYSTEM</xmeml>\n",
       "<!DOCTYPE xmeml>\n<xmeml>xmeml SYSTEM</xmeml>\n"},
      {"<?xml version=\"1.0\"?>\n<!-- a -->\n<!DOCTYPE xmeml PUBLIC \"-//x\" 'x.dtd'>\n<xmeml/>",
       "<?xml version=\"1.0\"?>\n<!-- a -->\n<!DOCTYPE xmeml>\n<xmeml/>\n"},
      {"<!DOCTYPE xmeml SYSTEM \"x.dtd\" [\n<!ENTITY a \"]>\">\n<!-- ] "
       "-->\n]>\n<xmeml>&a;</xmeml>\n",
       "<!DOCTYPE xmeml>\n<xmeml>&a;</xmeml>\n"},
      // Everything else stays: no external DTD, another root, outside the
      // prolog, a declaration that does not end, no declaration at all.
      {"<!DOCTYPE xmeml>\n<xmeml/>\n", "<!DOCTYPE xmeml>\n<xmeml/>\n"},
      {"<!DOCTYPE xmeml [<!ENTITY a \"b\">]>\n<xmeml/>\n",
       "<!DOCTYPE xmeml [<!ENTITY a \"b\">]>\n<xmeml/>\n"},
      {"<!DOCTYPE xmemlx SYSTEM \"x.dtd\">\n<xmemlx/>\n",
       "<!DOCTYPE xmemlx SYSTEM \"x.dtd\">\n<xmemlx/>\n"},
      {"<xmeml><lognote>about xmeml SYSTEM ids</lognote><!DOCTYPE xmeml SYSTEM \"x\"></xmeml>",
       "<xmeml><lognote>about xmeml SYSTEM ids</lognote><!DOCTYPE xmeml SYSTEM \"x\"></xmeml>\n"},
      {"<!DOCTYPE xmeml SYSTEM \"x.dtd", "<!DOCTYPE xmeml SYSTEM \"x.dtd\n"},
      {"<xmeml/>", "<xmeml/>\n"},
      {"<xmeml/>\n", "<xmeml/>\n"},
      {"<xmeml/>\n\n", "<xmeml/>\n\n"},
      {"", "\n"},
      {"caf\xE9 \xC3\xA9\r", "caf\xE9 \xC3\xA9\r\n"},  // bytes are not converted
  };
  for (const auto& [text, saved] : cases) {
    EXPECT_EQ(text_for_saving(text), saved) << text;
    // One byte at a time splits every keyword, quote and bracket of the declaration across calls.
    EXPECT_EQ(streamed_for_saving(text, 1), saved) << text;
  }
}

// Written as it is produced, in pieces of every size, the saved text is the
// one text_for_saving makes of the whole, also when the prolog reaches past
// the head the writer holds back (64 KiB) or the doctype straddles it.
TEST(TextForSavingTest, WrittenPieceByPieceAsWhole) {
  const std::string body = "<xmeml>" + std::string(200'000, 'x') + "</xmeml>";
  const std::string padding(70'000, ' ');
  // After 65,530 spaces only six bytes, "<!DOCT", fall within the first 65,536, so the declaration
  // straddles the limit. The text with the lone "<!--" has a comment that never ends, and so a
  // prolog that never ends either.
  const std::vector<std::string> texts = {
      "<!DOCTYPE xmeml SYSTEM \"x.dtd\">\n" + body,
      "<?xml version=\"1.0\"?>\n<!--" + padding + "-->\n<!DOCTYPE xmeml SYSTEM \"x.dtd\">\n" + body,
      "<!DOCTYPE xmeml SYSTEM \"x.dtd\" [<!--" + padding + "-->]>\n" + body + "\n",
      std::string(65'530, ' ') + "<!DOCTYPE xmeml PUBLIC \"-//x\" \"x.dtd\">" + body,
      "<!DOCTYPE xmeml [<!--" + padding + "-->]>\n" + body,
      "<!--" + padding,
      body,
  };
  for (const std::string& text : texts) {
    const std::string saved = text_for_saving(text);
    // 4096 goes into 65,536 exactly 16 times, so the limit falls between two pieces; with 1000 it
    // falls inside one. The full size hands over everything in a single call.
    for (const std::size_t piece : {std::size_t{1000}, std::size_t{4096}, text.size()}) {
      EXPECT_EQ(streamed_for_saving(text, piece), saved) << text.substr(0, 40) << " " << piece;
    }
  }
}

TEST(TextForSavingTest, DocumentWrittenAsItsSerialisedText) {
  ParsedDocument parsed = Document::parse(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml SYSTEM \"x.dtd\">\n"
      "<xmeml version=\"5\"><bin><name>caf\xC3\xA9 &amp; co</name></bin></xmeml>");
  std::string written;
  ASSERT_TRUE(write_for_saving(parsed.document, [&written](std::string_view piece) {
    written.append(piece);
    return true;
  }));
  EXPECT_EQ(written, text_for_saving(parsed.document.serialize()));
  // The comparison above would also hold if both ways left the DTD in place, so the shortened
  // declaration is checked by itself.
  EXPECT_THAT(written, HasSubstr("<!DOCTYPE xmeml>\n<xmeml"));
  // A sink that refuses stops the writing.
  EXPECT_FALSE(write_for_saving(parsed.document, [](std::string_view) { return false; }));
}

TEST_F(SaveTest, ReplacesALongerFileAndKeepsItsPermissions) {
  const std::filesystem::path target = folder_ / "out.xml";
  // The old file is far longer than the nine new bytes, so a tail left behind by writing over it
  // would show.
  write(target, std::string(10000, 'x'));
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  EXPECT_EQ(save_text_file(target, "<xmeml/>"), std::nullopt);
  EXPECT_EQ(read(target), "<xmeml/>\n");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640U);
  EXPECT_THAT(entries(), ElementsAre("out.xml"));  // no temporary file left

  const std::filesystem::path fresh = folder_ / "new.xml";
  // A text that already ends in a line feed gets no second one.
  EXPECT_EQ(save_text_file(fresh, "a\n"), std::nullopt);
  EXPECT_EQ(read(fresh), "a\n");
}

TEST_F(SaveTest, WritesThroughASymlink) {
  const std::filesystem::path real = folder_ / "real.xml";
  const std::filesystem::path link = folder_ / "link.xml";
  write(real, "old old old");
  // The link holds a relative name, which is resolved from the folder of the link and not from the
  // working directory.
  std::filesystem::create_symlink("real.xml", link);
  EXPECT_EQ(save_text_file(link, "new"), std::nullopt);
  // A rename onto the link's own path would have replaced the link by a file and left real.xml
  // old.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read(real), "new\n");

  // A link to a file that does not exist yet creates that file.
  const std::filesystem::path dangling = folder_ / "dangling.xml";
  std::filesystem::create_symlink(folder_ / "created.xml", dangling);
  EXPECT_EQ(save_text_file(dangling, "made"), std::nullopt);
  EXPECT_EQ(read(folder_ / "created.xml"), "made\n");
}

TEST_F(SaveTest, FailureNamesPathAndReasonAndLeavesNothingBehind) {
  const std::filesystem::path not_a_folder = folder_ / "plain";
  write(not_a_folder, "I am a file");
  struct Case {
    std::filesystem::path target;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {not_a_folder / "out.xml", "Not a directory"},
      {folder_ / "missing" / "out.xml", "No such file or directory"},
      {folder_, "Is a directory"},  // the rename cannot replace a folder
  };
  for (const Case& c : cases) {
    std::optional<Error> error = save_text_file(c.target, "<xmeml/>");
    ASSERT_TRUE(error.has_value()) << c.target;
    EXPECT_EQ(error->kind, ErrorKind::unwritable_output);
    EXPECT_THAT(error->message, HasSubstr(c.target.string()));
    EXPECT_THAT(error->message, HasSubstr(c.reason));
  }
  EXPECT_EQ(read(not_a_folder), "I am a file");
  // Only the file made by the test remains, so no failed save left a temporary file in the folder.
  EXPECT_THAT(entries(), ElementsAre("plain"));
}

TEST_F(SaveTest, FailedWriteKeepsTheOldFile) {
  // A file size limit makes the write itself fail, also for root.
  const std::filesystem::path target = folder_ / "out.xml";
  write(target, "old content");
  // By default this signal ends the process when a file grows past the limit. Ignored, it lets the
  // write fail with an error that can be reported.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous_limit), 0);
  rlimit small = previous_limit;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again without special rights.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // 100,000 bytes against a limit of 4096: the write cannot complete, though its start may fit.
  std::optional<Error> error = save_text_file(target, std::string(100000, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &previous_limit);
  // Limit and signal handling apply to the whole process, so both are restored before the checks
  // and the tests that follow.
  std::signal(SIGXFSZ, previous_handler);

  ASSERT_TRUE(error.has_value());
  EXPECT_THAT(error->message, HasSubstr(target.string()));
  EXPECT_THAT(error->message, HasSubstr("File too large"));
  // The old file is still whole, so the bytes that did fit never went into it.
  EXPECT_EQ(read(target), "old content");
  EXPECT_THAT(entries(), ElementsAre("out.xml"));
}

}  // namespace
}  // namespace pairloom::document
