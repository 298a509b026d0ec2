// FileRecord building from one `file` element, and the integer reading rule.
#include "engine/catalogue/file_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/catalogue/leading_integer.h"
#include "engine/document/document.h"

namespace pairloom::testing {
namespace {

using catalogue::FileRecord;

// Wraps the given children in a file element and builds its record. The parsed document goes into
// holder so that it stays with the caller, who may still read the record's xml element. Each call
// replaces the document held before.
std::optional<FileRecord> record_of(const std::string& inner, document::ParsedDocument& holder) {
  holder = document::Document::parse("<xmeml><file id=\"f 1\">" + inner + "</file></xmeml>");
  return catalogue::make_file_record(*holder.document.first_match("//file"));
}

std::string tc(const std::string& body) {
  return "<timecode>" + body + "</timecode>";
}

// Each row runs with the same name and duration, so only the timecode elements differ. A timecode
// without a source child counts as the source kind, and one with an unknown kind is ignored.
TEST(FileRecord, KindsAndMissingElements) {
  // Two name elements on purpose: their texts are joined, which gives "ab".
  const std::string head = "<name>a</name><name>b</name><duration>12</duration>";
  const std::string rate25 = "<rate><timebase>25</timebase></rate>";
  struct Case {
    const char* what;
    std::string inner;
    std::optional<std::int64_t> source_frame, source_timebase, aux1_frame, aux2_frame, sound_frame;
    std::string displayformat;
  };
  // A missing frame is treated differently by kind: a source timecode keeps its timebase and
  // display format, an aux timecode leaves nothing behind. A missing rate or a timebase of 0 drops
  // that one timecode, while the others of the file are still read.
  const std::vector<Case> cases = {
      {"no source child: source", head + tc(rate25 + "<frame>7</frame>"), 7, 25, {}, {}, {}, "NDF"},
      {"source without frame",
       head + tc(rate25 + "<displayformat>DF</displayformat>"),
       {},
       25,
       {},
       {},
       {},
       "DF"},
      {"each kind",
       head + tc(rate25 + "<frame>1</frame><source>aux1</source>") +
           tc(rate25 + "<frame>2</frame><source>aux2</source>") +
           tc(rate25 + "<frame>3</frame><source>sound</source>") +
           tc(rate25 + "<frame>4</frame><source>other</source>"),
       {},
       {},
       1,
       2,
       3,
       "NDF"},
      {"later timecode of a kind wins",
       head + tc(rate25 + "<frame>1</frame>") + tc(rate25 + "<frame>9</frame>"),
       9,
       25,
       {},
       {},
       {},
       "NDF"},
      {"no rate: that timecode only",
       head + tc("<frame>5</frame>") + tc(rate25 + "<frame>6</frame><source>aux1</source>"),
       {},
       {},
       6,
       {},
       {},
       "NDF"},
      {"timebase 0 cannot count",
       head + tc("<rate><timebase>0</timebase></rate><frame>5</frame>"),
       {},
       {},
       {},
       {},
       {},
       "NDF"},
      {"aux without frame", head + tc(rate25 + "<source>aux2</source>"), {}, {}, {}, {}, {}, "NDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only a placeholder; record_of replaces it before anything is read.
    document::ParsedDocument holder = document::Document::parse("<x/>");
    const auto record = record_of(c.inner, holder);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->id, "f 1");
    EXPECT_EQ(record->name, "ab");
    EXPECT_EQ(record->duration, 12);
    EXPECT_EQ(record->source_frame, c.source_frame);
    EXPECT_EQ(record->source_timebase, c.source_timebase);
    EXPECT_EQ(record->aux1_frame, c.aux1_frame);
    EXPECT_EQ(record->aux2_frame, c.aux2_frame);
    EXPECT_EQ(record->sound_frame, c.sound_frame);
    // For aux2, frame and timebase are set together or not at all, so neither is ever found alone.
    EXPECT_EQ(record->aux2_timebase.has_value(), c.aux2_frame.has_value());
    // The format is NDF unless a source timecode names another, even for a file that has no source
    // timecode.
    EXPECT_EQ(record->source_displayformat, c.displayformat);
  }
}

TEST(FileRecord, ReelAndReferences) {
  document::ParsedDocument holder = document::Document::parse("<x/>");
  const auto reel = record_of(
      "<name>n</name><duration>1</duration>" +
          tc("<rate><timebase>30</timebase></rate><frame>0</frame><reel><name>R1</name></reel>"),
      holder);
  ASSERT_TRUE(reel);
  // Taken from the reel inside the timecode, not from the file's own name, which is "n".
  EXPECT_EQ(reel->source_reelname, "R1");
  // Frame 0 is a real start frame and must not read as missing.
  EXPECT_EQ(reel->source_frame, 0);
  EXPECT_EQ(reel->xml->attribute("id"), "f 1");

  // A reference, or a file without duration or timecode, makes no record.
  EXPECT_FALSE(record_of("", holder));
  EXPECT_FALSE(record_of("<name>n</name><duration>1</duration>", holder));
  // This one has a timecode but no duration; the line above has a duration but no timecode.
  EXPECT_FALSE(record_of("<name>n</name>" + tc("<frame>1</frame>"), holder));
}

// Reading skips leading white space, takes an optional sign and stops at the first character that
// is not a digit, so "-12.8" gives -12. Text without leading digits gives 0. A number beyond 64
// bits is held at the nearest limit and does not wrap, while the two limits themselves are read
// exactly.
TEST(LeadingInteger, Table) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  const std::vector<std::pair<std::string, std::int64_t>> cases = {
      {"25", 25},
      {"  -1", -1},
      {"+7x", 7},
      {"12.8", 12},
      {"-12.8", -12},
      {"", 0},
      {"abc", 0},
      {".5", 0},
      {"-", 0},
      {"\n 42\n", 42},
      {"99999999999999999999", max},
      {"-9223372036854775808", min},
      {"-99999999999999999999", min},
      {"9223372036854775807", max},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(catalogue::leading_integer(text), value) << text;
  }
}

}  // namespace
}  // namespace pairloom::testing
