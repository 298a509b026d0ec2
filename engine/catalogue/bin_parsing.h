#pragma once
// Bin parsing: loading the interchange file and cataloguing its media files,
// its sequence and its bin clips. SyncEngine::parse_bins_xml is implemented in
// bin_parsing.cpp.

#include <cstddef>
#include <string>

namespace pairloom::catalogue {

// The counts shown after loading, three lines: "1 Bin" or "N Bins", "N Clips",
// then "0 Sequences" or "1 Sequence".
[[nodiscard]] std::string bin_clip_sequence_count_text(std::size_t bins, std::size_t clips,
                                                       std::size_t sequences);

}  // namespace pairloom::catalogue
