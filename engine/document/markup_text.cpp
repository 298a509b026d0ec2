/*
 * Works byte by byte: the characters replaced are ASCII, so multi-byte UTF-8 passes through
 * unchanged, and an ampersand that already starts a reference is escaped again.
 */
#include "engine/document/markup_text.h"

namespace pairloom::document {

std::string escape_markup_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

}  // namespace pairloom::document
