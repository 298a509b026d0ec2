// Document and Node: ownership, reading and editing of the tree.
#include "engine/document/document.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/document/document_internal.h"

namespace pairloom::document {
namespace internal {

// Frees only what the XPath queries keep. The tree and the detached nodes are left to ~Document.
DocumentState::~DocumentState() {
  for (auto& entry : compiled) {
    xmlXPathFreeCompExpr(entry.second);
  }
  if (xpath_context != nullptr) {
    xmlXPathFreeContext(xpath_context);
  }
}

// Works only for nodes whose document was wrapped by a Document, since its constructor is what
// fills `_private`.
DocumentState& state_of(xmlNodePtr node) {
  return *static_cast<DocumentState*>(node->doc->_private);
}

void adopt(xmlNodePtr node, xmlDocPtr doc) {
  // No tree holds an entity reference (they are flattened right after
  // parsing), so nothing in the subtree points at the old document's
  // declarations.
  if (node->doc != doc) {
    // Only the subtree's document pointers and what hangs on them change here; the links to parent
    // and siblings are left as they were. The test above spares a walk of the subtree when the
    // node is already at home.
    xmlSetTreeDoc(node, doc);
  }
}

// Links by hand because xmlAddChild may merge a text node into the text before it and free the new
// one, which would leave its handle dangling. The node must already be detached, as its old links
// are overwritten without mending its former neighbours, and its document pointer is not touched.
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

}  // namespace internal

namespace {

using internal::first_child;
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
      // Comments and processing instructions add nothing to the text around them: "a", a comment
      // and "b" collect as "ab".
      default:
        break;
    }
  }
};

// Level 0 and format 0 keep libxml2 from adding indentation, so whitespace stays as it is in the
// tree. A failure gives the empty text, which callers can't tell from a node that writes nothing.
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
  // The cast must come before the pointer turns into void*, because state_of casts back to
  // DocumentState and not to Impl.
  raw->_private = static_cast<internal::DocumentState*>(impl_);
}

// The state lives on the heap and the tree points at that, not at the Document, so a move needs no
// changes in the tree. The source is left with a null `impl_`, fit only to be destroyed or
// assigned to.
Document::Document(Document&& other) noexcept : impl_(std::exchange(other.impl_, nullptr)) {}

Document& Document::operator=(Document&& other) noexcept {
  if (this != &other) {
    // Takes over the present tree and frees it at the end of this block, when `impl_` already
    // holds the new one. Handles into the former tree end there.
    Document old(std::move(*this));
    impl_ = std::exchange(other.impl_, nullptr);
  }
  return *this;
}

Document::~Document() {
  if (impl_ == nullptr) {
    return;
  }
  // Detached nodes are out of xmlFreeDoc's reach and must go first: xmlFreeNode asks the node's
  // document for its dictionary to tell shared strings from those it has to free.
  for (xmlNodePtr orphan : impl_->orphans) {
    xmlFreeNode(orphan);
  }
  impl_->orphans.clear();
  xmlDocPtr doc = impl_->doc;
  delete impl_;
  xmlFreeDoc(doc);
}

Node Document::node() const {
  // libxml2 lays out xmlDoc and xmlNode alike up to the `doc` member, which in a document points
  // to itself, so links, type and state_of work on this handle. Members beyond that, such as
  // `content` or `properties`, must not be read through it.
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
  // A failure may come after some pieces have been appended; the partial text is dropped so that
  // nobody takes it for a whole document.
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
  // The comparison ignores case, so "utf-8" needs no converter either. An encoding libxml2 does
  // not know ends the call before the sink has received anything.
  if (xmlStrcasecmp(reinterpret_cast<const xmlChar*>(encoding),
                    reinterpret_cast<const xmlChar*>("UTF-8")) != 0) {
    encoder = xmlFindCharEncodingHandler(encoding);
    if (encoder == nullptr) {
      return false;
    }
  }
  // libxml2 hands over its buffer each time it fills (a few kilobytes).
  const auto write = [](void* context, const char* bytes, int length) {
    // The sink travels through the context pointer because libxml2 takes a plain C function, which
    // a lambda with captures can't become. Returning -1 is how a refusing sink is reported to
    // libxml2 as a write error.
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
  // xmlSaveFormatFileTo closes the buffer whether or not it succeeds, so it must not be closed
  // again here.
  return xmlSaveFormatFileTo(buffer, doc, encoding, 0) >= 0;
}

Document Document::deep_copy() const {
  xmlDocPtr copy = internal::copy_document(impl_->doc);
  // When the tree can't be copied the result is a document without a root element, which callers
  // can notice through root().
  if (copy == nullptr) {
    copy = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    internal::share_dictionary(copy);
  }
  Document document(copy);
  // Carried over so that serialize() reserves as much for the copy as for the original.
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
  // A document is not a full xmlNode, and its `name` member is not an element name. Other nodes
  // give libxml2's own name, which is "text" for a text node.
  if (raw_->type == XML_DOCUMENT_NODE) {
    return {};
  }
  return std::string(view(raw_->name));
}

bool Node::is_element_named(std::string_view element_name) const {
  return internal::element_named(raw_, element_name);
}

bool Node::has_attributes() const {
  // libxml2 keeps namespace declarations in `nsDef`, apart from the attributes, so an element with
  // only an xmlns declaration needs the second test.
  return raw_->type == XML_ELEMENT_NODE && (raw_->properties != nullptr || raw_->nsDef != nullptr);
}

std::optional<std::string> Node::attribute(std::string_view attribute_name) const {
  if (raw_->type != XML_ELEMENT_NODE) {
    return std::nullopt;
  }
  for (xmlAttrPtr property = raw_->properties; property != nullptr; property = property->next) {
    // Only attributes without a namespace match. The stored name has no prefix, so without the
    // `ns` test "href" would also find an xlink:href.
    if (property->ns == nullptr && view(property->name) == attribute_name) {
      xmlNodePtr value = property->children;
      if (value == nullptr) {
        return std::string{};
      }
      // The usual value is a single text node and is copied directly; a value split over several
      // nodes is joined by the collector below.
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
  // Asked directly, a comment or processing instruction gives its own content, although
  // TextCollector skips it inside an element.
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

// The list is a snapshot taken before returning, so callers may detach or insert children while
// going through it.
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

// Any kind of node counts, so in indented markup this is often the whitespace text before an
// element.
std::optional<Node> Node::previous_sibling() const {
  if (raw_->prev == nullptr) {
    return std::nullopt;
  }
  return Node(raw_->prev);
}

std::string Node::serialize() const {
  return dump(raw_);
}

}  // namespace pairloom::document
