#pragma once
// Child-step paths such as "media/video/track/clipitem/file", walked directly
// over the tree instead of through an XPath evaluation: the catalogue follows a
// dozen of these per clip, so they must cost no more than the nodes they visit.
// Internal to the catalogue.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/document/document.h"

namespace pairloom::catalogue {

using ChildPath = std::initializer_list<std::string_view>;

// The first node, in document order, that the child steps select from
// `context` (the XPath "a/b/c" evaluated on it); none when nothing matches.
[[nodiscard]] std::optional<document::Node> first_child_path(const document::Node& context,
                                                             ChildPath path);

// Every node the child steps select, in document order.
[[nodiscard]] document::NodeList all_child_path(const document::Node& context, ChildPath path);

// The text of the first node of the path, or none when there is none.
[[nodiscard]] std::optional<std::string> child_path_text(const document::Node& context,
                                                         ChildPath path);

// The first element named `name` at any depth strictly below `context`, in
// document order (select_first with a one-name path, without XPath).
[[nodiscard]] std::optional<document::Node> first_descendant(const document::Node& context,
                                                             std::string_view name);

}  // namespace pairloom::catalogue
