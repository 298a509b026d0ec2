#pragma once
// Clip links: the `link` elements that join the clipitems of one clip. The
// synced sequence drops the links of the clipitems it rewrites, and each new
// clipitem gets its own copy of its sound clip's links, pointing at the
// clipitems the new tracks hold.

#include <string_view>

#include "engine/document/document.h"

namespace pairloom::sequences {

// Whether `node` is a clip link: a `link` element with content and nothing in
// its start tag but its name, or a `linky_dinky` element (the engine's own
// spelling of a link, written `link` in the output).
[[nodiscard]] bool is_clip_link(const document::Node& node);

// The clip links that are children of the elements `holder_path` selects
// below `context` (a name path, as Node::select_all takes it); with an empty
// path, every clip link below `context`.
[[nodiscard]] document::NodeList clip_links_below(const document::Node& context,
                                                  std::string_view holder_path);

// A detached copy of the clip link `link` for a new clipitem: without the
// `mediatype`, `trackindex`, `clipindex` and `groupindex` elements it holds
// (the whitespace around them stays), its `linkclipref` set to `reference`.
[[nodiscard]] document::Node link_for_new_clipitem(const document::Node& link,
                                                   std::string_view reference);

}  // namespace pairloom::sequences
