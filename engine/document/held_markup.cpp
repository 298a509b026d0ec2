/*
 * Swaps a run of sibling nodes for one text node holding their serialised markup, and can turn
 * such nodes back into a tree for a while. hold_as_markup writes the run out, marks the new text
 * node by its name pointer and frees the originals. ReadableMarkup parses the marked nodes below a
 * scope and links the results where they stood; its destructor puts the held nodes back. Handles
 * to nodes freed by either swap must not be used afterwards.
 */
#include "engine/document/held_markup.h"

#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <climits>
#include <string>
#include <string_view>

#include "engine/document/document_internal.h"

namespace pairloom::document {

namespace {

// The list must not be empty, as nodes[0] is read at once. Repeated or out-of-order nodes fail the
// prev test: for [b, a] with a before b, a->prev is not b.
bool consecutive_siblings(const NodeList& nodes) {
  xmlNodePtr parent = nodes[0].raw()->parent;
  if (parent == nullptr) {
    return false;
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    xmlNodePtr node = nodes[i].raw();
    if (node->parent != parent || (i > 0 && node->prev != nodes[i - 1].raw())) {
      return false;
    }
  }
  return true;
}

// The markup the project's writer gives these nodes: the same function and
// escaping, in UTF-8 as the tree holds its text.
std::string written_markup(const NodeList& nodes) {
  std::string markup;
  xmlBufferPtr buffer = xmlBufferCreate();
  if (buffer == nullptr) {
    return markup;
  }
  for (const Node& node : nodes) {
    xmlBufferEmpty(buffer);
    if (xmlNodeDump(buffer, node.raw()->doc, node.raw(), 0, 0) < 0) {
      // An empty result makes hold_as_markup give up before it touches the tree.
      markup.clear();
      break;
    }
    markup.append(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                  static_cast<std::size_t>(xmlBufferLength(buffer)));
  }
  xmlBufferFree(buffer);
  return markup;
}

// Links `node` in the place between `prev` and `next` (either null at an end)
// under `parent`, by hand: libxml2's own insertion merges adjacent text.
void link_between(xmlNodePtr parent, xmlNodePtr prev, xmlNodePtr next, xmlNodePtr first,
                  xmlNodePtr last) {
  // Sets just the outer links; parent pointers and links inside the run are left to the caller.
  first->prev = prev;
  last->next = next;
  if (prev != nullptr) {
    prev->next = first;
  } else {
    parent->children = first;
  }
  if (next != nullptr) {
    next->prev = last;
  } else {
    parent->last = last;
  }
}

// Links the held node `held` in the place of the siblings `first` to `last`
// and frees them.
void put_in_place_of(xmlNodePtr first, xmlNodePtr last, xmlNodePtr held) {
  xmlNodePtr parent = first->parent;
  xmlNodePtr prev = first->prev;
  xmlNodePtr next = last->next;
  // Cutting both ends lets the freeing loop stop after `last`. With siblings a b c d and the run b
  // c, a and d are joined to `held`, then b and c are freed.
  first->prev = nullptr;
  last->next = nullptr;
  held->parent = parent;
  link_between(parent, prev, next, held, held);
  for (xmlNodePtr node = first; node != nullptr;) {
    xmlNodePtr following = node->next;
    node->parent = nullptr;
    node->prev = nullptr;
    node->next = nullptr;
    xmlFreeNode(node);
    node = following;
  }
}

// Every held node below `scope`, in document order.
std::vector<xmlNodePtr> held_nodes_below(xmlNodePtr scope) {
  std::vector<xmlNodePtr> held;
  for (xmlNodePtr node = internal::first_child(scope); node != nullptr;) {
    if (node->type == XML_TEXT_NODE && node->name == xmlStringTextNoenc) {
      held.push_back(node);
    }
    if (xmlNodePtr child = internal::first_child(node)) {
      node = child;
      continue;
    }
    while (node != scope && node->next == nullptr) {
      node = node->parent;
    }
    node = node == scope ? nullptr : node->next;
  }
  return held;
}

}  // namespace

bool hold_as_markup(const NodeList& nodes) {
  if (nodes.empty() || !consecutive_siblings(nodes)) {
    return false;
  }
  const std::string markup = written_markup(nodes);
  xmlNodePtr first = nodes[0].raw();
  xmlNodePtr last = nodes[nodes.size() - 1].raw();
  if (markup.empty() || markup.size() > static_cast<std::size_t>(INT_MAX)) {
    return false;
  }
  xmlNodePtr held = xmlNewDocTextLen(first->doc, reinterpret_cast<const xmlChar*>(markup.data()),
                                     static_cast<int>(markup.size()));
  if (held == nullptr) {
    return false;
  }
  // libxml2 recognises this name by its address and writes the content unescaped, so the
  // serialised output keeps the markup as it stands.
  held->name = xmlStringTextNoenc;
  put_in_place_of(first, last, held);
  return true;
}

bool holds_markup(const Node& node) {
  return node.raw()->type == XML_TEXT_NODE && node.raw()->name == xmlStringTextNoenc;
}

ReadableMarkup::ReadableMarkup(const Node& scope) {
  // The held nodes are gathered before any relinking, so the walk does not enter freshly parsed
  // nodes.
  for (xmlNodePtr held : held_nodes_below(scope.raw())) {
    static constexpr std::string_view kOpen = "<pairloom-fragment>";
    static constexpr std::string_view kClose = "</pairloom-fragment>";
    std::string text;
    const std::string_view markup = internal::view(held->content);
    text.reserve(kOpen.size() + markup.size() + kClose.size());
    text.append(kOpen).append(markup).append(kClose);
    xmlDocPtr parsed = internal::parse_raw(text, nullptr);
    xmlNodePtr wrapper = xmlDocGetRootElement(parsed);
    // With nothing to show in its place, the held node stays linked and unrecorded, and the
    // destructor leaves it alone.
    if (wrapper == nullptr || wrapper->children == nullptr) {
      xmlFreeDoc(parsed);
      continue;
    }
    xmlNodePtr first = wrapper->children;
    xmlNodePtr last = wrapper->last;
    wrapper->children = nullptr;
    wrapper->last = nullptr;
    xmlFreeDoc(parsed);
    for (xmlNodePtr node = first; node != nullptr; node = node->next) {
      node->parent = held->parent;
      internal::adopt(node, held->doc);
    }
    link_between(held->parent, held->prev, held->next, first, last);
    // Out of the sibling chain but not freed: thawed_ keeps the node for the destructor.
    held->prev = nullptr;
    held->next = nullptr;
    thawed_.push_back({held, first, last});
  }
}

ReadableMarkup::~ReadableMarkup() {
  // Each run must still be linked from `first` to `last`. Edits made to it are dropped, since the
  // held node kept its original content.
  for (auto thawed = thawed_.rbegin(); thawed != thawed_.rend(); ++thawed) {
    put_in_place_of(thawed->first, thawed->last, thawed->held);
  }
}

}  // namespace pairloom::document
