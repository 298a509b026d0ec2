// Deep copies as small as the parsed tree. Exported projects are indented,
// so nearly half their nodes are text made only of line breaks and tabs, and
// most others hold a few digits. The parser keeps the whitespace once in the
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

#include "engine/document/document_internal.h"

namespace pairloom::document::internal {

namespace {

bool is_plain_text(xmlNodePtr node) {
  return node->type == XML_TEXT_NODE && node->name == xmlStringText && node->content != nullptr;
}

bool is_blank(const xmlChar* text) {
  for (const xmlChar* c = text; *c != 0; ++c) {
    if (!IS_BLANK_CH(*c)) {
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

// One node without its children: elements with their attributes, whitespace
// text from the dictionary, short text inside its node, anything else whole.
xmlNodePtr copy_one(xmlNodePtr node, xmlDocPtr doc) {
  if (node->type == XML_ELEMENT_NODE) {
    return xmlDocCopyNode(node, doc, 2);
  }
  if (!is_plain_text(node)) {
    return xmlDocCopyNode(node, doc, 1);
  }
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(node->content));
  const xmlChar* shared = doc->dict != nullptr && is_blank(node->content)
                              ? xmlDictLookup(doc->dict, node->content, -1)
                              : nullptr;
  if (shared == nullptr && length >= kInlineTextRoom) {
    return xmlDocCopyNode(node, doc, 1);
  }
  xmlNodePtr text = xmlNewDocText(doc, nullptr);
  if (text == nullptr) {
    return nullptr;
  }
  if (shared != nullptr) {
    text->content = const_cast<xmlChar*>(shared);
  } else {
    auto* room = reinterpret_cast<xmlChar*>(&text->properties);
    std::memcpy(room, node->content, length + 1);
    text->content = room;
  }
  return text;
}

}  // namespace

xmlNodePtr copy_subtree(xmlNodePtr source, xmlDocPtr doc) {
  if (source->type != XML_ELEMENT_NODE || uses_namespaces(source)) {
    return source->type == XML_ELEMENT_NODE ? xmlDocCopyNode(source, doc, 1)
                                            : copy_one(source, doc);
  }
  xmlNodePtr root = copy_one(source, doc);
  if (root == nullptr) {
    return nullptr;
  }
  // Walks the source in document order; `into` is the copy of `from`.
  xmlNodePtr from = source;
  xmlNodePtr into = root;
  while (true) {
    xmlNodePtr parent_copy = nullptr;
    if (from->type == XML_ELEMENT_NODE && from->children != nullptr) {
      from = from->children;
      parent_copy = into;
    } else {
      while (from != source && from->next == nullptr) {
        from = from->parent;
        into = into->parent;
      }
      if (from == source) {
        return root;
      }
      from = from->next;
      parent_copy = into->parent;
    }
    xmlNodePtr copy = copy_one(from, doc);
    if (copy == nullptr) {
      xmlFreeNode(root);
      return nullptr;
    }
    link_last_child(parent_copy, copy);
    into = copy;
  }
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
