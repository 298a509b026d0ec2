#pragma once
// Integers as the interchange format writes them: white space skipped, an
// optional sign, decimal digits up to the first other character.

#include <cstdint>
#include <string_view>

namespace pairloom::catalogue {

// The leading integer of `text`: 0 when there are no digits ("abc", "", ".5").
// A fraction is cut off toward zero ("12.8" gives 12, "-12.8" gives -12). A
// value beyond the 64-bit range is clamped to its end instead of wrapping.
[[nodiscard]] std::int64_t leading_integer(std::string_view text);

}  // namespace pairloom::catalogue
