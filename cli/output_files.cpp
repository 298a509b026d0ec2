/*
 * Decides whether a run's output paths may be used together, before anything is written. At most
 * one output may be "-"; the remaining paths are compared with the input and then with each other,
 * both as text and as files on disk. The first conflict ends the check with a CommandFailure that
 * names the options involved.
 */
#include "cli/output_files.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/command.h"

namespace tandrel {
namespace {

namespace fs = std::filesystem;

// True when both paths name one existing file (also through links).
bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  // A path that does not exist yet sets the error and counts as different, which is why callers
  // also compare the two paths as text.
  return fs::equivalent(a, b, error) && !error;
}

}  // namespace

bool to_standard_output(const std::string& path) {
  return path == "-";
}

bool any_to_standard_output(const SyncOutputs& files) {
  return to_standard_output(files.project) || to_standard_output(files.report) ||
         to_standard_output(files.json);
}

void check_output_paths(const std::string& input, const SyncOutputs& files) {
  const int to_terminal = static_cast<int>(to_standard_output(files.project)) +
                          static_cast<int>(to_standard_output(files.report)) +
                          static_cast<int>(to_standard_output(files.json));
  if (to_terminal > 1) {
    throw CommandFailure(ExitStatus::wrong_usage,
                         "only one of -o, --report and --json can be - (standard output)");
  }
  // Standard output becomes an empty path, which the loop skips like an output not asked for. The
  // clip log is not passed through here, so "-" there is a file name.
  const auto file = [](const std::string& path) {
    return to_standard_output(path) ? std::string() : path;
  };
  const std::vector<std::pair<std::string, std::string>> outputs = {
      {"the output", file(files.project)},
      {"--ale", files.ale},
      {"--report", file(files.report)},
      {"--json", file(files.json)}};
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const auto& [what, path] = outputs[i];
    if (path.empty()) {
      continue;
    }
    if (path == input || same_file(path, input)) {
      throw CommandFailure(ExitStatus::wrong_usage,
                           what + " " + path +
                               " is the input file; tandrel never changes its input, choose "
                               "another file name");
    }
    // Starting at i + 1 looks at each pair once and never compares an output with itself.
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      const std::string& other = outputs[j].second;
      if (!other.empty() && (other == path || same_file(other, path))) {
        throw CommandFailure(ExitStatus::wrong_usage,
                             what + " and " + outputs[j].first + " name the same file " + path);
      }
    }
  }
}

}  // namespace tandrel
