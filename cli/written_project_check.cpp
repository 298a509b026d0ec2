/*
 * Reports a run's findings on standard error, cut to a fixed number of lines, and gives the exit
 * status to stop with; an empty result lets the caller go on.
 */
#include "cli/written_project_check.h"

#include <iostream>
#include <string>

#include "cli/command.h"

namespace tandrel {
namespace {

// Beyond this many lines, standard error gives the count of the rest.
constexpr std::size_t kFindingsShown = 20;

}  // namespace

std::optional<ExitStatus> stop_when_unproven(const pairloom::proof::Findings& findings) {
  if (findings.empty()) {
    return std::nullopt;
  }
  CommandContext::error(
      "internal error: the synced project failed its check, so nothing was "
      "written (" +
      std::to_string(findings.size()) + " findings):");
  for (std::size_t i = 0; i < findings.size() && i < kFindingsShown; ++i) {
    std::cerr << "  " << pairloom::proof::finding_line(findings[i]) << '\n';
  }
  // 23 findings print 20 lines and "and 3 more"; exactly 20 print no closing line.
  if (findings.size() > kFindingsShown) {
    std::cerr << "  and " << findings.size() - kFindingsShown << " more\n";
  }
  std::cerr << std::flush;
  return ExitStatus::internal_error;
}

}  // namespace tandrel
