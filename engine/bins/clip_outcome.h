#pragma once
// What became of one picture clip in a bin sync run: the sound it was synced
// with or why it was not, in a form that a report, a table of results or a
// later choice by hand can read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/bins/unsynced_reason.h"

namespace pairloom::bins {

enum class ClipOutcomeKind {
  synced,           // merged with its one sound clip
  no_sound,         // no sound clip runs over the picture's timecode
  ambiguous,        // more than one sound clip could be its sound
  not_lined_up,     // chosen, but the two timecodes cannot be set against each other
  element_missing,  // its clip element is not in the working copy
};

// A sound clip as a report names it.
struct SoundNamed {
  std::string name;
  std::string bin_path;
  std::optional<std::string> timecode;  // its start under the chosen timecode, offset applied
  std::string id;                       // its clip id; empty when it has none
  // The frames (picture frames) it runs together with the picture, at the
  // offset of the run; none when the two cannot be lined up.
  std::optional<std::int64_t> overlap;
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
  // How sure the match by sound is, 0 to 1 (synced by sound only; for a best
  // match under the threshold, that match's confidence).
  std::optional<double> sound_confidence;
  // The report's line for this clip.
  std::string line;
  // Why it was not synced (every kind but synced).
  std::optional<UnsyncedReason> reason;
  // The picture's bin path and its start under the chosen timecode.
  std::string picture_bin_path;
  std::optional<std::string> picture_timecode;
  // The chosen sound (synced and not_lined_up) and the candidates, as named
  // when the clip was looked at.
  std::optional<SoundNamed> chosen;
  std::vector<SoundNamed> candidate_sounds;
  // Worth a second look although legal (synced only): e.g. a sound from bins
  // that share fewer enclosing bins with the picture than most pairs do.
  std::vector<std::string> warnings;
  // Synced with the sound picked for it by hand.
  bool picked = false;
};

}  // namespace pairloom::bins
