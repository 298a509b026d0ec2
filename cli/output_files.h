#pragma once
// What the syncing commands share about their files: refusing outputs that
// would overwrite the input or each other, and writing a text file whole or
// not at all.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel {

// Throws CommandFailure (wrong usage) when an output names the input file or
// another output. `outputs` pairs what the file is ("the output", "--report")
// with its path; empty paths are not given.
void check_output_paths(const std::string& input,
                        const std::vector<std::pair<std::string, std::string>>& outputs);

// Writes `text` exactly as it is to `path` through a temporary file in the
// same folder and a rename, so a failed write never leaves half a file. The
// message of the failure, or none.
[[nodiscard]] std::optional<std::string> write_file_exactly(const std::string& path,
                                                            const std::string& text);

// The engine's timecode preference for a command-line word: "source",
// "aux1", "aux2" or "sound".
[[nodiscard]] std::string timecode_preference_of(const std::string& word);

}  // namespace tandrel
