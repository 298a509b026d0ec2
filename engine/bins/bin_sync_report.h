#pragma once
// The report of a bin sync run: a summary line and the lines themselves for
// each list of the run that is not empty.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/sync_report.h"

namespace pairloom::bins {

// The lists one run collects, in the order the report shows them.
struct BinSyncLists {
  std::vector<std::string> no_timecode;  // clips whose file or clip lacks the timecode
  std::vector<std::string> found;        // merged clips
  std::vector<std::string> multiclips;   // multiclips made
  std::vector<std::string> failures;     // clips that got no sound
  std::vector<std::string> left_out;     // clips the catalogue could not take
  // Why each clip was not synced, one line per clip; a section of its own
  // after the lists.
  std::vector<std::string> reasons;
  // Results worth a second look; a section after the reasons.
  std::vector<std::string> look_again;
  // How many no-timecode lines are of picture clips placed by sound: said as
  // information, they are no failures.
  std::size_t no_timecode_synced = 0;
  // Picks of sound by hand that could not be followed; a section of its own.
  std::vector<std::string> picks_refused;
};

// The report of the lists: for each non-empty list, in the order above, a
// summary line in `message` ("N clips had no timecode", "Found audio for N
// clips", "Created N multiclips", "Could not find audio for N clips", "N
// clips were left out", each with a line feed) and the list's lines joined by line feeds and
// followed by an empty line in `text`. `fails` counts the no-timecode lines (but those of clips
// placed by sound) and the failure lines; clips left out are not failures of the run. After the
// lists, when there are reasons, the heading line "Why clips were not synced:", the reasons and an
// empty line; then the same with "Worth a second look:" for the warnings and with "Picks
// refused:" for the refused picks (also counted in `message`). `message` and `text` are empty
// when every list is; `ale` is `clip_log`.
[[nodiscard]] SyncReport compose_bin_sync_report(const BinSyncLists& lists, std::string clip_log);

}  // namespace pairloom::bins
