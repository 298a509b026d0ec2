#pragma once
// Sums and differences of frame counts read from a document. Any text may
// hold a number at the ends of the 64-bit range, so these stop there instead
// of overflowing.

#include <cstdint>
#include <limits>

namespace pairloom::sequences {

[[nodiscard]] inline std::int64_t frames_plus(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
  }
  return sum;
}

[[nodiscard]] inline std::int64_t frames_minus(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) {
    return b < 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
  }
  return difference;
}

// |value|, the most negative count taken as the largest.
[[nodiscard]] inline std::int64_t frames_magnitude(std::int64_t value) {
  if (value == std::numeric_limits<std::int64_t>::min()) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return value < 0 ? -value : value;
}

}  // namespace pairloom::sequences
