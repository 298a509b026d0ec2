/*
 * Builds the report as two strings side by side: a message of short summaries and a text of the
 * lines behind them. The order of the calls fixes the order within both, and an empty section adds
 * nothing to either.
 */
#include "engine/sequences/sequence_report.h"

#include <algorithm>
#include <cstdint>

namespace pairloom::sequences {
namespace {

void add_section(SyncReport& report, const std::vector<std::string>& lines,
                 const std::string& summary) {
  if (lines.empty()) {
    return;
  }
  report.message += summary;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      report.text += '\n';
    }
    report.text += lines[i];
  }
  report.text += "\n\n";
}

}  // namespace

SyncReport sequence_report(const std::vector<std::string>& no_timecode_lines,
                           SequenceReportLines lines) {
  SyncReport report;
  // Two tracks that gave A2, A1, B2, B1 come out as B1, B2, A1, A2: each track's clipitems in
  // order, the last track first.
  std::reverse(lines.problems.begin(), lines.problems.end());
  add_section(report, no_timecode_lines,
              std::to_string(no_timecode_lines.size()) + " clips had no timecode\n");
  // Without the flag, a run that synced no sequence would say this too.
  if (lines.sequence_worked_on && lines.found.empty()) {
    report.message += "No clip of the sequence found its audio\n";
  }
  add_section(report, lines.found,
              "Found audio for " + std::to_string(lines.found.size()) + " clips\n");
  add_section(report, lines.problems,
              "Problems with " + std::to_string(lines.problems.size()) + " clips\n");
  add_section(report, lines.not_found,
              "Could not find audio for " + std::to_string(lines.not_found.size()) + " clips\n");
  if (lines.multiple_monos_found) {
    report.message += "(multiple mono clips were found instead of a single polyphonic clip)\n";
  }
  if (!lines.reasons.empty()) {
    report.text += "Why clips were not synced:\n";
    for (const std::string& line : lines.reasons) {
      report.text += line + "\n";
    }
    report.text += "\n";
  }
  // Problem lines stay out of the count; 2 clips without timecode and 3 not found give 5.
  report.fails = static_cast<std::int64_t>(no_timecode_lines.size() + lines.not_found.size());
  return report;
}

}  // namespace pairloom::sequences
