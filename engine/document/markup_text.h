#pragma once
// Character data written into markup that is parsed again: the value stays
// text whatever characters it holds.

#include <string>
#include <string_view>

namespace pairloom::document {

// Escapes &, <, > and carriage return (kept through the parser's line-end
// normalisation as a character reference).
[[nodiscard]] std::string escape_markup_text(std::string_view text);

}  // namespace pairloom::document
