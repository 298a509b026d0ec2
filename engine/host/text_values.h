#pragma once
// Values given as text by a script layer (fields and operation arguments).

#include <cstdint>
#include <optional>
#include <string_view>

namespace pairloom {

// The whole text as a decimal integer; none for anything else.
[[nodiscard]] std::optional<std::int64_t> integer_from_text(std::string_view text);

}  // namespace pairloom
