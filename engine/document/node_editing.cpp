// Node and NodeList: changing the tree.
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document/document.h"
#include "engine/document/document_internal.h"

namespace pairloom::document {
namespace {

using internal::first_child;
using internal::state_of;

// The kinds that can stand among an element's children. Attributes, document nodes and DTDs are
// refused; NodeList::erase uses the same test to choose what it frees.
bool insertable(xmlNodePtr node) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE:
      return true;
    default:
      return false;
  }
}

// Climbs from `node` to the top of its tree, `node` itself included. Linking a node below itself
// would close a cycle that no walk of the tree could leave.
bool is_same_or_ancestor(xmlNodePtr candidate, xmlNodePtr node) {
  for (xmlNodePtr cur = node; cur != nullptr; cur = cur->parent) {
    if (cur == candidate) {
      return true;
    }
  }
  return false;
}

// Takes `node` out of wherever it is (its tree, or its document's orphans) and
// moves it into `doc`, ready to be linked. False when it cannot be inserted at
// `anchor` (wrong kind, or `anchor` lies inside it).
bool prepare_for_insertion(xmlNodePtr node, xmlNodePtr anchor, xmlDocPtr doc) {
  // Tested before anything is unlinked, so a refused node stays exactly where it was.
  if (!insertable(node) || is_same_or_ancestor(node, anchor)) {
    return false;
  }
  // Done before adopt, while the node still belongs to the document whose orphans hold it. A
  // linked node left in that set would have two owners.
  if (node->parent == nullptr) {
    state_of(node).orphans.erase(node);
  } else {
    xmlUnlinkNode(node);
  }
  internal::adopt(node, doc);
  return true;
}

// Detached, but kept (and freed) by its document.
void detach(xmlNodePtr node) {
  // Already detached, so a second removal does nothing.
  if (node->parent == nullptr) {
    return;
  }
  xmlUnlinkNode(node);
  state_of(node).orphans.insert(node);
}

// Linking by hand: xmlAddChild and its siblings merge adjacent text nodes and
// free the inserted one, which a handle may still point at.
using internal::link_last_child;

// `anchor` must have a parent and `node` must already be unlinked: its old neighbours are not
// looked at here. When `anchor` was the last child, the parent's `last` has to move to `node`.
void link_after(xmlNodePtr anchor, xmlNodePtr node) {
  node->parent = anchor->parent;
  node->prev = anchor;
  node->next = anchor->next;
  if (anchor->next != nullptr) {
    anchor->next->prev = node;
  } else {
    anchor->parent->last = node;
  }
  anchor->next = node;
}

// The mirror of link_after, with the same preconditions; here the parent's `children` moves when
// `anchor` was the first child.
void link_before(xmlNodePtr anchor, xmlNodePtr node) {
  node->parent = anchor->parent;
  node->next = anchor;
  node->prev = anchor->prev;
  if (anchor->prev != nullptr) {
    anchor->prev->next = node;
  } else {
    anchor->parent->children = node;
  }
  anchor->prev = node;
}

bool can_hold_children(xmlNodePtr node) {
  return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE;
}

void detach_children(xmlNodePtr node) {
  xmlNodePtr child = first_child(node);
  while (child != nullptr) {
    // Read before the detach, because unlinking clears the child's sibling pointers.
    xmlNodePtr next = child->next;
    detach(child);
    child = next;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Node: changing
// ---------------------------------------------------------------------------

void Node::set_text_content(std::string_view text) const {
  switch (raw_->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: {
      xmlNodePtr only = raw_->children;
      // A single ordinary text child is rewritten in place, so handles to it stay valid. The name
      // is compared by pointer: an unescaped text node, such as held markup, has another name and
      // is replaced, since new text put in it would be written out without escaping.
      if (only != nullptr && only == raw_->last && only->type == XML_TEXT_NODE &&
          only->name == xmlStringText) {
        if (raw_->type == XML_ELEMENT_NODE) {
          internal::set_compact_text(only, text);
        } else {
          xmlNodeSetContentLen(only, reinterpret_cast<const xmlChar*>(text.data()),
                               static_cast<int>(text.size()));
        }
        break;
      }
      // The old children are detached, not freed, so handles to them can still be used.
      detach_children(raw_);
      xmlNodePtr text_node =
          raw_->type == XML_ELEMENT_NODE
              ? internal::new_compact_text(raw_->doc, text)
              : xmlNewDocTextLen(raw_->doc, reinterpret_cast<const xmlChar*>(text.data()),
                                 static_cast<int>(text.size()));
      if (text_node != nullptr) {
        link_last_child(raw_, text_node);
      }
      break;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      xmlNodeSetContentLen(raw_, reinterpret_cast<const xmlChar*>(text.data()),
                           static_cast<int>(text.size()));
      break;
    default:
      break;
  }
}

void Node::set_inner_markup(std::string_view markup) const {
  if (raw_->type != XML_ELEMENT_NODE) {
    return;
  }
  // Parsed first: the new nodes are the document's orphans until linked.
  NodeList nodes = internal::parse_fragment_into(state_of(raw_), markup);
  // Markup that yields no nodes therefore leaves the element empty.
  detach_children(raw_);
  append_child(nodes);
}

void Node::set_attribute(std::string_view attribute_name, std::string_view value) const {
  if (raw_->type != XML_ELEMENT_NODE) {
    return;
  }
  // xmlSetProp needs terminated strings, which a string_view does not promise. An attribute of
  // that name that already exists gets the new value.
  const std::string name_text(attribute_name);
  const std::string value_text(value);
  xmlSetProp(raw_, internal::xml_chars(name_text), internal::xml_chars(value_text));
}

// Moves the node rather than copying it: with children a, b, appending a again gives b, a.
void Node::append_child(const Node& node) const {
  if (!can_hold_children(raw_) || !prepare_for_insertion(node.raw_, raw_, raw_->doc)) {
    return;
  }
  link_last_child(raw_, node.raw_);
}

void Node::append_child(const NodeList& nodes) const {
  for (const Node& node : nodes) {
    append_child(node);
  }
}

// When this node cannot hold children, the parsed nodes stay detached and are kept by the
// document.
void Node::append_child(std::string_view markup) const {
  append_child(internal::parse_fragment_into(state_of(raw_), markup));
}

void Node::insert_after(const Node& node) const {
  // A node without a parent has no place for siblings, so nothing is moved.
  if (raw_->parent == nullptr || node.raw_ == raw_ ||
      !prepare_for_insertion(node.raw_, raw_, raw_->doc)) {
    return;
  }
  link_after(raw_, node.raw_);
}

void Node::insert_after(const NodeList& nodes) const {
  Node anchor = *this;
  for (const Node& node : nodes) {
    if (node == *this) {
      continue;
    }
    anchor.insert_after(node);
    // The anchor advances only when the insertion took place. For x, y, z with y refused, z still
    // lands right after x; an anchor moved to y would send z wherever y is.
    if (node.raw_->prev == anchor.raw_) {
      anchor = node;
    }
  }
}

void Node::insert_after(std::string_view markup) const {
  insert_after(internal::parse_fragment_into(state_of(raw_), markup));
}

void Node::insert_before(const Node& node) const {
  if (raw_->parent == nullptr || node.raw_ == raw_ ||
      !prepare_for_insertion(node.raw_, raw_, raw_->doc)) {
    return;
  }
  link_before(raw_, node.raw_);
}

void Node::insert_before(std::string_view markup) const {
  // Each node goes directly before this one, so the order holds without moving an anchor: a, then
  // a, b, both in front.
  for (const Node& node : internal::parse_fragment_into(state_of(raw_), markup)) {
    insert_before(node);
  }
}

void Node::replace_with(std::string_view markup) const {
  // Inserted while this node still marks the place; once removed it has no parent and
  // insert_before would do nothing.
  insert_before(markup);
  remove();
}

void Node::remove() const {
  detach(raw_);
}

Node Node::deep_copy() const {
  xmlDocPtr doc = raw_->doc;
  xmlNodePtr copy = nullptr;
  switch (raw_->type) {
    case XML_DTD_NODE:
      copy = reinterpret_cast<xmlNodePtr>(xmlCopyDtd(reinterpret_cast<xmlDtdPtr>(raw_)));
      // The copy has to belong to this document before state_of looks up the orphans that will
      // keep it.
      if (copy != nullptr) {
        xmlSetTreeDoc(copy, doc);
      }
      break;
    case XML_ATTRIBUTE_NODE:
      copy = reinterpret_cast<xmlNodePtr>(xmlCopyProp(nullptr, reinterpret_cast<xmlAttrPtr>(raw_)));
      if (copy != nullptr) {
        xmlSetTreeDoc(copy, doc);
      }
      break;
    case XML_DOCUMENT_NODE: {
      // A document node cannot live inside another document: its root element
      // stands for it.
      xmlNodePtr root = xmlDocGetRootElement(doc);
      copy = root != nullptr ? internal::copy_subtree(root, doc)
                             : xmlNewDocText(doc, reinterpret_cast<const xmlChar*>(""));
      break;
    }
    default:
      copy = internal::copy_subtree(raw_, doc);
      break;
  }
  // An empty text node stands in for a copy that could not be made, so the returned handle always
  // points at a node.
  if (copy == nullptr) {
    copy = xmlNewDocText(doc, reinterpret_cast<const xmlChar*>(""));
  }
  state_of(copy).orphans.insert(copy);
  return Node(copy);
}

// ---------------------------------------------------------------------------
// NodeList
// ---------------------------------------------------------------------------

std::optional<Node> NodeList::first() const {
  if (nodes_.empty()) {
    return std::nullopt;
  }
  return nodes_.front();
}

std::optional<Node> NodeList::last() const {
  if (nodes_.empty()) {
    return std::nullopt;
  }
  return nodes_.back();
}

std::string NodeList::text_content() const {
  std::string out;
  for (const Node& node : nodes_) {
    out += node.text_content();
  }
  return out;
}

std::string NodeList::serialize() const {
  std::string out;
  for (const Node& node : nodes_) {
    out += node.serialize();
  }
  return out;
}

// An entry that lies inside another entry is cut out of it too, and both end up as separate
// orphans.
void NodeList::remove() const {
  for (const Node& node : nodes_) {
    detach(node.raw());
  }
}

// Unlike remove, this frees the nodes with everything still below them: handles to them or into
// them must not be used afterwards. Kinds that are not insertable are only detached.
void NodeList::erase() const {
  std::vector<xmlNodePtr> doomed;
  doomed.reserve(nodes_.size());
  for (const Node& node : nodes_) {
    if (insertable(node.raw())) {
      doomed.push_back(node.raw());
    } else {
      detach(node.raw());
    }
  }
  // Sorted by address just to bring duplicates together; a node listed twice would otherwise be
  // freed twice.
  std::sort(doomed.begin(), doomed.end());
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  // Every entry is cut out first, so that an entry inside another is its own
  // tree when the frees come.
  for (xmlNodePtr node : doomed) {
    if (node->parent == nullptr) {
      // Taken out of the orphans as well, or the document would later free it again.
      state_of(node).orphans.erase(node);
    } else {
      xmlUnlinkNode(node);
    }
  }
  for (xmlNodePtr node : doomed) {
    xmlFreeNode(node);
  }
}

}  // namespace pairloom::document
