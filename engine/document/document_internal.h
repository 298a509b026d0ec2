#pragma once
// Internal to engine/document: the state a Document keeps beside its libxml2
// tree, and the helpers its source files share. Not for other layers.

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/document/document.h"

namespace pairloom::document::internal {

// Kept in xmlDoc->_private. Orphans are the roots of detached subtrees owned by
// the document; they are freed with it.
struct DocumentState {
  xmlDocPtr doc = nullptr;
  std::unordered_set<xmlNodePtr> orphans;
  // XPath evaluation state, made on first use.
  xmlXPathContextPtr xpath_context = nullptr;
  std::unordered_map<std::string, xmlXPathCompExprPtr> compiled;
  // The length of the text the document was parsed from (kept by its deep
  // copies): how much room its serialised text will likely need.
  std::size_t source_bytes = 0;

  ~DocumentState();
};

// Moves a detached subtree into `doc`. The caller records it as an orphan or
// links it.
void adopt(xmlNodePtr node, xmlDocPtr doc);

// Links a detached `node` as the last child of `parent`, by hand: xmlAddChild
// merges adjacent text nodes and frees the inserted one, which a handle may
// still point at.
void link_last_child(xmlNodePtr parent, xmlNodePtr node);

// The first child of a node that may have real children; null for other
// nodes (entity references point their `children` at a declaration instead).
xmlNodePtr first_child(xmlNodePtr node);

// The state of the document that owns `node`.
DocumentState& state_of(xmlNodePtr node);

// The dictionary of names every Document shares (parsed, copied or empty):
// nodes move between documents, and a node's names may belong to the
// dictionary only when both documents use the same one. Documents are used
// from one thread at a time, as the engine is.
xmlDictPtr shared_dictionary();
// Makes `doc` use the shared dictionary.
void share_dictionary(xmlDocPtr doc);

// A new text node holding `text` as the parser's compact mode would: blank
// text from the document's dictionary, short text inside the node, other text
// in a string of its own. Null when it cannot allocate.
xmlNodePtr new_compact_text(xmlDocPtr doc, std::string_view text);
// Gives the plain text node `node` the content `text`, kept as
// new_compact_text keeps it.
void set_compact_text(xmlNodePtr node, std::string_view text);
// Whether new_compact_text keeps `text` without a string of its own.
bool fits_compactly(xmlDocPtr doc, const xmlChar* text, std::size_t length);

// A detached deep copy of `source` (any node but a document or an attribute)
// made for `doc`: as xmlDocCopyNode(source, doc, 1) but with whitespace text
// shared through the dictionary; without the descendant elements named
// `left_out` (none when empty) and what they hold. Null when memory ran out.
xmlNodePtr copy_subtree(xmlNodePtr source, xmlDocPtr doc, std::string_view left_out = {});
// A deep copy of a whole document on the shared dictionary, as xmlCopyDoc
// makes it otherwise. Null when memory ran out.
xmlDocPtr copy_document(xmlDocPtr source);

// Parser set-up that is done once per process: parser initialisation and an
// external entity loader that refuses everything.
void ensure_libxml_ready();

// Parses a whole text with the engine's safe options; never null (an empty
// document when nothing could be parsed). The caller owns the result.
xmlDocPtr parse_raw(std::string_view text, std::vector<ParseProblem>* problems);

// parse_fragment for the document with this state: the nodes become its orphans.
NodeList parse_fragment_into(DocumentState& state, std::string_view markup);

// libxml2 strings as views and back.
inline std::string_view view(const xmlChar* text) {
  return text == nullptr ? std::string_view{}
                         : std::string_view(reinterpret_cast<const char*>(text));
}
inline const xmlChar* xml_chars(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

// True for an element with this (namespace-less) name, as an XPath name test
// without prefix matches it.
inline bool element_named(xmlNodePtr node, std::string_view name) {
  return node->type == XML_ELEMENT_NODE && node->ns == nullptr && view(node->name) == name;
}

}  // namespace pairloom::document::internal

namespace pairloom::document {
struct Document::Impl : internal::DocumentState {};
}  // namespace pairloom::document
