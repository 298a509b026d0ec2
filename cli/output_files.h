#pragma once
// What the syncing commands share about their files: the outputs a run may
// write, and refusing outputs that would overwrite the input or each other.

#include <string>

namespace tandrel {

// The files a sync writes. Empty paths are not asked for.
struct SyncOutputs {
  std::string project;  // the synced project; "-" for standard output
  std::string ale;      // the clip log (tandrel bins)
  std::string report;
};

// `-o -`: the synced project goes to standard output.
[[nodiscard]] bool to_standard_output(const std::string& project);

// Throws CommandFailure (wrong usage) when an output names the input file or
// another output ("the output", "--ale", "--report"); standard output is no
// file.
void check_output_paths(const std::string& input, const SyncOutputs& files);

}  // namespace tandrel
