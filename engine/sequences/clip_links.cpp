/*
 * Recognises clip links, collects them below given holders and copies one for a new clipitem; both
 * spellings of a link go through the same test, is_clip_link.
 */
#include "engine/sequences/clip_links.h"

#include <string>
#include <vector>

namespace pairloom::sequences {

bool is_clip_link(const document::Node& node) {
  if (node.is_element_named("linky_dinky")) {
    return true;
  }
  return node.is_element_named("link") && !node.has_attributes() && !node.children().empty();
}

document::NodeList clip_links_below(const document::Node& context, std::string_view holder_path) {
  // The path `track/clipitem` becomes `track/clipitem/link`, while an empty path leaves the bare
  // name. In the result, the `link` elements come before the `linky_dinky` ones.
  const std::string prefix = holder_path.empty() ? "" : std::string(holder_path) + "/";
  document::NodeList links;
  for (const std::string_view name : {"link", "linky_dinky"}) {
    for (const document::Node& link : context.select_all(prefix + std::string(name))) {
      if (is_clip_link(link)) {
        links.push_back(link);
      }
    }
  }
  return links;
}

document::Node link_for_new_clipitem(const document::Node& link, std::string_view reference) {
  const document::Node copy = link.deep_copy();
  for (const std::string_view name : {"mediatype", "trackindex", "clipindex", "groupindex"}) {
    // Erasing works on the copy, so the original link keeps these elements.
    copy.select_all(name).erase();
  }
  if (const std::optional<document::Node> clipref = copy.select_first("linkclipref")) {
    clipref->set_text_content(reference);
  }
  return copy;
}

}  // namespace pairloom::sequences
