#include "engine/timecode/timecode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/trace/trace.h"

namespace pairloom::timecode {
namespace {

constexpr DisplayFormat DF = DisplayFormat::drop_frame;
constexpr DisplayFormat NDF = DisplayFormat::non_drop_frame;
constexpr DisplayFormat OTHER = DisplayFormat::unrecognised;

TEST(DisplayFormat, OnlyTheExactTextsAreRecognised) {
  EXPECT_EQ(display_format_from_text("DF"), DF);
  EXPECT_EQ(display_format_from_text("NDF"), NDF);
  EXPECT_EQ(display_format_from_text("df"), OTHER);
  EXPECT_EQ(display_format_from_text(" DF"), OTHER);
  EXPECT_EQ(display_format_from_text(""), OTHER);
}

struct ToTimecodeCase {
  std::int64_t frames;
  double timebase;
  DisplayFormat format;
  const char* expected;
};

TEST(ToTimecode, TableOfCases) {
  const ToTimecodeCase cases[] = {
      // The worked values.
      {1800, 30, NDF, "00:01:00:00"},
      {1800, 30, DF, "00:01:00;02"},
      {1799, 30, DF, "00:00:59;29"},
      {17982, 30, DF, "00:10:00;00"},
      {90000, 25, NDF, "01:00:00:00"},
      {107892, 30, DF, "01:00:00;00"},
      // Zero, large hours written in full.
      {0, 30, NDF, "00:00:00:00"},
      {0, 30, DF, "00:00:00;00"},
      {100 * 3600 * 30, 30, NDF, "100:00:00:00"},
      // Rounded timebases.
      {1800, 29.97, DF, "00:01:00;02"},
      {24, 23.976, NDF, "00:00:01:00"},
      // At 25 DF one label is dropped per minute; at 60 DF four.
      {1500, 25, DF, "00:01:00;01"},
      {3600, 60, DF, "00:01:00;04"},
      {3599, 60, DF, "00:00:59;59"},
      // Below 15 nothing is dropped, but the frames separator stays ";".
      {600, 10, DF, "00:01:00;00"},
      // An unrecognised format splits without dropping and writes ";".
      {1800, 30, OTHER, "00:01:00;00"},
      // The last frame of a day at 30 DF.
      {24 * 107892 - 1, 30, DF, "23:59:59;29"},
      // Negative counts: "-" and the timecode of the absolute value.
      {-1800, 30, NDF, "-00:01:00:00"},
      {-1, 30, DF, "-00:00:00;01"},
  };
  for (const ToTimecodeCase& c : cases) {
    EXPECT_EQ(to_timecode(c.frames, c.timebase, c.format), c.expected)
        << c.frames << " at " << c.timebase;
  }
}

TEST(ToTimecode, FractionalCountsRoundTheFramesField) {
  EXPECT_EQ(to_timecode(29.6, 30, NDF), "00:00:00:30");
  EXPECT_EQ(to_timecode(29.4, 30, NDF), "00:00:00:29");
  EXPECT_EQ(to_timecode(1799.5, 30, DF), "00:00:59;30");
  EXPECT_EQ(to_timecode(1800.0, 30, DF), "00:01:00;02");
  EXPECT_EQ(to_timecode(-1.5, 30, NDF), "-00:00:00:02");
  EXPECT_EQ(to_timecode(std::numeric_limits<double>::quiet_NaN(), 30, NDF), "");
  EXPECT_EQ(to_timecode(1e300, 30, NDF), "");
}

TEST(ToTimecode, ExtremeCountsAndUnusableTimebases) {
  const std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  const std::int64_t highest = std::numeric_limits<std::int64_t>::max();
  // Hours are written in full; the most negative count has no positive twin.
  const std::string highest_hours = std::to_string(highest / 107892) + ":";
  EXPECT_EQ(to_timecode(highest, 30, DF).substr(0, highest_hours.size()), highest_hours);
  const std::string lowest_hours = "-" + std::to_string(9223372036854775808ULL / 108000) + ":";
  EXPECT_EQ(to_timecode(lowest, 30, NDF).substr(0, lowest_hours.size()), lowest_hours);
  for (double timebase : {0.0, 0.4, -30.0, 1e12, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(to_timecode(std::int64_t{1800}, timebase, DF), "") << timebase;
    EXPECT_EQ(to_frames("00:01:00;02", timebase, DF), std::nullopt) << timebase;
  }
}

struct ToFramesCase {
  const char* text;
  double timebase;
  DisplayFormat format;
  std::optional<std::int64_t> expected;
};

TEST(ToFrames, TableOfCases) {
  const ToFramesCase cases[] = {
      // The worked values.
      {"01:00:00;00", 30, DF, 107892},
      {"01:00:00:00", 25, NDF, 90000},
      {"00:01:00;02", 30, DF, 1800},
      {"00:10:00;00", 30, DF, 17982},
      // Every separator counts the same.
      {"10:00:00:00", 30, NDF, 1080000},
      {"10:00:00.00", 30, NDF, 1080000},
      {"10;00;00;00", 30, NDF, 1080000},
      {"10.00.00.00", 30, NDF, 1080000},
      // Two fields: seconds and frames, the first read as two-digit groups.
      {"12:34", 30, NDF, 12 * 30 + 34},
      {"5:10", 30, NDF, 5 * 30 + 10},
      {"123:04", 30, NDF, 1 * 1800 + 23 * 30 + 4},
      {"1234:10", 30, NDF, 12 * 1800 + 34 * 30 + 10},
      // Groups beyond four fields push the frames field out.
      {"123456789:10", 30, NDF, 1 * 108000 + 23 * 1800 + 45 * 30 + 67},
      // Three fields: minutes, seconds, frames.
      {"02:03:04", 30, NDF, 2 * 1800 + 3 * 30 + 4},
      // Fields past the fourth are ignored.
      {"01:02:03:04:05", 30, NDF, 108000 + 2 * 1800 + 3 * 30 + 4},
      // Non-numeric and empty fields count as 0; leading spaces are skipped.
      {"aa:bb:cc:dd", 30, NDF, 0},
      {"::", 30, NDF, 0},
      {" 01: 00:00:00", 30, NDF, 108000},
      {"01:00:00:05x", 30, NDF, 108005},
      // Rounded timebases.
      {"01:00:00;00", 29.97, DF, 107892},
      {"00:00:01:00", 23.976, NDF, 24},
      // 25 DF drops one label per minute; other formats drop nothing.
      {"00:01:00;01", 25, DF, 1500},
      {"00:01:00;02", 30, OTHER, 1802},
      {"00:01:00;04", 60, DF, 3600},
      // A dropped label counts as the frames before it.
      {"00:01:00;00", 30, DF, 1798},
      // No separator at all: not timecode.
      {"01000000", 30, NDF, std::nullopt},
      {"", 30, NDF, std::nullopt},
      // A field too large for a frame count.
      {"99999999999999999999:00:00:00", 30, NDF, std::nullopt},
      {"9000000000000000:00:00:00", 30, NDF, std::nullopt},
      {"99999999999999999999:00", 30, NDF, std::nullopt},
  };
  for (const ToFramesCase& c : cases) {
    EXPECT_EQ(to_frames(c.text, c.timebase, c.format), c.expected) << '"' << c.text << '"';
  }
}

TEST(ToFrames, WritesItsWorkToTheTrace) {
  std::vector<std::string> lines;
  trace::ScopedSink sink([&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_EQ(to_frames("01:00:00;00", 30, DF), 107892);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "timecode string 01:00:00;00 at timebase 30, format DF",
                       "frames before drop-frame correction: 108000",
                       "frames after drop-frame correction: 107892",
                       "frames: 107892",
                   }));
  lines.clear();
  EXPECT_EQ(to_frames("0100", 30, DF), std::nullopt);
  EXPECT_EQ(lines, std::vector<std::string>{"the string 0100 is not timecode"});
}

// Counting up frame by frame, each drop-frame label is the one after the
// previous label, except that ;00 and ;01 are skipped at the start of every
// minute not divisible by ten: no dropped label is written and no other is
// left out.
TEST(ToTimecode, DropFrameLabelsFollowEachOtherSkippingOnlyDroppedOnes) {
  struct Label {
    int hours, minutes, seconds, frames;
    bool operator==(const Label&) const = default;
  };
  const auto parse = [](const std::string& text) {
    return Label{std::stoi(text.substr(0, 2)), std::stoi(text.substr(3, 2)),
                 std::stoi(text.substr(6, 2)), std::stoi(text.substr(9, 2))};
  };
  const auto next = [](Label label) {
    if (++label.frames == 30) {
      label.frames = 0;
      if (++label.seconds == 60) {
        label.seconds = 0;
        if (++label.minutes == 60) {
          label.minutes = 0;
          ++label.hours;
        }
      }
    }
    if (label.seconds == 0 && label.frames == 0 && label.minutes % 10 != 0) {
      label.frames = 2;
    }
    return label;
  };
  Label previous = parse(to_timecode(std::int64_t{0}, 30, DF));
  ASSERT_EQ(previous, (Label{0, 0, 0, 0}));
  for (std::int64_t n = 1; n < 6 * 17982; ++n) {
    const std::string text = to_timecode(n, 30, DF);
    const Label label = parse(text);
    ASSERT_EQ(label, next(previous)) << "frame " << n << " is " << text;
    previous = label;
  }
}

// to_frames(to_timecode(n)) == n over the frame counts of a day. Every frame
// takes a few seconds in a normal build but minutes under the sanitizers, so
// there the property is checked at every minute boundary +-3 frames and over
// the first and last hour.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
constexpr bool every_frame = false;
#else
constexpr bool every_frame = true;
#endif

struct RoundTripRate {
  double timebase;
  DisplayFormat format;
};

class RoundTrip : public ::testing::TestWithParam<RoundTripRate> {};

TEST_P(RoundTrip, FrameCountsOfADay) {
  const RoundTripRate rate = GetParam();
  const std::int64_t r = static_cast<std::int64_t>(rate.timebase);
  const std::int64_t dropped = rate.format == DF ? r / 15 : 0;
  const std::int64_t ten_minutes = r * 600 - 9 * dropped;
  const std::int64_t hour = 6 * ten_minutes;
  const std::int64_t day = 24 * hour;
  auto check = [&](std::int64_t n) {
    const std::string text = to_timecode(n, rate.timebase, rate.format);
    const std::optional<std::int64_t> back = to_frames(text, rate.timebase, rate.format);
    ASSERT_EQ(back, n) << text;
  };
  if (every_frame) {
    for (std::int64_t n = 0; n < day; ++n) {
      ASSERT_NO_FATAL_FAILURE(check(n));
    }
  } else {
    for (std::int64_t n = 0; n < hour; ++n) {
      ASSERT_NO_FATAL_FAILURE(check(n));
      ASSERT_NO_FATAL_FAILURE(check(day - hour + n));
    }
    for (std::int64_t minute = 0; minute < 24 * 60; ++minute) {
      // The first frame of each minute: minutes after the first of a
      // ten-minute block are D frames shorter.
      const std::int64_t in_block = minute % 10;
      const std::int64_t start = minute / 10 * ten_minutes +
                                 (in_block == 0 ? 0 : r * 60 + (in_block - 1) * (r * 60 - dropped));
      for (std::int64_t n = start - 3; n <= start + 3; ++n) {
        if (n >= 0 && n < day) {
          ASSERT_NO_FATAL_FAILURE(check(n));
        }
      }
      const std::string label = to_timecode(start, rate.timebase, rate.format);
      ASSERT_EQ(label.substr(6, 2), "00") << label;
      ASSERT_EQ(std::stoll(label.substr(9)), in_block == 0 ? 0 : dropped) << label;
    }
  }
  EXPECT_EQ(to_timecode(day - 1, rate.timebase, rate.format).substr(0, 9),
            "23:59:59" + std::string(rate.format == NDF ? ":" : ";"));
  EXPECT_EQ(to_timecode(day, rate.timebase, rate.format).substr(0, 8), "24:00:00");
}

INSTANTIATE_TEST_SUITE_P(Rates, RoundTrip,
                         ::testing::Values(RoundTripRate{24, NDF}, RoundTripRate{25, NDF},
                                           RoundTripRate{30, DF}, RoundTripRate{30, NDF},
                                           RoundTripRate{60, DF}, RoundTripRate{24, DF},
                                           RoundTripRate{25, DF}),
                         [](const ::testing::TestParamInfo<RoundTripRate>& param_info) {
                           return std::to_string(static_cast<int>(param_info.param.timebase)) +
                                  (param_info.param.format == DF ? "DF" : "NDF");
                         });

}  // namespace
}  // namespace pairloom::timecode
