// Offsets by camera and day: the rules of --offset texts, the values they
// count at a sound rate, and which rule a picture clip takes.
#include "engine/catalogue/offset_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace pairloom::catalogue {
namespace {

// A plain number counts frames and is the same at both rates, while a timecode scales with the
// rate: one hour is 3600 * 25 = 90000 or 3600 * 30 = 108000 frames. In the drop-frame row, 18000
// labels lose two in nine of the ten minutes, 18000 - 18 = 17982; at 25 nothing is dropped and 600
// * 25 = 15000 remains. The last slash before the equals sign parts day from camera, so a day may
// itself hold slashes.
TEST(OffsetRules, TextsGiveRulesAndFramesAtTheSoundRate) {
  struct Case {
    const char* text;
    std::optional<std::string> day;
    std::optional<std::string> camera;
    std::int64_t frames_at_25;
    std::int64_t frames_at_30;
  };
  for (const Case& c : std::vector<Case>{
           {"-2", std::nullopt, std::nullopt, -2, -2},
           {"+7", std::nullopt, std::nullopt, 7, 7},
           {"-1:00:00:00", std::nullopt, std::nullopt, -90000, -108000},
           {"B=-01:00:00:00", std::nullopt, "B", -90000, -108000},
           {"B=750", std::nullopt, "B", 750, 750},
           {"Day 2/C=00:00:30:00", "Day 2", "C", 750, 900},
           // Drop-frame labels: ten minutes are 17982 frames at 29.97.
           {"A=00:10:00;00", std::nullopt, "A", 15000, 17982},
           {"Shoot/Day 1/Cam A=0:0:1:5", "Shoot/Day 1", "Cam A", 30, 35},
       }) {
    const auto parsed = parse_offset_rule(c.text);
    // The message reads the error alternative, which would throw for a valid rule, but it is
    // evaluated only when the assertion fails.
    ASSERT_TRUE(std::holds_alternative<OffsetRule>(parsed))
        << c.text << ": " << std::get<std::string>(parsed);
    const auto& rule = std::get<OffsetRule>(parsed);
    EXPECT_EQ(rule.day, c.day) << c.text;
    EXPECT_EQ(rule.camera, c.camera) << c.text;
    EXPECT_EQ(offset_frames(rule, 25), c.frames_at_25) << c.text;
    EXPECT_EQ(offset_frames(rule, 30), c.frames_at_30) << c.text;
    // The written text may differ from the one given; it has to parse back to an equal rule.
    EXPECT_EQ(parse_offset_rule(offset_rule_text(rule)), parsed) << c.text;
  }
}

// The timecode rows miss by one step each: three fields, five fields, or 60 minutes. An empty
// camera or day before a valid offset gets its own reason.
TEST(OffsetRules, TextsThatAreNoRuleSayWhy) {
  struct Case {
    const char* text;
    const char* why;
  };
  for (const Case& c : std::vector<Case>{
           {"", "is not an offset"},
           {"1.5", "is not an offset"},
           {"B=", "is not an offset"},
           {"B=1:00:00", "is not an offset"},
           {"B=00:60:00:00", "is not an offset"},
           {"B=1:00:00:00:00", "is not an offset"},
           {"B=--1", "is not an offset"},
           {"=5", "names no camera"},
           {"Day 2/=5", "names no camera"},
           {"/B=5", "names no day"},
       }) {
    const auto parsed = parse_offset_rule(c.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
    EXPECT_NE(std::get<std::string>(parsed).find(c.why), std::string::npos)
        << c.text << ": " << std::get<std::string>(parsed);
  }
}

ClipRecord picture(std::string name, std::optional<std::string> reel, std::string bin_path) {
  ClipRecord record;
  record.name = std::move(name);
  record.source_reelname = std::move(reel);
  record.bin_path = std::move(bin_path);
  return record;
}

TEST(OffsetRules, CamerasDaysAndTheMostSpecificRule) {
  // A reel name wins over the clip name, and an empty reel counts as none. The day is the folder
  // just above the last one, so a path of one part has no day.
  EXPECT_EQ(camera_of(picture("B012_C003.mov", std::nullopt, "")), "B");
  EXPECT_EQ(camera_of(picture("Cam A - 12.mov", "", "")), "Cam A");
  EXPECT_EQ(camera_of(picture("B012_C003.mov", "REEL7", "")), "REEL7");
  EXPECT_EQ(day_of(picture("x", std::nullopt, "Shoot/Day 2/Picture")), "Day 2");
  EXPECT_EQ(day_of(picture("x", std::nullopt, "Day 1/Picture")), "Day 1");
  EXPECT_EQ(day_of(picture("x", std::nullopt, "Picture")), "");

  std::vector<OffsetRule> rules;
  for (const char* text : {"3", "B=-01:00:00:00", "Day 2/C=00:00:30:00", "Day 2/B=1", "B=-5"}) {
    rules.push_back(std::get<OffsetRule>(parse_offset_rule(text)));
  }
  const PictureOffsets offsets(0, rules, 25);
  EXPECT_EQ(offsets.of(picture("A001.mov", std::nullopt, "Day 2/Picture")), 3);
  EXPECT_EQ(offsets.of(picture("B001.mov", std::nullopt, "Day 1/Picture")), -5);  // the last
  // The day-and-camera rule wins although B=-5 comes later in the list; position decides only
  // between equally specific rules.
  EXPECT_EQ(offsets.of(picture("B001.mov", std::nullopt, "Day 2/Picture")), 1);
  EXPECT_EQ(offsets.of(picture("C001.mov", std::nullopt, "Day 2/Picture")), 750);
  // The C rule is bound to Day 2, so on Day 1 the clip falls back to the general offset of 3.
  EXPECT_EQ(offsets.of(picture("C001.mov", std::nullopt, "Day 1/Picture")), 3);
  EXPECT_EQ(offsets.of(picture("C001.mov", "B", "Day 1/Picture")), -5);
}

}  // namespace
}  // namespace pairloom::catalogue
