#pragma once
// What the syncing commands share about their files: the outputs a run may
// write, and refusing outputs that would overwrite the input or each other.

#include <string>

namespace tandrel {

// The files a sync writes. Empty paths are not asked for; "-" names standard
// output (the project, the report or the report for programs, one of them).
struct SyncOutputs {
  std::string project;  // the synced project
  std::string ale;      // the clip log (tandrel bins)
  std::string report;
  std::string json;  // the report for programs
};

// "-": the output goes to standard output.
[[nodiscard]] bool to_standard_output(const std::string& path);
// Whether any output goes to standard output, where the report is otherwise
// said.
[[nodiscard]] bool any_to_standard_output(const SyncOutputs& files);

// Throws CommandFailure (wrong usage) when an output names the input file or
// another output ("the output", "--ale", "--report", "--json"), or more than
// one names standard output; standard output is no file.
void check_output_paths(const std::string& input, const SyncOutputs& files);

}  // namespace tandrel
