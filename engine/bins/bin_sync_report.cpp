/*
 * Turns the lists a sync run has collected into one report, adding the counts to `message` and the
 * lines themselves to `text`, in call order, with empty lists leaving no trace in either.
 */
#include "engine/bins/bin_sync_report.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pairloom::bins {
namespace {

// The count goes between the two summary parts: three found lines give "Found audio for 3 clips".
void add_list(SyncReport& report, const std::vector<std::string>& lines,
              const std::string& summary_before, const std::string& summary_after) {
  if (lines.empty()) {
    return;
  }
  report.message += summary_before + std::to_string(lines.size()) + summary_after + "\n";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      report.text += '\n';
    }
    report.text += lines[i];
  }
  // The last line has no line feed yet, so the first one here ends it and the second makes the
  // empty line.
  report.text += "\n\n";
}

// A section after the lists: its heading line, its lines, an empty line.
void add_section(SyncReport& report, const std::string& heading,
                 const std::vector<std::string>& lines) {
  if (lines.empty()) {
    return;
  }
  report.text += heading + "\n";
  for (const std::string& line : lines) {
    report.text += line + "\n";
  }
  report.text += "\n";
}

}  // namespace

SyncReport compose_bin_sync_report(const BinSyncLists& lists, std::string clip_log) {
  SyncReport report;
  add_list(report, lists.no_timecode, "", " clips had no timecode");
  add_list(report, lists.found, "Found audio for ", " clips");
  add_list(report, lists.multiclips, "Created ", " multiclips");
  add_list(report, lists.failures, "Could not find audio for ", " clips");
  add_list(report, lists.left_out, "", " clips were left out");
  add_section(report, "Why clips were not synced:", lists.reasons);
  add_section(report, "Worth a second look:", lists.look_again);
  add_section(report, "Picks refused:", lists.picks_refused);
  // add_section writes only to `text`, so the count for `message` is added here.
  if (!lists.picks_refused.empty()) {
    report.message += std::to_string(lists.picks_refused.size()) + " picks were refused\n";
  }
  // With 5 no-timecode lines, 2 of them placed by sound, and 1 failure, this gives 4. The run
  // counts each no-timecode line as synced at most once, so the unsigned subtraction stays at 0 or
  // above.
  report.fails = static_cast<std::int64_t>(lists.no_timecode.size() - lists.no_timecode_synced +
                                           lists.failures.size());
  report.ale = std::move(clip_log);
  return report;
}

}  // namespace pairloom::bins
