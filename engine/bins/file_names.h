#pragma once
// Clip names taken as file names: the same-name rule of matching compares
// names without folder and extension, and merged clips are named without the
// extension.

#include <string>
#include <string_view>

namespace pairloom::bins {

// The extension of a name's last path component ("/" separates components):
// its last dot and what follows, when that dot is neither the component's first
// nor its last character; otherwise empty. "A001.mov" gives ".mov";
// ".hidden", "take." and "dir.v2/take" give "".
[[nodiscard]] std::string_view file_name_extension(std::string_view name);

// The last path component without its extension: "rolls/A001.wav" gives
// "A001". Used to compare a picture clip's name with its sound candidates'.
[[nodiscard]] std::string_view file_name_stem(std::string_view name);

// The name with its extension taken off the end: "A001.mov" gives "A001",
// "take.wav.1.wav" gives "take.wav.1", a name without extension is returned as
// it is. Only the trailing extension goes, never an earlier copy of its text.
[[nodiscard]] std::string name_without_extension(std::string_view name);

}  // namespace pairloom::bins
