/*
 * Checks the frame count arithmetic where 64-bit results run out. One table drives both families
 * of functions: for each pair of counts the checked ones must give the exact result or no value,
 * and the saturating ones the exact result or the nearest end of the range. Negation takes a
 * single count and has its own test.
 */
#include "engine/timecode/frame_arithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace pairloom {
namespace {

using timecode::highest_frame;
using timecode::lowest_frame;

// One row per pair of counts: the checked results (none where the exact
// result leaves the 64-bit range) and the saturating ones.
struct Row {
  std::int64_t a, b;
  // An empty optional is an expected result in itself: it equals only another empty one, so a
  // wrapped number returned in its place fails the row.
  std::optional<std::int64_t> sum, difference, product;
  std::int64_t saturated_sum, saturated_difference;
};

TEST(FrameArithmetic, CheckedAndSaturatingAtTheEndsOfTheRange) {
  const std::optional<std::int64_t> none;
  // Several rows sit just on either side of a limit. 2^32 * 2^31 is 2^63, one more than
  // highest_frame, so it has no product, while -2^62 * 2 is exactly lowest_frame and has one.
  // Likewise 0 - lowest_frame saturates, but -1 - lowest_frame is highest_frame itself.
  const Row rows[] = {
      {2, 3, 5, -1, 6, 5, -1},
      {-7, 4, -3, -11, -28, -3, -11},
      {0, 0, 0, 0, 0, 0, 0},
      {highest_frame, 0, highest_frame, highest_frame, 0, highest_frame, highest_frame},
      {highest_frame, 1, none, highest_frame - 1, highest_frame, highest_frame, highest_frame - 1},
      {highest_frame, -1, highest_frame - 1, none, -highest_frame, highest_frame - 1,
       highest_frame},
      {highest_frame, highest_frame, none, 0, none, highest_frame, 0},
      {lowest_frame, -1, none, lowest_frame + 1, none, lowest_frame, lowest_frame + 1},
      {lowest_frame, 1, lowest_frame + 1, none, lowest_frame, lowest_frame + 1, lowest_frame},
      {lowest_frame, lowest_frame, none, 0, none, lowest_frame, 0},
      {lowest_frame, highest_frame, -1, none, none, -1, lowest_frame},
      {highest_frame, lowest_frame, -1, none, none, -1, highest_frame},
      {0, lowest_frame, lowest_frame, none, 0, lowest_frame, highest_frame},
      {-1, lowest_frame, none, highest_frame, none, lowest_frame, highest_frame},
      {lowest_frame, 0, lowest_frame, lowest_frame, 0, lowest_frame, lowest_frame},
      {std::int64_t{1} << 32, std::int64_t{1} << 31, 6'442'450'944, 2'147'483'648, none,
       6'442'450'944, 2'147'483'648},
      {std::int64_t{-1} << 62, 2, -4'611'686'018'427'387'902, -4'611'686'018'427'387'906,
       lowest_frame, -4'611'686'018'427'387'902, -4'611'686'018'427'387'906},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.a << " and " << row.b);
    EXPECT_EQ(timecode::checked_add(row.a, row.b), row.sum);
    EXPECT_EQ(timecode::checked_sub(row.a, row.b), row.difference);
    EXPECT_EQ(timecode::checked_mul(row.a, row.b), row.product);
    EXPECT_EQ(timecode::saturating_add(row.a, row.b), row.saturated_sum);
    EXPECT_EQ(timecode::saturating_sub(row.a, row.b), row.saturated_difference);
  }
}

// The range has one more negative count than positive ones, so negating highest_frame gives
// lowest_frame + 1 and only lowest_frame has no counterpart.
TEST(FrameArithmetic, NegationOfTheMostNegativeCountHasNoValue) {
  EXPECT_EQ(timecode::checked_negate(5), -5);
  EXPECT_EQ(timecode::checked_negate(highest_frame), lowest_frame + 1);
  EXPECT_EQ(timecode::checked_negate(lowest_frame), std::nullopt);
}

}  // namespace
}  // namespace pairloom
