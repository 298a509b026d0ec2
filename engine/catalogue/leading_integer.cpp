/*
 * Parses in one pass: white space, one sign, then digits until another character or the end of the
 * range stops it.
 */
#include "engine/catalogue/leading_integer.h"

#include <cstddef>
#include <limits>

namespace pairloom::catalogue {

std::int64_t leading_integer(std::string_view text) {
  std::size_t i = 0;
  auto is_space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (i < text.size() && is_space(text[i])) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate as a negative number so that the most negative value fits.
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  bool clamped = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const std::int64_t digit = text[i] - '0';
    // Tests for overflow before multiplying. With value at -922337203685477580, digit 8 gives
    // exactly the lowest value and passes, while 9 clamps.
    if (value < (lowest + digit) / 10) {
      clamped = true;
      value = lowest;
      break;
    }
    value = value * 10 - digit;
  }
  if (negative) {
    return value;
  }
  // The lowest value has no positive counterpart, so negating it would overflow.
  if (clamped || value == lowest) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return -value;
}

}  // namespace pairloom::catalogue
