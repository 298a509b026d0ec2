#pragma once
// The report of a sequence sync run: the lines its phases collect and the
// summary made of them.

#include <string>
#include <vector>

#include "engine/base/sync_report.h"

namespace pairloom::sequences {

struct SequenceReportLines {
  std::vector<std::string> found;      // clipitems given sound (matching)
  std::vector<std::string> not_found;  // clipitems left without sound (matching)
  std::vector<std::string> problems;   // sound that covers less than the camera sound
  bool multiple_monos_found = false;   // some take was found as mono files only
  bool sequence_worked_on = false;     // some sequence was synced
  std::vector<std::string> reasons;    // why each clipitem left without sound got none
};

// The report: sections for the clips without timecode, the found lines, the
// problem lines (in reverse order of their making) and the not-found lines,
// each with its summary line when it is not empty, then the note about mono
// files. When a sequence was worked on and no clipitem found its sound, the
// summary says so. `fails` counts the clips without timecode and the not-found lines.
// After the sections, under its heading "Why clips were not synced:", a line
// for each reason.
[[nodiscard]] SyncReport sequence_report(const std::vector<std::string>& no_timecode_lines,
                                         SequenceReportLines lines);

}  // namespace pairloom::sequences
