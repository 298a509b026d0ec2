/*
 * Copies an element's subtree without the descendants of one name, and searches a document's
 * serialised text in a single pass, carrying only a short tail between pieces.
 */
#include "engine/document/partial_copy.h"

#include <libxml/tree.h>

#include <algorithm>
#include <new>
#include <string>

#include "engine/document/document_internal.h"

namespace pairloom::document {

Node deep_copy_without(const Node& element, std::string_view left_out) {
  if (element.raw()->type != XML_ELEMENT_NODE) {
    return element.deep_copy();
  }
  xmlNodePtr copy = internal::copy_subtree(element.raw(), element.raw()->doc, left_out);
  if (copy == nullptr) {
    throw std::bad_alloc();
  }
  internal::state_of(copy).orphans.insert(copy);
  return Node(copy);
}

bool serializes_with(const Document& document, std::string_view text) {
  if (text.empty()) {
    return true;
  }
  // The end of the text so far, one byte short of `text`, for a match that
  // spans two pieces.
  const std::size_t overlap = text.size() - 1;
  std::string tail;
  bool found = false;
  const bool written = document.serialize_to([&](std::string_view piece) {
    // For "abcd" in the pieces "xxab" and "cdyy", the tail is "xab" and the joined text "xabcdy"
    // holds the match.
    const std::string joined = tail + std::string(piece.substr(0, std::min(piece.size(), overlap)));
    if (joined.find(text) != std::string::npos || piece.find(text) != std::string_view::npos) {
      found = true;
      return false;
    }
    tail += piece.substr(piece.size() > overlap ? piece.size() - overlap : 0);
    // Short pieces add to the tail, so a match spread over three or more is still found.
    if (tail.size() > overlap) {
      tail.erase(0, tail.size() - overlap);
    }
    return true;
  });
  // A failed serialisation also gives true; false means the whole text was searched.
  return found || !written;
}

}  // namespace pairloom::document
