/*
 * Walks the document tree by recursion to answer child-step queries. One private walk serves both
 * the first-match and the all-matches query: the caller passes either a slot for one node or a
 * list, and the slot makes the walk stop at its first hit. The text query builds on the
 * first-match one, while the search at any depth recurses on its own.
 */
#include "engine/catalogue/child_path.h"

#include <vector>

namespace pairloom::catalogue {
namespace {

using Step = ChildPath::const_iterator;

// Depth-first over the steps: the subtree of an earlier sibling precedes the
// later siblings, so the nodes are met in document order.
bool collect(const document::Node& node, Step step, Step last, document::NodeList* out,
             std::optional<document::Node>* first) {
  if (step == last) {
    if (first != nullptr) {
      *first = node;
      return true;
    }
    out->push_back(node);
    return false;
  }
  for (const document::Node& child : node.children()) {
    if (child.is_element_named(*step) && collect(child, step + 1, last, out, first)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<document::Node> first_child_path(const document::Node& context, ChildPath path) {
  std::optional<document::Node> first;
  // With no steps the walk would match at once and hand back `context` itself, so an empty path is
  // answered here.
  if (path.size() == 0) {
    return first;
  }
  collect(context, path.begin(), path.end(), nullptr, &first);
  return first;
}

document::NodeList all_child_path(const document::Node& context, ChildPath path) {
  document::NodeList out;
  if (path.size() == 0) {
    return out;
  }
  collect(context, path.begin(), path.end(), &out, nullptr);
  return out;
}

std::optional<std::string> child_path_text(const document::Node& context, ChildPath path) {
  if (auto node = first_child_path(context, path)) {
    return node->text_content();
  }
  return std::nullopt;
}

std::optional<document::Node> first_descendant(const document::Node& context,
                                               std::string_view name) {
  for (const document::Node& child : context.children()) {
    if (!child.is_element()) {
      continue;
    }
    if (child.is_element_named(name)) {
      return child;
    }
    // The child was tested before its subtree is entered, so an outer match wins over one nested
    // in it.
    if (auto found = first_descendant(child, name)) {
      return found;
    }
  }
  return std::nullopt;
}

}  // namespace pairloom::catalogue
