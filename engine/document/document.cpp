// Document and Node: ownership, reading and editing of the tree.
#include "engine/document/document.h"

#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/document/document_internal.h"

namespace pairloom::document {
namespace internal {

DocumentState::~DocumentState() {
  for (auto& entry : compiled) {
    xmlXPathFreeCompExpr(entry.second);
  }
  if (xpath_context != nullptr) {
    xmlXPathFreeContext(xpath_context);
  }
}

DocumentState& state_of(xmlNodePtr node) {
  return *static_cast<DocumentState*>(node->doc->_private);
}

void adopt(xmlNodePtr node, xmlDocPtr doc) {
  // No tree holds an entity reference (they are flattened right after
  // parsing), so nothing in the subtree points at the old document's
  // declarations.
  if (node->doc != doc) {
    xmlSetTreeDoc(node, doc);
  }
}

void link_last_child(xmlNodePtr parent, xmlNodePtr node) {
  node->parent = parent;
  node->prev = parent->last;
  node->next = nullptr;
  if (parent->last != nullptr) {
    parent->last->next = node;
  } else {
    parent->children = node;
  }
  parent->last = node;
}

}  // namespace internal

namespace {

using internal::state_of;
using internal::view;

// The character data of a subtree. Entity references never survive loading
// (parsing replaces them by their text, within a budget), so there is nothing
// to expand here: only text and CDATA nodes hold characters.
struct TextCollector {
  std::string out;

  void collect_children(xmlNodePtr first) {
    for (xmlNodePtr cur = first; cur != nullptr; cur = cur->next) {
      collect(cur);
    }
  }

  void collect(xmlNodePtr node) {
    switch (node->type) {
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        out.append(view(node->content));
        break;
      case XML_ELEMENT_NODE:
      case XML_DOCUMENT_NODE:
      case XML_ATTRIBUTE_NODE:
      case XML_DOCUMENT_FRAG_NODE:
        collect_children(node->children);
        break;
      default:
        break;
    }
  }
};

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
  if (!insertable(node) || is_same_or_ancestor(node, anchor)) {
    return false;
  }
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
  if (node->parent == nullptr) {
    return;
  }
  xmlUnlinkNode(node);
  state_of(node).orphans.insert(node);
}

// Linking by hand: xmlAddChild and its siblings merge adjacent text nodes and
// free the inserted one, which a handle may still point at.
using internal::link_last_child;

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

// Children of a node that may have real children (entity references point
// their `children` at a declaration instead).
xmlNodePtr first_child(xmlNodePtr node) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_DOCUMENT_FRAG_NODE:
      return node->children;
    default:
      return nullptr;
  }
}

void detach_children(xmlNodePtr node) {
  xmlNodePtr child = first_child(node);
  while (child != nullptr) {
    xmlNodePtr next = child->next;
    detach(child);
    child = next;
  }
}

std::string dump(xmlNodePtr node) {
  std::string out;
  xmlBufferPtr buffer = xmlBufferCreate();
  if (buffer == nullptr) {
    return out;
  }
  if (xmlNodeDump(buffer, node->doc, node, 0, 0) >= 0) {
    out.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
               static_cast<std::size_t>(xmlBufferLength(buffer)));
  }
  xmlBufferFree(buffer);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Document
// ---------------------------------------------------------------------------

Document::Document(_xmlDoc* raw) : impl_(new Impl) {
  impl_->doc = raw;
  raw->_private = static_cast<internal::DocumentState*>(impl_);
}

Document::Document(Document&& other) noexcept : impl_(std::exchange(other.impl_, nullptr)) {}

Document& Document::operator=(Document&& other) noexcept {
  if (this != &other) {
    Document old(std::move(*this));
    impl_ = std::exchange(other.impl_, nullptr);
  }
  return *this;
}

Document::~Document() {
  if (impl_ == nullptr) {
    return;
  }
  for (xmlNodePtr orphan : impl_->orphans) {
    xmlFreeNode(orphan);
  }
  impl_->orphans.clear();
  xmlDocPtr doc = impl_->doc;
  delete impl_;
  xmlFreeDoc(doc);
}

Node Document::node() const {
  return Node(reinterpret_cast<xmlNodePtr>(impl_->doc));
}

std::optional<Node> Document::root() const {
  xmlNodePtr root = xmlDocGetRootElement(impl_->doc);
  if (root == nullptr) {
    return std::nullopt;
  }
  return Node(root);
}

std::optional<Node> Document::first_match(std::string_view xpath) const {
  return node().first_match(xpath);
}
NodeList Document::all_matches(std::string_view xpath) const {
  return node().all_matches(xpath);
}
NodeList Document::select_all(std::string_view name_path) const {
  return node().select_all(name_path);
}
std::optional<Node> Document::select_first(std::string_view name_path) const {
  return node().select_first(name_path);
}
NodeList Document::children() const {
  return node().children();
}

std::string Document::serialize() const {
  // Written straight into the result, which has room for four times the
  // source text (a run with multiclips writes about two and a half times its
  // input; pages never written cost nothing), so a large document is neither
  // copied nor regrown as it is written.
  std::string out;
  out.reserve(4 * impl_->source_bytes);
  const bool written = serialize_to([&out](std::string_view piece) {
    out.append(piece);
    return true;
  });
  if (!written) {
    out.clear();
  }
  return out;
}

bool Document::serialize_to(const std::function<bool(std::string_view)>& sink) const {
  xmlDocPtr doc = impl_->doc;
  const char* encoding =
      doc->encoding != nullptr ? reinterpret_cast<const char*>(doc->encoding) : "UTF-8";
  // The tree holds UTF-8, so a UTF-8 document needs no converter on the way out.
  xmlCharEncodingHandlerPtr encoder = nullptr;
  if (xmlStrcasecmp(reinterpret_cast<const xmlChar*>(encoding),
                    reinterpret_cast<const xmlChar*>("UTF-8")) != 0) {
    encoder = xmlFindCharEncodingHandler(encoding);
    if (encoder == nullptr) {
      return false;
    }
  }
  // libxml2 hands over its buffer each time it fills (a few kilobytes).
  const auto write = [](void* context, const char* bytes, int length) {
    const auto& to = *static_cast<const std::function<bool(std::string_view)>*>(context);
    return to(std::string_view(bytes, static_cast<std::size_t>(length))) ? length : -1;
  };
  xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(
      write, nullptr, const_cast<std::function<bool(std::string_view)>*>(&sink), encoder);
  if (buffer == nullptr) {
    if (encoder != nullptr) {
      xmlCharEncCloseFunc(encoder);
    }
    return false;
  }
  return xmlSaveFormatFileTo(buffer, doc, encoding, 0) >= 0;
}

Document Document::deep_copy() const {
  xmlDocPtr copy = internal::copy_document(impl_->doc);
  if (copy == nullptr) {
    copy = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    internal::share_dictionary(copy);
  }
  Document document(copy);
  document.impl_->source_bytes = impl_->source_bytes;
  return document;
}

_xmlDoc* Document::raw() const {
  return impl_->doc;
}

// ---------------------------------------------------------------------------
// Node: reading
// ---------------------------------------------------------------------------

NodeKind Node::kind() const {
  switch (raw_->type) {
    case XML_ELEMENT_NODE:
      return NodeKind::element;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
      return NodeKind::text;
    case XML_DOCUMENT_NODE:
      return NodeKind::document;
    case XML_DTD_NODE:
      return NodeKind::document_type;
    case XML_COMMENT_NODE:
      return NodeKind::comment;
    case XML_PI_NODE:
      return NodeKind::processing_instruction;
    default:
      return NodeKind::other;
  }
}

std::string Node::name() const {
  if (raw_->type == XML_DOCUMENT_NODE) {
    return {};
  }
  return std::string(view(raw_->name));
}

bool Node::is_element_named(std::string_view element_name) const {
  return internal::element_named(raw_, element_name);
}

std::optional<std::string> Node::attribute(std::string_view attribute_name) const {
  if (raw_->type != XML_ELEMENT_NODE) {
    return std::nullopt;
  }
  for (xmlAttrPtr property = raw_->properties; property != nullptr; property = property->next) {
    if (property->ns == nullptr && view(property->name) == attribute_name) {
      xmlNodePtr value = property->children;
      if (value == nullptr) {
        return std::string{};
      }
      if (value->next == nullptr && value->type == XML_TEXT_NODE) {
        return std::string(view(value->content));
      }
      TextCollector collector;
      collector.collect_children(value);
      return std::move(collector.out);
    }
  }
  return std::nullopt;
}

std::string Node::text_content() const {
  switch (raw_->type) {
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      return std::string(view(raw_->content));
    default: {
      TextCollector collector;
      collector.collect(raw_);
      return std::move(collector.out);
    }
  }
}

std::string Node::inner_markup() const {
  std::string out;
  for (xmlNodePtr child = first_child(raw_); child != nullptr; child = child->next) {
    out += dump(child);
  }
  return out;
}

std::optional<Node> Node::parent() const {
  if (raw_->parent == nullptr) {
    return std::nullopt;
  }
  return Node(raw_->parent);
}

NodeList Node::children() const {
  std::vector<Node> nodes;
  for (xmlNodePtr child = first_child(raw_); child != nullptr; child = child->next) {
    nodes.emplace_back(child);
  }
  return NodeList(std::move(nodes));
}

std::optional<Node> Node::child_element(std::string_view element_name) const {
  for (xmlNodePtr child = first_child(raw_); child != nullptr; child = child->next) {
    if (internal::element_named(child, element_name)) {
      return Node(child);
    }
  }
  return std::nullopt;
}

std::optional<Node> Node::previous_sibling() const {
  if (raw_->prev == nullptr) {
    return std::nullopt;
  }
  return Node(raw_->prev);
}

std::string Node::serialize() const {
  return dump(raw_);
}

// ---------------------------------------------------------------------------
// Node: changing
// ---------------------------------------------------------------------------

void Node::set_text_content(std::string_view text) const {
  switch (raw_->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: {
      xmlNodePtr only = raw_->children;
      if (only != nullptr && only == raw_->last && only->type == XML_TEXT_NODE &&
          only->name == xmlStringText) {
        xmlNodeSetContentLen(only, reinterpret_cast<const xmlChar*>(text.data()),
                             static_cast<int>(text.size()));
        break;
      }
      detach_children(raw_);
      xmlNodePtr text_node = xmlNewDocTextLen(
          raw_->doc, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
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
  detach_children(raw_);
  append_child(nodes);
}

void Node::set_attribute(std::string_view attribute_name, std::string_view value) const {
  if (raw_->type != XML_ELEMENT_NODE) {
    return;
  }
  const std::string name_text(attribute_name);
  const std::string value_text(value);
  xmlSetProp(raw_, internal::xml_chars(name_text), internal::xml_chars(value_text));
}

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

void Node::append_child(std::string_view markup) const {
  append_child(internal::parse_fragment_into(state_of(raw_), markup));
}

void Node::insert_after(const Node& node) const {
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
  for (const Node& node : internal::parse_fragment_into(state_of(raw_), markup)) {
    insert_before(node);
  }
}

void Node::replace_with(std::string_view markup) const {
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

void NodeList::remove() const {
  for (const Node& node : nodes_) {
    detach(node.raw());
  }
}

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
  std::sort(doomed.begin(), doomed.end());
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  // Every entry is cut out first, so that an entry inside another is its own
  // tree when the frees come.
  for (xmlNodePtr node : doomed) {
    if (node->parent == nullptr) {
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
