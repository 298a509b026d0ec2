/*
 * Checks how a project file becomes a document: the cleaning of bytes that cannot be read, the
 * load from disk with its repair, and the engine call on top. The fixture tests write their bytes
 * to a folder of their own, load them through load_document_file and look at the tree, the root
 * name, the parse count and the repair callback. The table tests call clean_line,
 * is_valid_utf8_piece and written_by_premiere directly, without a file. A repair shows in two
 * ways, a callback and a parse count above one, so tests compare them with the text that survived.
 */
#include "engine/document/load.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/host/sync_engine.h"
#include "engine/trace/trace.h"
#include "tests/support/recording_host.h"

namespace pairloom::document {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// A folder of its own for each test, removed afterwards.
class LoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests apart, both within one run and between test
    // programs running at the same time.
    folder_ = std::filesystem::temp_directory_path() /
              ("pairloom_load_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
  // closed before its path is returned. Binary mode keeps carriage returns and stray bytes as
  // given.
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Loads the bytes by way of a real file and moves the document out of the result. The flag is
  // set only from inside the callback, so it stays false when no repair was announced. The check
  // is an EXPECT because ASSERT cannot be used in a function that returns a value.
  LoadedDocument load(const std::string& bytes, bool* repaired = nullptr) {
    LoadResult result = load_document_file(write("input.xml", bytes), [repaired] {
      if (repaired != nullptr) {
        *repaired = true;
      }
    });
    EXPECT_FALSE(result.error.has_value());
    return std::move(*result.loaded);
  }

  std::filesystem::path folder_;
};

TEST(CleanLineTest, DropsOnlyBytesThatCannotBelongToAValidSequence) {
  struct Case {
    std::string line;
    std::string cleaned;
  };
  // 0xE9 announces a sequence of three bytes. Skipping three bytes at "t\xE9st" would swallow "st"
  // as well, and at "Caf\xE9</name>" the "</" of the closing tag. The literal with the controls is
  // split because a hex escape takes in every hex digit that follows: "\x0Bb" would be one escape.
  const std::vector<Case> cases = {
      {"t\xE9st", "tst"},                // stray Latin-1 lead byte: the letters stay
      {"Caf\xE9</name>", "Caf</name>"},  // the closing tag survives
      {"Caf\xE9", "Caf"},                // at the end of the line
      {"x\xE2\x82", "x"},                // incomplete piece at the end
      {"a\x0B"
       "b\x7F"
       "c\x01",
       "abc"},                 // controls XML forbids
      {"\t<a>\r", "\t<a>\r"},  // tab and carriage return stay
      {"Caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xAC", "Caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xAC"},
      {"\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80", ""},  // overlong, surrogate, above U+10FFFF
      {"\xF8\x88\x80\x80\x80z", "z"},                // five-byte form
      {"\x80\xBFok", "ok"},                          // lone continuation bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clean_line(c.line), c.cleaned) << c.line;
    // Cleaning must not put leftover bytes together into something a second pass would drop again.
    EXPECT_EQ(clean_line(c.cleaned), c.cleaned) << "idempotent: " << c.line;
  }
}

TEST(CleanLineTest, ValidityTestFollowsTheUnitTable) {
  // Many cases sit on both sides of a limit. E0 A0 80 is U+0800, the smallest character that needs
  // three bytes, and E0 9F BF just below it is overlong. F4 8F BF BF is U+10FFFF, the last code
  // point, and F4 90 80 80 is one past it. An empty piece counts as valid.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"\x09\x0A\x0D \x7E", true},
      {"\x7F", false},
      {"\x0B", false},
      {"\xC2\x80", true},
      {"\xC1\xBF", false},
      {"\xE0\xA0\x80", true},
      {"\xE0\x9F\xBF", false},
      {"\xED\x9F\xBF", true},
      {"\xED\xA0\x80", false},
      {"\xEF\xBF\xBF", true},
      {"\xF0\x90\x80\x80", true},
      {"\xF0\x8F\xBF\xBF", false},
      {"\xF4\x8F\xBF\xBF", true},
      {"\xF4\x90\x80\x80", false},
      {"\xF5\x80\x80\x80", false},
      {"\xC3", false},
  };
  for (const auto& [bytes, valid] : cases) {
    // PrintToString escapes the bytes, so that a failure message stays readable.
    EXPECT_EQ(is_valid_utf8_piece(bytes), valid) << ::testing::PrintToString(bytes);
  }
}

TEST_F(LoadTest, CleanFileIsParsedOnce) {
  std::vector<std::string> trace;
  // Each line is copied into a string, so the list does not depend on how long the viewed text
  // lives.
  trace::ScopedSink sink([&trace](std::string_view line) { trace.emplace_back(line); });
  bool repaired = false;
  LoadedDocument loaded =
      load("<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml>\n<xmeml><clip/></xmeml>\n", &repaired);
  EXPECT_EQ(loaded.parse_count, 1);
  EXPECT_FALSE(repaired);
  EXPECT_EQ(loaded.root_name, "xmeml");
  EXPECT_THAT(trace, ElementsAre("no errors parsing file!"));
}

TEST_F(LoadTest, VerticalTabIsDroppedFromItsLine) {
  bool repaired = false;
  LoadedDocument loaded =
      load("<xmeml>\n<clip id=\"c\">\n<name>Take\x0B One</name>\n<in>12</in>\n</clip>\n</xmeml>\n",
           &repaired);
  EXPECT_TRUE(repaired);
  // The first parse fails on the control character and the second reads the cleaned text. The
  // later lines must come through unchanged, which the "in" value shows.
  EXPECT_EQ(loaded.parse_count, 2);
  EXPECT_EQ(loaded.document.select_first("name")->text_content(), "Take One");
  EXPECT_EQ(loaded.document.select_first("in")->text_content(), "12");
}

TEST_F(LoadTest, StrayLatinBytesLoseOnlyThemselves) {
  // 0xE9 in the middle of a word, at the end of a line and just before a
  // closing tag; the elements after them must stay where they were.
  LoadedDocument loaded = load(
      "<xmeml>\n<clip id=\"1\"><name>t\xE9st</name><in>1</in></clip>\n"
      "<clip id=\"2\"><name>Caf\xE9</name><in>2</in></clip>\n"
      "<clip id=\"3\"><name>Ol\xE9\n</name><in>3</in></clip>\n</xmeml>\n");
  NodeList names = loaded.document.select_all("clip/name");
  ASSERT_EQ(names.size(), 3U);
  EXPECT_EQ(names[0].text_content(), "tst");
  EXPECT_EQ(names[1].text_content(), "Caf");
  EXPECT_EQ(names[2].text_content(), "Ol\n");
  NodeList ins = loaded.document.select_all("clip/in");
  ASSERT_EQ(ins.size(), 3U);
  // The text of a list is the text of its nodes joined in order, so one comparison covers all
  // three values and their order.
  EXPECT_EQ(ins.text_content(), "123");
  // Four line feeds lie between the tags: one before each clip and one after the last. The line
  // feed inside the third name belongs to that name and is not counted here.
  EXPECT_EQ(loaded.document.root()->children().size(), 7U);  // three clips and the line feeds
}

TEST_F(LoadTest, RepairKeepsTheLineFeedsOfMultiLineText) {
  LoadedDocument loaded = load(
      "<xmeml>\n<clip><name>bad\x0B</name>\n<lognote>first line\r\nsecond line\nthird</lognote>"
      "\n</clip>\n</xmeml>\n");
  EXPECT_GE(loaded.parse_count, 2);
  // The carriage return goes because XML reads "\r\n" as one line feed. Both line breaks must
  // outlast a repair that works on lines.
  EXPECT_EQ(loaded.document.select_first("lognote")->text_content(),
            "first line\nsecond line\nthird");
  EXPECT_EQ(loaded.document.select_first("name")->text_content(), "bad");
}

TEST_F(LoadTest, RootNameIsTheRootElement) {
  EXPECT_EQ(load("<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml>\n<xmeml/>").root_name, "xmeml");
  // The root element decides, not a comment in front of it.
  EXPECT_EQ(load("<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<xmeml/>").root_name, "xmeml");
  EXPECT_EQ(load("<?xml version=\"1.0\"?>\n<?tool here?>\n<xmeml/>").root_name, "xmeml");
  // A root other than xmeml is reported as it is, not refused.
  EXPECT_EQ(load("<project><clip/></project>").root_name, "project");
}

TEST(PremiereTest, FirstClipDecides) {
  // The first clip in document order decides, at whatever depth it stands. The attribute counts by
  // being there, even when empty. In the second case the first clip lacks it, so the later clip
  // changes nothing, and in the last case it stands on a bin, which does not count.
  const std::vector<std::pair<std::string, bool>> cases = {
      {R"(<xmeml><bin><children><clip id="a" frameBlend=""/><clip id="b"/></children></bin></xmeml>)",
       true},
      {R"(<xmeml><sequence><clip id="a"/></sequence><clip id="b" frameBlend="FALSE"/></xmeml>)",
       false},
      {R"(<xmeml><sequence><media><clip frameBlend="TRUE"/></media></sequence><clip/></xmeml>)",
       true},
      {R"(<xmeml><bin frameBlend=""/></xmeml>)", false},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(written_by_premiere(Document::parse(text).document), expected) << text;
  }
}

TEST_F(LoadTest, UnreadableFileIsAnErrorNamingPathAndReason) {
  const std::filesystem::path missing = folder_ / "missing.xml";
  LoadResult result = load_document_file(missing);
  ASSERT_TRUE(result.error.has_value());
  EXPECT_FALSE(result.loaded.has_value());
  EXPECT_EQ(result.error->kind, ErrorKind::unreadable_input);
  EXPECT_THAT(result.error->message, HasSubstr(missing.string()));
  EXPECT_THAT(result.error->message, HasSubstr("No such file or directory"));
  // A folder has a path that resolves but no bytes to read. It must give an error, not an empty
  // document.
  LoadResult folder = load_document_file(folder_);
  ASSERT_TRUE(folder.error.has_value());
  EXPECT_THAT(folder.error->message, HasSubstr("Is a directory"));
}

TEST_F(LoadTest, ExternalEntityIsNotRead) {
  // The entity names a file that exists and can be read, so missing text means it was not fetched,
  // not that it was not found.
  const std::filesystem::path secret = write("secret.txt", "TOP-SECRET-CONTENT");
  LoadedDocument loaded =
      load("<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n<!ENTITY s SYSTEM \"file://" +
           secret.string() + "\">\n]>\n<xmeml><clip><name>&s;</name></clip></xmeml>\n");
  EXPECT_EQ(loaded.root_name, "xmeml");
  EXPECT_THAT(loaded.document.node().text_content(), Not(HasSubstr("TOP-SECRET")));
  EXPECT_THAT(loaded.document.serialize(), Not(HasSubstr("TOP-SECRET")));
}

TEST_F(LoadTest, EntityBombLoadsQuickly) {
  std::string text = "<!DOCTYPE xmeml [\n<!ENTITY a0 \"aaaaaaaaaaaaaaaa\">\n";
  // Each level repeats the one below ten times. From 16 letters at a0, a12 would expand to 16 *
  // 10^12 bytes, far more than memory holds.
  for (int level = 1; level <= 12; ++level) {
    text += "<!ENTITY a" + std::to_string(level) + " \"";
    for (int i = 0; i < 10; ++i) {
      text += "&a" + std::to_string(level - 1) + ";";
    }
    text += "\">\n";
  }
  text += "]>\n<xmeml><clip><name>&a12;</name></clip></xmeml>\n";
  const auto start = std::chrono::steady_clock::now();
  LoadedDocument loaded = load(text);
  // Taking the text belongs to the timed stretch, since the expansion could also happen here and
  // not in the parse.
  const std::size_t size = loaded.document.node().text_content().size();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_LT(size, 64U * 1024U * 1024U);
}

TEST(CorpusTest, RealProjectLoadsAsXmeml) {
  LoadResult result = load_document_file(std::filesystem::path(TANDREL_TEST_DATA_DIR) / "corpus" /
                                         "fcp_v4_markp_df2997_small.xml");
  ASSERT_TRUE(result.loaded.has_value());
  EXPECT_EQ(result.loaded->root_name, "xmeml");
  EXPECT_EQ(result.loaded->parse_count, 1);
  EXPECT_FALSE(result.loaded->document.select_all("clipitem").empty());
}

// The engine operation: from_ppro, the progress message of a repair.
TEST_F(LoadTest, ParseXmlFileSetsFromPproAndShowsTheRepair) {
  testing::RecordingHost host;
  testing::RecordingProgress progress;
  SyncEngine engine;
  engine.host = &host;
  engine.progress_observer = &progress;
  // Set to true beforehand, so that the first load has to reset it: its clip has no frameBlend.
  engine.from_ppro = true;
  LoadResult clean = engine.parse_xml_file(write("clean.xml", "<xmeml><clip/></xmeml>").string());
  ASSERT_TRUE(clean.loaded.has_value());
  EXPECT_FALSE(engine.from_ppro);
  EXPECT_TRUE(host.lines.empty());

  LoadResult repaired = engine.parse_xml_file(
      write("bad.xml", "<xmeml>\n<clip frameBlend=\"\"><name>a\x0B</name></clip>\n</xmeml>")
          .string());
  ASSERT_TRUE(repaired.loaded.has_value());
  EXPECT_TRUE(engine.from_ppro);
  // The repair message reaches the host as a message and a display call, while the observer gets
  // the message alone.
  EXPECT_THAT(host.lines, ElementsAre("progress_message Fixing bad characters in the XML file...\n",
                                      "progress_display"));
  EXPECT_THAT(progress.lines, ElementsAre("message Fixing bad characters in the XML file...\n"));

  host.lines.clear();
  // Without the GUI the repair tells the host nothing, but from_ppro is still worked out: this
  // file has no clip, so the flag falls from true to false.
  engine.gui_enabled = false;
  (void)engine.parse_xml_file(write("bad2.xml", "<xmeml>\x01</xmeml>").string());
  EXPECT_TRUE(host.lines.empty());
  EXPECT_FALSE(engine.from_ppro);
}

}  // namespace
}  // namespace pairloom::document

namespace pairloom::document {
namespace {

TEST_F(LoadTest, TextCutShortSaysWhereItEnds) {
  struct Case {
    std::string text;
    // Counted from one; empty when the text was not cut short.
    std::optional<int> ends_early_line;
    bool well_formed = false;  // as the tree says, after a repair
  };
  const std::string head = "<?xml version=\"1.0\"?>\n<xmeml>\n<bin>\n<name>x</name>\n</bin>\n";
  const std::vector<Case> cases = {
      {head + "</xmeml>\n", std::nullopt, true},
      {head + "</xmeml>", std::nullopt, true},
      {head, 5},                           // after a whole element: the last line that holds text
      {head + "<clip id=\"a", 6},          // inside a start tag
      {head + "<bin><name>x</na", 6},      // inside an inner end tag
      {head + "</xme", 6},                 // inside the root's end tag
      {head + "<!-- a comment", 6},        // inside a comment
      {head + "<clip>\n\n<name>a\tb", 8},  // inside text, with a line's repair
      {head + "<b>\xE9t\x0B</b>\n</xmeml>\n", std::nullopt, true},  // repaired, not cut
      {"<xmeml><a></b></xmeml>\n", std::nullopt},                   // malformed, not cut
  };
  for (const Case& c : cases) {
    const LoadResult result = load_document_file(write("input.xml", c.text));
    // A text cut short still gives a document, with the line reported beside it rather than as an
    // error. The last case shows that the two answers are independent: not well formed, yet not
    // cut.
    ASSERT_TRUE(result.loaded.has_value()) << c.text;
    EXPECT_EQ(result.ends_early_line, c.ends_early_line) << c.text;
    EXPECT_EQ(is_well_formed(result.loaded->document), c.well_formed) << c.text;
  }
}

}  // namespace
}  // namespace pairloom::document
