/*
 * Checks the conversion of a frame count from the sound's rate to the picture's, with exact and
 * rounded results, and the inputs that must give no value.
 */
#include "engine/timecode/rate_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace pairloom {
namespace {

TEST(RateConversion, ConversionDividesFirstAndRoundsHalvesAwayFromZero) {
  struct Conversion {
    std::int64_t frames, sound_rate, picture_rate, expected;
  };
  const Conversion cases[] = {
      {45, 30, 24, 36},   {10, 30, 24, 8},
      {12, 24, 25, 13},    // 12.5 rounds up
      {-12, 24, 25, -13},  // and away from zero below
      {1, 3, 3, 1},        // 1/3*3 in doubles is 1 exactly after rounding
      {0, 48, 24, 0},     {1'728'000, 48'000, 24, 864},
  };
  for (const Conversion& c : cases) {
    EXPECT_EQ(timecode::to_picture_frames(c.frames, c.sound_rate, c.picture_rate), c.expected)
        << c.frames << " at " << c.sound_rate << " to " << c.picture_rate;
  }
  // A rate of zero or below gives no value, whichever of the two it is.
  EXPECT_FALSE(timecode::to_picture_frames(10, 0, 25));
  EXPECT_FALSE(timecode::to_picture_frames(10, 25, -1));
  const std::int64_t big = std::numeric_limits<std::int64_t>::max();
  // The highest count at rate 1 would double at rate 2, which no longer fits 64 bits.
  EXPECT_FALSE(timecode::to_picture_frames(big, 1, 2));
}

}  // namespace
}  // namespace pairloom
