#pragma once
// Copies that leave part of the original out, and reading a document's
// serialised text without holding it.

#include <string_view>

#include "engine/document/document.h"

namespace pairloom::document {

// A detached copy of the element `element` as Node::deep_copy makes it,
// without its descendant elements named `left_out` (all that
// `element.select_all(left_out)` would find, with what they hold); of any
// other node, deep_copy().
[[nodiscard]] Node deep_copy_without(const Node& element, std::string_view left_out);

// Whether the text Document::serialize gives holds `text`, found as the
// document is written: the whole text is never held.
[[nodiscard]] bool serializes_with(const Document& document, std::string_view text);

}  // namespace pairloom::document
