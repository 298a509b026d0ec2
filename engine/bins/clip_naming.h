#pragma once
// How the reports name a clip: its bin path (the enclosing bins, or the one
// bin a record read without its path carries) and its name with that path.

#include <string>

#include "engine/catalogue/clip_record.h"

namespace pairloom::bins {

[[nodiscard]] inline std::string shown_bin_path(const catalogue::ClipRecord& record) {
  return record.bin_path.empty() ? record.bin.value_or("") : record.bin_path;
}

// "NAME" in bin "PATH"
[[nodiscard]] inline std::string named_in_bin(const catalogue::ClipRecord& record) {
  return "\"" + record.name + "\" in bin \"" + shown_bin_path(record) + "\"";
}

}  // namespace pairloom::bins
