#pragma once
// What became of one picture clip in a bin sync run: the sound it was synced
// with or why it was not, in a form that a report, a table of results or a
// later choice by hand can read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pairloom::bins {

enum class ClipOutcomeKind {
  synced,           // merged with its one sound clip
  no_sound,         // no sound clip runs over the picture's timecode
  ambiguous,        // more than one sound clip could be its sound
  not_lined_up,     // chosen, but the two timecodes cannot be set against each other
  element_missing,  // its clip element is not in the working copy
};

struct ClipOutcome {
  // The picture record, as its position among the run's picture records.
  std::size_t picture = 0;
  std::string picture_name;
  ClipOutcomeKind kind = ClipOutcomeKind::no_sound;
  // The sound records whose span overlaps the picture's, as positions among
  // the run's sound records when the clip was looked at (a later merge of mono
  // recordings may move them).
  std::vector<std::size_t> candidates;
  // The chosen sound record (synced and not_lined_up), as its position among
  // the run's sound records when it was chosen, and its clip's name.
  std::optional<std::size_t> sound;
  std::optional<std::string> sound_name;
  // Frames between the sound's start and the picture's (synced only).
  std::optional<std::int64_t> sync_offset;
  // The report's line for this clip.
  std::string line;
};

}  // namespace pairloom::bins
