#pragma once
// Sums, differences and products of frame counts. Any count read from a
// document may lie at the ends of the 64-bit range, so no operation here
// wraps: the `checked_` ones give no value when the exact result does not
// fit, the `saturating_` ones stop at the end of the range the exact result
// lies beyond.

#include <cstdint>
#include <limits>
#include <optional>

namespace pairloom::timecode {

inline constexpr std::int64_t lowest_frame = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t highest_frame = std::numeric_limits<std::int64_t>::max();

// a + b; none when it does not fit.
[[nodiscard]] constexpr std::optional<std::int64_t> checked_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return std::nullopt;
  }
  return sum;
}

// a - b; none when it does not fit.
[[nodiscard]] constexpr std::optional<std::int64_t> checked_sub(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) {
    return std::nullopt;
  }
  return difference;
}

// a x b; none when it does not fit.
[[nodiscard]] constexpr std::optional<std::int64_t> checked_mul(std::int64_t a, std::int64_t b) {
  std::int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) {
    return std::nullopt;
  }
  return product;
}

// -a; none for the most negative count, whose negation does not fit.
[[nodiscard]] constexpr std::optional<std::int64_t> checked_negate(std::int64_t a) {
  return checked_sub(0, a);
}

// a + b, or the end of the range it lies beyond.
[[nodiscard]] constexpr std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  // Only two counts of one sign overflow, beyond the end of that sign.
  return checked_add(a, b).value_or(b > 0 ? highest_frame : lowest_frame);
}

// a - b, or the end of the range it lies beyond.
[[nodiscard]] constexpr std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  // Only counts of opposite signs overflow, beyond the end of a's sign.
  return checked_sub(a, b).value_or(b < 0 ? highest_frame : lowest_frame);
}

// Where a comparison must stay exact beyond the 64-bit range (a start plus an
// offset reaches 2^64, whole seconds times a rate further still), counts are
// widened to this type instead of being checked or saturated.
__extension__ using WideFrames = __int128;

}  // namespace pairloom::timecode
