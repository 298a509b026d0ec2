#pragma once
// Where a clip's media lives on this machine. A project names each media file
// by its `file` element's `pathurl`, a file URL written on the machine that
// exported the project; media roots map that machine's folders to this one's.
// Everything here is pure text work: no file is opened.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document/document.h"

namespace pairloom::media {

// One mapping of a path prefix: paths under `old_prefix` are read under
// `new_prefix` instead. Both are kept without a trailing "/" (except "/" itself).
struct MediaRoot {
  std::string old_prefix;
  std::string new_prefix;
};

// A local path, or the sentence saying why there is none. Exactly one is set.
struct MediaLocation {
  std::optional<std::string> path;
  std::optional<std::string> refusal;
};

// The path a file URL names: "file://localhost/..." or "file:///..." (scheme
// and host in any case), percent escapes decoded. A Windows drive path
// ("file://localhost/C:/...") gives "C:/...", which only a media root makes
// usable here. Refused: another scheme, another host, a bad or NUL escape,
// and a path with a ".." step (it could climb out of a mapped root). "." steps
// and repeated "/" are dropped.
[[nodiscard]] MediaLocation path_from_pathurl(std::string_view pathurl);

// "OLD=NEW" as given on the command line, split at the first "="; none when
// either side is empty or either side has a ".." step.
[[nodiscard]] std::optional<MediaRoot> parse_media_root(std::string_view text);

// The path with the longest matching `old_prefix` replaced by its
// `new_prefix` (the earlier root wins a tie). A prefix matches whole path
// steps only: "/Volumes/A" maps "/Volumes/A/x" but not "/Volumes/AB/x". A path
// no root matches comes back unchanged.
[[nodiscard]] std::string apply_media_roots(std::string_view path,
                                            const std::vector<MediaRoot>& roots);

// The local path of a pathurl after the media roots; refused when the URL is
// refused or when the mapped path is not absolute.
[[nodiscard]] MediaLocation locate_media(std::string_view pathurl,
                                         const std::vector<MediaRoot>& roots);

// The text of a `file` element's first `pathurl` child; none without one.
// A `file` that only refers to an earlier definition by its id has none.
[[nodiscard]] std::optional<std::string> file_pathurl(const document::Node& file);

}  // namespace pairloom::media
