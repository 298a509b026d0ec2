#pragma once
// Saving the output document text.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/error.h"

namespace pairloom::document {

// The text as it is written: the first "xmeml SYSTEM" becomes "xmeml", and a
// line feed is added unless the text already ends with one.
[[nodiscard]] std::string text_for_saving(std::string_view xml_text);

// Writes text_for_saving(xml_text) to `path`, replacing any file there. The
// text goes to a temporary file in the target's folder (with the old file's
// permissions when there is one), which is then renamed over the target (over
// a symlink's target when `path` is a symlink). On failure the old file is left
// as it was and the error names the path and the reason.
[[nodiscard]] std::optional<Error> save_text_file(const std::filesystem::path& path,
                                                  std::string_view xml_text);

}  // namespace pairloom::document
