/*
 * Turns a file URL into a local path and rewrites its leading steps by the configured roots,
 * working on strings alone. A URL first loses its scheme and host, then its escapes are decoded,
 * its steps normalised and a drive path's leading slash dropped; a failure at a check returns a
 * refusal that quotes the URL. Root texts pass through the same step normaliser, so prefixes and
 * paths compare in one form. The final check for a leading "/" comes after the roots, because a
 * root may be what makes a drive path usable.
 */
#include "engine/media/media_location.h"

#include <algorithm>
#include <cctype>

namespace pairloom::media {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           // tolower is undefined for negative values, so a char is made unsigned first.
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Percent escapes decoded; none for a cut-short or non-hex escape and for
// one that decodes to NUL, which no file name may hold.
std::optional<std::string> percent_decoded(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    // Both digits must exist: in "a%4" the escape starts at 1 and 1 + 2 reaches the size 3, so it
    // is cut short.
    if (i + 2 >= text.size()) {
      return std::nullopt;
    }
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) {
      return std::nullopt;
    }
    // "%2F" gives 2 * 16 + 15 = 47, which is "/"; the loop's own increment then passes the second
    // digit.
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

// The path's steps joined again without empty and "." steps, or none when a
// step is "..". A leading "/" is kept.
std::optional<std::string> normalised_steps(std::string_view path) {
  std::string result = path.starts_with('/') ? "/" : "";
  std::size_t begin = 0;
  // A text ending in "/" yields one last empty step, which is dropped, so "/a//./b/" becomes
  // "/a/b" while "/" stays "/".
  while (begin <= path.size()) {
    std::size_t end = path.find('/', begin);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    const std::string_view step = path.substr(begin, end - begin);
    if (step == "..") {
      return std::nullopt;
    }
    if (!step.empty() && step != ".") {
      if (!result.empty() && !result.ends_with('/')) {
        result += '/';
      }
      result += step;
    }
    begin = end + 1;
  }
  return result;
}

bool is_drive_path(std::string_view path) {
  return path.size() >= 3 && path[0] == '/' && std::isalpha(static_cast<unsigned char>(path[1])) &&
         path[2] == ':';
}

MediaLocation refused(std::string_view pathurl, std::string_view why) {
  return {std::nullopt, "pathurl \"" + std::string(pathurl) + "\" " + std::string(why)};
}

std::string without_trailing_slash(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) {
    path.remove_suffix(1);
  }
  return std::string(path);
}

// True when `prefix` covers whole leading steps of `path`.
bool covers(std::string_view path, std::string_view prefix) {
  // Once this holds and the sizes differ, the path is longer than the prefix, so the index below
  // is in range.
  if (!path.starts_with(prefix)) {
    return false;
  }
  return path.size() == prefix.size() || prefix.ends_with('/') || path[prefix.size()] == '/';
}

}  // namespace

MediaLocation path_from_pathurl(std::string_view pathurl) {
  std::string_view rest;
  if (starts_with_ignoring_case(pathurl, "file://localhost/")) {
    rest = pathurl.substr(std::string_view("file://localhost").size());
  } else if (starts_with_ignoring_case(pathurl, "file:///")) {
    rest = pathurl.substr(std::string_view("file://").size());
  } else if (starts_with_ignoring_case(pathurl, "file://")) {
    return refused(pathurl, "names a file on another machine");
  } else {
    return refused(pathurl, "is not a file URL");
  }
  const std::optional<std::string> decoded = percent_decoded(rest);
  if (!decoded) {
    return refused(pathurl, "has a bad percent escape");
  }
  // Splitting follows decoding so that "%2E%2E" is refused like ".." and "%2F" separates steps.
  std::optional<std::string> path = normalised_steps(*decoded);
  if (!path) {
    return refused(pathurl, "has a \"..\" step");
  }
  // "/C:/a" becomes "C:/a", the form that a root with the old prefix "C:" matches.
  if (is_drive_path(*path)) {
    path->erase(0, 1);
  }
  return {std::move(path), std::nullopt};
}

std::optional<MediaRoot> parse_media_root(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0 || equals + 1 == text.size()) {
    return std::nullopt;
  }
  const std::optional<std::string> old_prefix = normalised_steps(text.substr(0, equals));
  const std::optional<std::string> new_prefix = normalised_steps(text.substr(equals + 1));
  // A side can be non-empty text yet normalise to nothing, as "." does, so emptiness is tested
  // again here.
  if (!old_prefix || !new_prefix || old_prefix->empty() || new_prefix->empty()) {
    return std::nullopt;
  }
  return MediaRoot{without_trailing_slash(*old_prefix), without_trailing_slash(*new_prefix)};
}

std::string apply_media_roots(std::string_view path, const std::vector<MediaRoot>& roots) {
  const MediaRoot* best = nullptr;
  for (const MediaRoot& root : roots) {
    // Roots can be built without parse_media_root, so their prefixes are trimmed here before
    // lengths are compared.
    const std::string old_prefix = without_trailing_slash(root.old_prefix);
    if (covers(path, old_prefix) &&
        (best == nullptr || old_prefix.size() > without_trailing_slash(best->old_prefix).size())) {
      best = &root;
    }
  }
  if (best == nullptr) {
    return std::string(path);
  }
  const std::string old_prefix = without_trailing_slash(best->old_prefix);
  const std::string new_prefix = without_trailing_slash(best->new_prefix);
  std::string_view rest = path.substr(old_prefix.size());
  // With "/Volumes/A" mapped to "/mnt", "/Volumes/A/x" leaves "/x", then "x", and the join below
  // gives "/mnt/x"; a new prefix of "/" gets no second slash.
  while (rest.starts_with('/')) {
    rest.remove_prefix(1);
  }
  if (rest.empty()) {
    return new_prefix;
  }
  return new_prefix + (new_prefix.ends_with('/') ? "" : "/") + std::string(rest);
}

MediaLocation locate_media(std::string_view pathurl, const std::vector<MediaRoot>& roots) {
  MediaLocation location = path_from_pathurl(pathurl);
  if (!location.path) {
    return location;
  }
  std::string mapped = apply_media_roots(*location.path, roots);
  // A drive path that no root matched, such as "C:/a", ends here, as does one mapped to a relative
  // prefix.
  if (!mapped.starts_with('/')) {
    return refused(pathurl, "names \"" + mapped + "\", which is not a path on this machine");
  }
  return {std::move(mapped), std::nullopt};
}

std::optional<std::string> file_pathurl(const document::Node& file) {
  const std::optional<document::Node> pathurl = file.child_element("pathurl");
  if (!pathurl) {
    return std::nullopt;
  }
  return pathurl->text_content();
}

}  // namespace pairloom::media
