/*
 * Words a finding for the report: a fixed code for its kind, and one sentence assembled from its
 * counts, camera, day and either the option or the reading.
 */
#include "engine/finder/offset_finding.h"

namespace pairloom::finder {
namespace {

std::string reading_text(Reading reading) {
  switch (reading) {
    case Reading::sound_at_full_rate:
      return "if their sound's timecode were read at 30 frames a second instead of 29.97 (or 24 "
             "instead of 23.976)";
    case Reading::sound_at_ntsc_rate:
      return "if their sound's timecode were read at 29.97 frames a second instead of 30 (or "
             "23.976 instead of 24)";
    case Reading::drop_frame_as_non_drop:
      return "if their drop-frame (DF) timecode were read as non-drop-frame (NDF), as their "
             "sound's is";
    case Reading::non_drop_as_drop_frame:
      return "if their non-drop-frame (NDF) timecode were read as drop-frame (DF), as their "
             "sound's is";
  }
  // Reached only by a value outside the enumerators, since each case returns.
  return {};
}

}  // namespace

const char* finding_code(FindingKind kind) {
  switch (kind) {
    case FindingKind::offset:
      return "offset";
    case FindingKind::rate:
      return "rate";
    case FindingKind::drop_frame:
      return "drop_frame";
  }
  return "offset";
}

// Reads the finding's other fields, so they must be filled first; `find_offsets` calls it last.
std::string finding_line(const OffsetFinding& finding) {
  std::string line = std::to_string(finding.would_sync.size()) + " of " +
                     std::to_string(finding.clips) + " clips of camera " + finding.camera;
  if (finding.day) {
    line += " on day \"" + *finding.day + "\"";
  }
  // An offset finding without an option falls through to the reading; with neither, the line names
  // no remedy.
  if (finding.kind == FindingKind::offset && finding.option) {
    line += " would sync with `" + *finding.option + "`";
  } else if (finding.reading) {
    line += " would sync " + reading_text(*finding.reading) +
            "; tandrel has no option for this: correct the timecode of the files";
  }
  // The subtraction is unsigned, so `would_sync` must not outnumber `clips`: 16 clips with 14
  // synced leave 2, and 0 adds nothing.
  if (const std::size_t unmatched = finding.clips - finding.would_sync.size(); unmatched > 0) {
    line += "; " + std::to_string(unmatched) + " would stay unmatched";
  }
  return line;
}

}  // namespace pairloom::finder
