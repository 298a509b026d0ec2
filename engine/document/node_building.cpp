// Building new elements, text and comments with libxml2's node functions.
// Values go in as data: the serializer escapes them on the way out, so no
// caller writes or escapes markup.
#include <libxml/tree.h>

#include <cstddef>
#include <new>
#include <string>
#include <string_view>

#include "engine/document/document.h"
#include "engine/document/document_internal.h"

namespace pairloom::document {
namespace {

using internal::link_last_child;
using internal::state_of;

// libxml2 returns null only when it cannot allocate.
xmlNodePtr made(xmlNodePtr node) {
  if (node == nullptr) {
    throw std::bad_alloc();
  }
  return node;
}

// Kept as compactly as parsed text: a run adds many short values and much
// indentation.
xmlNodePtr make_text(xmlDocPtr doc, std::string_view text) {
  return made(internal::new_compact_text(doc, text));
}

xmlNodePtr make_element(xmlDocPtr doc, std::string_view name, std::string_view text) {
  const std::string name_text(name);
  xmlNodePtr element = made(xmlNewDocNode(doc, nullptr, internal::xml_chars(name_text), nullptr));
  if (!text.empty()) {
    link_last_child(element, make_text(doc, text));
  }
  return element;
}

// A comment's text with a space after the first hyphen of every "--" and
// after a final hyphen, the two places a comment cannot hold one.
std::string comment_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '-' && (i + 1 == text.size() || text[i + 1] == '-')) {
      out += ' ';
    }
  }
  return out;
}

// A detached node is kept by its document until it is inserted.
Node kept(xmlNodePtr node) {
  state_of(node).orphans.insert(node);
  return Node(node);
}

// The last child of `parent` when it can hold children, else kept detached.
Node appended(xmlNodePtr parent, xmlNodePtr node) {
  if (parent->type != XML_ELEMENT_NODE) {
    return kept(node);
  }
  link_last_child(parent, node);
  return Node(node);
}

}  // namespace

Node Node::new_element(std::string_view element_name, std::string_view text) const {
  return kept(make_element(raw_->doc, element_name, text));
}

Node Node::new_text(std::string_view text) const {
  return kept(make_text(raw_->doc, text));
}

Node Node::new_comment(std::string_view text) const {
  const std::string content = comment_text(text);
  return kept(made(xmlNewDocComment(raw_->doc, internal::xml_chars(content))));
}

Node Node::append_element(std::string_view element_name, std::string_view text) const {
  return appended(raw_, make_element(raw_->doc, element_name, text));
}

Node Node::append_text(std::string_view text) const {
  return appended(raw_, make_text(raw_->doc, text));
}

Node Document::new_element(std::string_view element_name, std::string_view text) const {
  return node().new_element(element_name, text);
}

Node Document::new_text(std::string_view text) const {
  return node().new_text(text);
}

Node Document::new_comment(std::string_view text) const {
  return node().new_comment(text);
}

}  // namespace pairloom::document
