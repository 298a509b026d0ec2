#pragma once
// The xmeml tree: Document, Node and NodeList, a thin RAII layer over libxml2
// that gives every part of the engine the same query and editing semantics.
//
// Ownership. A Document owns every node created in it. A Node is a handle
// (a non-owning pointer) and stays valid as long as its Document lives, also
// after `remove` detached it: detached nodes are kept by their Document and
// freed with it. Inserting a node that belongs to another Document moves it
// there (the receiving Document takes it over). Nothing is freed while a
// handle could still point at it, so stale handles never dangle within the
// lifetime of the owning Document; the one exception is NodeList::erase, for
// nodes the caller knows no handle points into. Setting the text of an
// element whose only child is text rewrites that text node in place.
//
// Queries. `first_match` and `all_matches` take XPath 1.0 expressions.
// `select_all` takes a name path: "a/b/c" selects every `a` at any depth below
// the context node and then the direct children named `b`, then `c` (it equals
// `all_matches(".//a/b/c")`); a path starting with "/" or "./" is plain XPath.
// Results are in document order without duplicates.
//
// Building. New elements, text and comments are made with libxml2's node
// functions (new_element, append_element, append_text, ...), their values
// held as data; markup given as text (parse_fragment and the markup forms of
// the changing operations) goes through libxml2's parser.
//
// Safety. Parsing never touches the network, never loads a DTD or an external
// entity; the parser's own limits refuse entity-expansion bombs. References to
// internal entities are replaced by their text right after parsing, within a
// size limit for the whole document (exceeding it is a parse problem), so no
// tree holds an entity reference and reading never expands one; external
// entities read as nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;
struct _xmlDoc;

namespace pairloom::document {

class Document;
class NodeList;

// One problem reported by the parser: its line in the parsed text (from 1;
// 0 when the parser gave none) and its message.
struct ParseProblem {
  int line = 0;
  std::string message;
};

enum class NodeKind {
  element,
  text,
  document,
  document_type,
  comment,
  processing_instruction,
  other
};

class Node {
 public:
  // Wraps a libxml2 node; for the engine's own layers only.
  explicit Node(_xmlNode* raw) : raw_(raw) {}

  // --- Queries (this node is the context) ---
  [[nodiscard]] std::optional<Node> first_match(std::string_view xpath) const;
  [[nodiscard]] NodeList all_matches(std::string_view xpath) const;
  [[nodiscard]] NodeList select_all(std::string_view name_path) const;
  [[nodiscard]] std::optional<Node> select_first(std::string_view name_path) const;
  // The elements reached from this node by child steps only: "a/b/c" selects
  // the children named `a`, their children named `b`, then `c` (it equals
  // `all_matches("./a/b/c")`, without evaluating XPath), in document order.
  [[nodiscard]] NodeList select_children(std::string_view name_path) const;
  [[nodiscard]] std::optional<Node> select_first_child(std::string_view name_path) const;
  // For each of `names`, every element of that name below this node, in
  // document order: as select_all of each name, in one walk.
  [[nodiscard]] std::vector<NodeList> select_each(const std::vector<std::string_view>& names) const;

  // --- Reading ---
  [[nodiscard]] NodeKind kind() const;
  [[nodiscard]] bool is_element() const { return kind() == NodeKind::element; }
  // The element's name; for a document type declaration, the name it declares.
  [[nodiscard]] std::string name() const;
  // True when this is an element of the given name (cheaper than name()).
  [[nodiscard]] bool is_element_named(std::string_view element_name) const;
  // None when the attribute is absent; an empty value is the empty text.
  [[nodiscard]] std::optional<std::string> attribute(std::string_view attribute_name) const;
  // Whether the element's start tag holds more than its name: an attribute or
  // a namespace declaration. False for other nodes.
  [[nodiscard]] bool has_attributes() const;
  // All character data of the node and its descendants, decoded.
  [[nodiscard]] std::string text_content() const;
  // The children written as markup, with &, < and > in text escaped.
  [[nodiscard]] std::string inner_markup() const;
  // The parent; the document node for the root element; none when detached.
  [[nodiscard]] std::optional<Node> parent() const;
  [[nodiscard]] NodeList children() const;
  // First child element of the given name, or none (a cheap "name" child step).
  [[nodiscard]] std::optional<Node> child_element(std::string_view element_name) const;
  [[nodiscard]] std::optional<Node> previous_sibling() const;
  [[nodiscard]] std::string serialize() const;

  // --- Changing ---
  // These change the tree, not the handle, so they are callable on a const Node.
  // Replaces all children by one text node; the characters are data, never markup.
  void set_text_content(std::string_view text) const;
  // Replaces all children by the nodes parsed from the markup.
  void set_inner_markup(std::string_view markup) const;
  void set_attribute(std::string_view attribute_name, std::string_view value) const;
  void append_child(const Node& node) const;
  void append_child(const NodeList& nodes) const;
  void append_child(std::string_view markup) const;
  void insert_after(const Node& node) const;
  void insert_after(const NodeList& nodes) const;
  void insert_after(std::string_view markup) const;
  void insert_before(const Node& node) const;
  void insert_before(std::string_view markup) const;
  // The nodes parsed from the markup take this node's place; this node is detached.
  void replace_with(std::string_view markup) const;
  // Detaches the node from its parent; it stays valid and can be inserted again.
  void remove() const;
  // A detached copy with all attributes and descendants, in the same Document.
  [[nodiscard]] Node deep_copy() const;

  // --- Building: new nodes of this node's Document ---
  // Values are data, never markup: they are written escaped. A new node is
  // detached (kept by the Document) until inserted with append_child,
  // insert_after or insert_before; the append_ functions insert it at once.
  // An element; `text`, when not empty, becomes its one text child (an empty
  // element has no child, and is written "<name/>").
  [[nodiscard]] Node new_element(std::string_view element_name, std::string_view text = {}) const;
  [[nodiscard]] Node new_text(std::string_view text) const;
  // A comment cannot hold "--" nor end with "-": such a text gets a space
  // after the first hyphen of every pair, and after a final hyphen.
  [[nodiscard]] Node new_comment(std::string_view text) const;
  // The new element or text as this element's last child (a new text node
  // stands on its own, never merged with text before it). Returns it.
  Node append_element(std::string_view element_name, std::string_view text = {}) const;
  Node append_text(std::string_view text) const;

  [[nodiscard]] _xmlNode* raw() const { return raw_; }
  friend bool operator==(const Node& a, const Node& b) { return a.raw_ == b.raw_; }

 private:
  _xmlNode* raw_;
};

class NodeList {
 public:
  NodeList() = default;
  explicit NodeList(std::vector<Node> nodes) : nodes_(std::move(nodes)) {}

  [[nodiscard]] std::size_t size() const { return nodes_.size(); }
  [[nodiscard]] bool empty() const { return nodes_.empty(); }
  [[nodiscard]] std::optional<Node> first() const;
  [[nodiscard]] std::optional<Node> last() const;
  [[nodiscard]] const Node& operator[](std::size_t i) const { return nodes_[i]; }
  [[nodiscard]] auto begin() const { return nodes_.begin(); }
  [[nodiscard]] auto end() const { return nodes_.end(); }
  void push_back(const Node& node) { nodes_.push_back(node); }

  // The entries' text contents, concatenated in order.
  [[nodiscard]] std::string text_content() const;
  // The entries' markup, concatenated in order.
  [[nodiscard]] std::string serialize() const;
  // Detaches every entry.
  void remove() const;
  // Detaches and frees every entry with its descendants at once, so a long
  // run of edits does not keep what it took out. Handles to the entries or
  // into them must not be used afterwards.
  void erase() const;

 private:
  std::vector<Node> nodes_;
};

struct ParsedDocument;

class Document {
 public:
  // parse_document: parses in recovering mode. Malformed input still yields the
  // tree the parser could build, with its problems listed.
  [[nodiscard]] static ParsedDocument parse(std::string_view xml_text);

  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document();

  // The document node, as context for queries that start above the root element.
  [[nodiscard]] Node node() const;
  // The root element, or none for a document without one.
  [[nodiscard]] std::optional<Node> root() const;

  [[nodiscard]] std::optional<Node> first_match(std::string_view xpath) const;
  [[nodiscard]] NodeList all_matches(std::string_view xpath) const;
  [[nodiscard]] NodeList select_all(std::string_view name_path) const;
  [[nodiscard]] std::optional<Node> select_first(std::string_view name_path) const;
  // Top-level nodes in file order: the document type declaration, the root
  // element, comments and processing instructions.
  [[nodiscard]] NodeList children() const;

  // The whole document as text: an XML declaration naming the document's
  // encoding, the document type declaration when there is one, then the root
  // element, whitespace text written as it is.
  [[nodiscard]] std::string serialize() const;
  // The same text handed to `sink` piece by piece as it is written; false when
  // it could not be serialised or the sink returned false.
  [[nodiscard]] bool serialize_to(const std::function<bool(std::string_view)>& sink) const;

  // An independent copy of everything, the document type declaration included.
  [[nodiscard]] Document deep_copy() const;

  // parse_fragment: well-formed markup (several top-level nodes allowed) parsed
  // into nodes owned by this Document and in no tree yet. For markup that
  // comes as text; the engine's own elements are built with new_element.
  [[nodiscard]] NodeList parse_fragment(std::string_view markup) const;

  // New detached nodes of this Document, as Node::new_element, new_text and
  // new_comment make them.
  [[nodiscard]] Node new_element(std::string_view element_name, std::string_view text = {}) const;
  [[nodiscard]] Node new_text(std::string_view text) const;
  [[nodiscard]] Node new_comment(std::string_view text) const;

  [[nodiscard]] _xmlDoc* raw() const;

 private:
  struct Impl;
  explicit Document(_xmlDoc* raw);
  Impl* impl_;
  friend struct ParsedDocument;
  friend class Node;
};

struct ParsedDocument {
  Document document;
  std::vector<ParseProblem> problems;
};

// Quotes an id taken from a document as an XPath string literal, with a quote
// character the id does not contain. None when the id holds both quote
// characters: such an id cannot be written as a literal and must be compared
// node by node (find_element_with_id does that).
[[nodiscard]] std::optional<std::string> xpath_literal(std::string_view text);

// The first element named `element_name`, anywhere below `context` (in document
// order), whose `id` attribute equals `id` exactly. Safe for any id text.
[[nodiscard]] std::optional<Node> find_element_with_id(const Node& context,
                                                       std::string_view element_name,
                                                       std::string_view id);

}  // namespace pairloom::document
