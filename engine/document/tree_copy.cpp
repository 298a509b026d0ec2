// Deep copies as small as the parsed tree. Exported projects are indented,
// so nearly half their nodes are text made only of line breaks and tabs, and
// most others hold a few digits. The parser keeps longer whitespace once in the
// shared dictionary and short text inside its node (compact mode); libxml2's
// own copy functions give every copied text a string of its own (and, for a
// whole document, every element name too). These copies keep text as the
// parser does and are otherwise libxml2's: every node that is not an element
// or whitespace text is copied by libxml2 itself, and a subtree that uses
// namespaces is left to libxml2 whole, as it places their declarations.

#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/document/document_internal.h"

namespace pairloom::document::internal {

namespace {

bool is_plain_text(xmlNodePtr node) {
  return node->type == XML_TEXT_NODE && node->name == xmlStringText && node->content != nullptr;
}

bool is_blank(const xmlChar* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (!IS_BLANK_CH(text[i])) {
      return false;
    }
  }
  return true;
}

// Text short enough to live inside its node, where the parser's compact mode
// (XML_PARSE_COMPACT) puts it: the two pointers an element uses for its
// attributes and namespaces, unused by text.
constexpr std::size_t kInlineTextRoom = sizeof(xmlNode::properties) + sizeof(xmlNode::nsDef);

bool uses_namespaces(xmlNodePtr root) {
  for (xmlNodePtr node = root; node != nullptr;) {
    if (node->type == XML_ELEMENT_NODE) {
      if (node->ns != nullptr || node->nsDef != nullptr) {
        return true;
      }
      if (node->children != nullptr) {
        node = node->children;
        continue;
      }
    }
    while (node != root && node->next == nullptr) {
      node = node->parent;
    }
    node = node == root ? nullptr : node->next;
  }
  return false;
}

// True when the text node `node` holds a string of the dictionary that `doc`
// uses too, as copies and the parser keep blank text.
bool shares_dictionary_text(xmlNodePtr node, xmlDocPtr doc) {
  const xmlDictPtr dict = doc != nullptr ? doc->dict : nullptr;
  return dict != nullptr && node->doc != nullptr && node->doc->dict == dict &&
         node->content != reinterpret_cast<xmlChar*>(&node->properties) &&
         xmlDictOwns(dict, node->content) == 1;
}

// An element without its children, as xmlDocCopyNode(node, doc, 2) makes it;
// a name in the dictionary `doc` uses is taken as it is, not looked up again.
// For elements without namespaces.
xmlNodePtr copy_element(xmlNodePtr node, xmlDocPtr doc) {
  const xmlDictPtr dict = doc != nullptr ? doc->dict : nullptr;
  if (dict == nullptr || node->doc == nullptr || node->doc->dict != dict ||
      xmlDictOwns(dict, node->name) != 1) {
    return xmlDocCopyNode(node, doc, 2);
  }
  xmlNodePtr copy = xmlNewDocNodeEatName(doc, nullptr, const_cast<xmlChar*>(node->name), nullptr);
  if (copy == nullptr) {
    return nullptr;
  }
  copy->line = node->line;
  if (node->properties != nullptr) {
    copy->properties = xmlCopyPropList(copy, node->properties);
    if (copy->properties == nullptr) {
      xmlFreeNode(copy);
      return nullptr;
    }
  }
  return copy;
}

// One node without its children: elements with their attributes, whitespace
// text from the dictionary, short text inside its node, anything else whole.
xmlNodePtr copy_one(xmlNodePtr node, xmlDocPtr doc) {
  if (node->type == XML_ELEMENT_NODE) {
    return copy_element(node, doc);
  }
  if (!is_plain_text(node)) {
    return xmlDocCopyNode(node, doc, 1);
  }
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(node->content));
  if (!fits_compactly(doc, node->content, length)) {
    return xmlDocCopyNode(node, doc, 1);
  }
  if (length > 0 && is_blank(node->content, length) && shares_dictionary_text(node, doc)) {
    // The dictionary's string for this text is the one it already points to.
    xmlNodePtr copy = xmlNewDocText(doc, nullptr);
    if (copy != nullptr) {
      copy->content = node->content;
    }
    return copy;
  }
  return new_compact_text(doc, {reinterpret_cast<const char*>(node->content), length});
}

// Frees every descendant element of `root` named `name`, with what it holds.
void erase_descendants_named(xmlNodePtr root, std::string_view name) {
  std::vector<xmlNodePtr> doomed;
  for (xmlNodePtr node = root->children; node != nullptr;) {
    if (element_named(node, name)) {
      doomed.push_back(node);
    } else if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
      node = node->children;
      continue;
    }
    while (node != root && node->next == nullptr) {
      node = node->parent;
    }
    node = node == root ? nullptr : node->next;
  }
  for (xmlNodePtr node : doomed) {
    xmlUnlinkNode(node);
    xmlFreeNode(node);
  }
}

}  // namespace

bool fits_compactly(xmlDocPtr doc, const xmlChar* text, std::size_t length) {
  return length < kInlineTextRoom ||
         (doc != nullptr && doc->dict != nullptr && is_blank(text, length));
}

namespace {

// Puts `text` (which fits compactly) into the text node `node`, whose content
// is empty, as the parser does: short text inside the node, longer blank text
// from the dictionary. False when the dictionary cannot take it.
bool place_compactly(xmlNodePtr node, const xmlChar* text, std::size_t length) {
  xmlDictPtr dict = node->doc != nullptr ? node->doc->dict : nullptr;
  if (length >= kInlineTextRoom && dict != nullptr && is_blank(text, length)) {
    const xmlChar* shared = xmlDictLookup(dict, text, static_cast<int>(length));
    node->content = const_cast<xmlChar*>(shared);
    return shared != nullptr;
  }
  auto* room = reinterpret_cast<xmlChar*>(&node->properties);
  if (length > 0) {
    std::memcpy(room, text, length);
  }
  room[length] = 0;
  node->content = room;
  return true;
}

}  // namespace

xmlNodePtr new_compact_text(xmlDocPtr doc, std::string_view text) {
  const auto* chars = reinterpret_cast<const xmlChar*>(text.data());
  if (!fits_compactly(doc, chars, text.size())) {
    return xmlNewDocTextLen(doc, chars, static_cast<int>(text.size()));
  }
  xmlNodePtr node = xmlNewDocText(doc, nullptr);
  if (node != nullptr && !place_compactly(node, chars, text.size())) {
    xmlFreeNode(node);
    return nullptr;
  }
  return node;
}

void set_compact_text(xmlNodePtr node, std::string_view text) {
  const auto* chars = reinterpret_cast<const xmlChar*>(text.data());
  if (!fits_compactly(node->doc, chars, text.size())) {
    xmlNodeSetContentLen(node, chars, static_cast<int>(text.size()));
    return;
  }
  // The old content goes as libxml2 frees it: unless it lies inside the
  // node or in the dictionary.
  xmlChar* old = node->content;
  xmlDictPtr dict = node->doc != nullptr ? node->doc->dict : nullptr;
  if (old != nullptr && old != reinterpret_cast<xmlChar*>(&node->properties) &&
      (dict == nullptr || xmlDictOwns(dict, old) == 0)) {
    xmlFree(old);
  }
  node->content = nullptr;
  node->properties = nullptr;
  node->nsDef = nullptr;
  if (!place_compactly(node, chars, text.size())) {
    xmlNodeSetContentLen(node, chars, static_cast<int>(text.size()));
  }
}

xmlNodePtr copy_subtree(xmlNodePtr source, xmlDocPtr doc, std::string_view left_out) {
  if (source->type != XML_ELEMENT_NODE || uses_namespaces(source)) {
    if (source->type != XML_ELEMENT_NODE) {
      return copy_one(source, doc);
    }
    xmlNodePtr whole = xmlDocCopyNode(source, doc, 1);
    if (whole != nullptr && !left_out.empty()) {
      erase_descendants_named(whole, left_out);
    }
    return whole;
  }
  xmlNodePtr root = copy_one(source, doc);
  if (root == nullptr) {
    return nullptr;
  }
  // Walks the source's descendants in document order; `parent_copy` is the
  // copy of `from`'s parent. An element named `left_out` is passed over with
  // all it holds.
  xmlNodePtr from = source->children;
  xmlNodePtr parent_copy = root;
  while (from != nullptr) {
    const bool kept = left_out.empty() || !element_named(from, left_out);
    xmlNodePtr copy = nullptr;
    if (kept) {
      copy = copy_one(from, doc);
      if (copy == nullptr) {
        xmlFreeNode(root);
        return nullptr;
      }
      link_last_child(parent_copy, copy);
    }
    if (kept && from->type == XML_ELEMENT_NODE && from->children != nullptr) {
      from = from->children;
      parent_copy = copy;
      continue;
    }
    while (from->next == nullptr) {
      from = from->parent;
      if (from == source) {
        return root;
      }
      parent_copy = parent_copy->parent;
    }
    from = from->next;
  }
  return root;
}

xmlDocPtr copy_document(xmlDocPtr source) {
  // The document's own fields first, then its dictionary, then its nodes.
  xmlDocPtr copy = xmlCopyDoc(source, 0);
  if (copy == nullptr) {
    return nullptr;
  }
  share_dictionary(copy);
  if (source->intSubset != nullptr) {
    copy->intSubset = xmlCopyDtd(source->intSubset);
    if (copy->intSubset == nullptr) {
      xmlFreeDoc(copy);
      return nullptr;
    }
    xmlSetTreeDoc(reinterpret_cast<xmlNodePtr>(copy->intSubset), copy);
    copy->intSubset->parent = copy;
  }
  if (source->oldNs != nullptr) {
    copy->oldNs = xmlCopyNamespaceList(source->oldNs);
  }
  const auto as_node = [copy] { return reinterpret_cast<xmlNodePtr>(copy); };
  for (xmlNodePtr child = source->children; child != nullptr; child = child->next) {
    xmlNodePtr node = nullptr;
    if (child->type == XML_DTD_NODE) {
      node = reinterpret_cast<xmlNodePtr>(copy->intSubset);
    } else {
      node = copy_subtree(child, copy);
      if (node == nullptr) {
        xmlFreeDoc(copy);
        return nullptr;
      }
    }
    if (node != nullptr) {
      link_last_child(as_node(), node);
    }
  }
  return copy;
}

}  // namespace pairloom::document::internal
