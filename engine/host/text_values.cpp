/*
 * Accepts text only when from_chars consumes every character without overflow, so "12x", " 12" and
 * "+12" all give none.
 */
#include "engine/host/text_values.h"

#include <charconv>
#include <system_error>

namespace pairloom {

std::optional<std::int64_t> integer_from_text(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

}  // namespace pairloom
