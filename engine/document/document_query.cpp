// Queries: XPath expressions, name paths and id look-ups.
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <string>
#include <vector>

#include "engine/document/document.h"
#include "engine/document/document_internal.h"

namespace pairloom::document {
namespace {

using internal::element_named;
using internal::state_of;

// Compiled expressions kept per document; bounded because expressions may
// embed ids taken from the document.
constexpr std::size_t kCompiledExpressionLimit = 512;

void ignore_xpath_error(void* /*data*/, xmlErrorPtr /*error*/) {}

xmlXPathCompExprPtr compiled_expression(internal::DocumentState& state, std::string_view xpath) {
  std::string key(xpath);
  if (auto found = state.compiled.find(key); found != state.compiled.end()) {
    return found->second;
  }
  if (state.compiled.size() >= kCompiledExpressionLimit) {
    for (auto& entry : state.compiled) {
      xmlXPathFreeCompExpr(entry.second);
    }
    state.compiled.clear();
  }
  xmlXPathCompExprPtr compiled = xmlXPathCtxtCompile(state.xpath_context, internal::xml_chars(key));
  if (compiled != nullptr) {
    state.compiled.emplace(std::move(key), compiled);
  }
  return compiled;
}

// Every node the expression selects from `context`, in document order.
// Expressions that do not select nodes, or do not compile, select nothing.
std::vector<Node> evaluate(xmlNodePtr context, std::string_view xpath, bool first_only) {
  std::vector<Node> nodes;
  internal::ensure_libxml_ready();
  internal::DocumentState& state = state_of(context);
  if (state.xpath_context == nullptr) {
    state.xpath_context = xmlXPathNewContext(state.doc);
    if (state.xpath_context == nullptr) {
      return nodes;
    }
    state.xpath_context->error = ignore_xpath_error;
  }
  xmlXPathCompExprPtr compiled = compiled_expression(state, xpath);
  if (compiled == nullptr) {
    return nodes;
  }
  xmlXPathContextPtr xpath_context = state.xpath_context;
  xpath_context->node = context;
  xpath_context->contextSize = -1;
  xpath_context->proximityPosition = -1;
  xmlXPathObjectPtr result = xmlXPathCompiledEval(compiled, xpath_context);
  xpath_context->node = nullptr;
  if (result == nullptr) {
    return nodes;
  }
  if (result->type == XPATH_NODESET && result->nodesetval != nullptr) {
    xmlNodeSetPtr set = result->nodesetval;
    // Namespace nodes are temporary copies that die with the result.
    for (int i = 0; i < set->nodeNr; ++i) {
      xmlNodePtr node = set->nodeTab[i];
      if (node != nullptr && node->type != XML_NAMESPACE_DECL) {
        nodes.emplace_back(node);
        if (first_only) {
          break;
        }
      }
    }
  }
  xmlXPathFreeObject(result);
  return nodes;
}

bool is_plain_xpath(std::string_view path) {
  return path.starts_with("/") || path.starts_with("./");
}

bool is_name_char(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  if (first) {
    return letter;
  }
  return letter || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Splits a name path into its names; false when it is not a plain list of
// names (it is then evaluated as XPath below the node).
bool split_names(std::string_view path, std::vector<std::string_view>& names) {
  while (true) {
    const std::size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    if (name.empty()) {
      return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (!is_name_char(name[i], i == 0)) {
        return false;
      }
    }
    names.push_back(name);
    if (slash == std::string_view::npos) {
      return true;
    }
    path.remove_prefix(slash + 1);
  }
}

// True when `node` (named like the last name) sits at the end of a chain of
// parents named like the earlier names, the first of them strictly below the
// context (at depth >= 1 when `node` is at `depth`).
bool chain_matches(xmlNodePtr node, int depth, const std::vector<std::string_view>& names) {
  const auto steps = static_cast<int>(names.size()) - 1;
  if (depth - steps < 1) {
    return false;
  }
  xmlNodePtr cur = node->parent;
  for (auto index = names.size() - 1; index-- > 0;) {
    if (!element_named(cur, names[index])) {
      return false;
    }
    cur = cur->parent;
  }
  return true;
}

// Walks the elements strictly below `context` in document order; the result
// is therefore ordered and free of duplicates.
std::vector<Node> select_names(xmlNodePtr context, const std::vector<std::string_view>& names,
                               bool first_only) {
  std::vector<Node> nodes;
  if (context->type != XML_ELEMENT_NODE && context->type != XML_DOCUMENT_NODE) {
    return nodes;
  }
  const std::string_view last_name = names.back();
  xmlNodePtr cur = context->children;
  int depth = 1;
  while (cur != nullptr) {
    if (element_named(cur, last_name) && chain_matches(cur, depth, names)) {
      nodes.emplace_back(cur);
      if (first_only) {
        break;
      }
    }
    if (cur->type == XML_ELEMENT_NODE && cur->children != nullptr) {
      cur = cur->children;
      ++depth;
      continue;
    }
    while (cur != nullptr && cur->next == nullptr) {
      cur = cur->parent;
      --depth;
      if (cur == context) {
        cur = nullptr;
      }
    }
    if (cur != nullptr) {
      cur = cur->next;
    }
  }
  return nodes;
}

// Appends to `nodes` the elements reached from `parent` by child steps named
// like `names` from `step` on, in document order; stops at the first found
// when `first_only`.
void select_child_steps(xmlNodePtr parent, const std::vector<std::string_view>& names,
                        std::size_t step, bool first_only, std::vector<Node>& nodes) {
  for (xmlNodePtr child = internal::first_child(parent); child != nullptr; child = child->next) {
    if (!element_named(child, names[step])) {
      continue;
    }
    if (step + 1 == names.size()) {
      nodes.emplace_back(child);
    } else {
      select_child_steps(child, names, step + 1, first_only, nodes);
    }
    if (first_only && !nodes.empty()) {
      return;
    }
  }
}

std::vector<Node> select_by_children(xmlNodePtr context, std::string_view name_path,
                                     bool first_only) {
  std::vector<std::string_view> names;
  if (!split_names(name_path, names)) {
    return evaluate(context, "./" + std::string(name_path), first_only);
  }
  std::vector<Node> nodes;
  if (context->type == XML_ELEMENT_NODE || context->type == XML_DOCUMENT_NODE) {
    select_child_steps(context, names, 0, first_only, nodes);
  }
  return nodes;
}

// The elements strictly below `context` named like each of `names`, in
// document order, in one walk.
std::vector<NodeList> select_each_name(xmlNodePtr context,
                                       const std::vector<std::string_view>& names) {
  std::vector<NodeList> found(names.size());
  if (context->type != XML_ELEMENT_NODE && context->type != XML_DOCUMENT_NODE) {
    return found;
  }
  xmlNodePtr cur = context->children;
  while (cur != nullptr) {
    if (cur->type == XML_ELEMENT_NODE && cur->ns == nullptr) {
      const std::string_view name = internal::view(cur->name);
      for (std::size_t k = 0; k < names.size(); ++k) {
        if (name == names[k]) {
          found[k].push_back(Node(cur));
        }
      }
    }
    if (cur->type == XML_ELEMENT_NODE && cur->children != nullptr) {
      cur = cur->children;
      continue;
    }
    while (cur != nullptr && cur->next == nullptr) {
      cur = cur->parent;
      if (cur == context) {
        cur = nullptr;
      }
    }
    if (cur != nullptr) {
      cur = cur->next;
    }
  }
  return found;
}

std::vector<Node> select(xmlNodePtr context, std::string_view name_path, bool first_only) {
  if (is_plain_xpath(name_path)) {
    return evaluate(context, name_path, first_only);
  }
  std::vector<std::string_view> names;
  if (!split_names(name_path, names)) {
    return evaluate(context, ".//" + std::string(name_path), first_only);
  }
  return select_names(context, names, first_only);
}

}  // namespace

std::optional<Node> Node::first_match(std::string_view xpath) const {
  std::vector<Node> nodes = evaluate(raw_, xpath, true);
  if (nodes.empty()) {
    return std::nullopt;
  }
  return nodes.front();
}

NodeList Node::all_matches(std::string_view xpath) const {
  return NodeList(evaluate(raw_, xpath, false));
}

NodeList Node::select_all(std::string_view name_path) const {
  return NodeList(select(raw_, name_path, false));
}

NodeList Node::select_children(std::string_view name_path) const {
  return NodeList(select_by_children(raw_, name_path, false));
}

std::optional<Node> Node::select_first_child(std::string_view name_path) const {
  std::vector<Node> nodes = select_by_children(raw_, name_path, true);
  if (nodes.empty()) {
    return std::nullopt;
  }
  return nodes.front();
}

std::vector<NodeList> Node::select_each(const std::vector<std::string_view>& names) const {
  return select_each_name(raw_, names);
}

std::optional<Node> Node::select_first(std::string_view name_path) const {
  std::vector<Node> nodes = select(raw_, name_path, true);
  if (nodes.empty()) {
    return std::nullopt;
  }
  return nodes.front();
}

std::optional<std::string> xpath_literal(std::string_view text) {
  if (text.find('"') == std::string_view::npos) {
    return "\"" + std::string(text) + "\"";
  }
  if (text.find('\'') == std::string_view::npos) {
    return "'" + std::string(text) + "'";
  }
  return std::nullopt;
}

std::optional<Node> find_element_with_id(const Node& context, std::string_view element_name,
                                         std::string_view id) {
  // Compared node by node, so no id text can change what is looked for.
  for (const Node& candidate : select(context.raw(), element_name, false)) {
    if (candidate.attribute("id") == id) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace pairloom::document
