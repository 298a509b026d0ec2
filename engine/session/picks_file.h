#pragma once
// The picks file: sound picked by hand, one pair a line as "PICTURE=SOUND"
// (each side a clip id or a clip name unique among clips of its kind, split
// at the first "="), written by the window and read by both programs. A line
// whose first character other than a space or tab is "#" is a comment; blank
// lines are passed over. A name keeps its spaces as written.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/error.h"
#include "engine/session/sync_settings.h"

namespace pairloom::session {

// The pick "PICTURE=SOUND", or why the text is not one (no "=", or an empty
// side).
[[nodiscard]] std::variant<ClipPick, std::string> parse_pick(std::string_view text);

// The picks of a file's text; a malformed line is an invalid_argument error
// "NAME:LINE: REASON" naming `name` (the file's path) and the line.
[[nodiscard]] std::variant<std::vector<ClipPick>, Error> parse_picks(std::string_view text,
                                                                     const std::string& name);

// The picks of the file at `path`: an unreadable_input error when it cannot
// be read, or parse_picks's error.
[[nodiscard]] std::variant<std::vector<ClipPick>, Error> read_picks_file(const std::string& path);

// The text of a picks file holding `picks`, with a comment line first.
// Picks whose picture contains "=" or whose sides hold a line break cannot be
// read back and are left out.
[[nodiscard]] std::string picks_text(const std::vector<ClipPick>& picks);

// Writes picks_text to `path` through a temporary file and a rename; an
// unwritable_output error when that fails.
[[nodiscard]] std::optional<Error> write_picks_file(const std::string& path,
                                                    const std::vector<ClipPick>& picks);

}  // namespace pairloom::session
