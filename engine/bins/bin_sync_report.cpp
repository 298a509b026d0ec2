#include "engine/bins/bin_sync_report.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pairloom::bins {
namespace {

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
  report.text += "\n\n";
}

}  // namespace

SyncReport compose_bin_sync_report(const BinSyncLists& lists, std::string clip_log) {
  SyncReport report;
  add_list(report, lists.no_timecode, "", " clips had no timecode");
  add_list(report, lists.found, "Found audio for ", " clips");
  add_list(report, lists.multiclips, "Created ", " multiclips");
  add_list(report, lists.failures, "Could not find audio for ", " clips");
  add_list(report, lists.left_out, "", " clips were left out");
  report.fails = static_cast<std::int64_t>(lists.no_timecode.size() + lists.failures.size());
  report.ale = std::move(clip_log);
  return report;
}

}  // namespace pairloom::bins
