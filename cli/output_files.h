#pragma once
// What the syncing commands share about their files: refusing outputs that
// would overwrite the input or each other.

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

}  // namespace tandrel
