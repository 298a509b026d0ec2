#pragma once
// What became of one clipitem of a camera track in a sequence sync run: the
// sound it was given or why it got none, in a form that a report, a table of
// results or a program can read. The reason is worked out after the match,
// from what the match looked at, so matching itself stays as it is.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/bins/clip_outcome.h"
#include "engine/bins/unsynced_reason.h"
#include "engine/document/document.h"
#include "engine/sequences/matching_audio.h"

namespace pairloom::sequences {

struct ClipitemOutcome {
  std::string sequence;  // the sequence's name
  std::string name;      // the clipitem's name (its id when it has none)
  // The sequence timecode at which the clipitem begins, as its report line
  // gives it.
  std::string timecode;
  MatchKind kind = MatchKind::not_found;
  // The report's line for this clipitem.
  std::string line;
  // The camera file's start under the chosen timecode; none when unknown.
  std::optional<std::string> camera_timecode;
  // The camera file's frame rate under the chosen timecode, in which
  // `sync_offset` counts; none when unknown.
  std::optional<std::int64_t> camera_timebase;
  // The sound given (previously_synced, synced) and the sound clips the
  // camera file's timecode found.
  std::optional<bins::SoundNamed> sound;
  std::vector<bins::SoundNamed> candidates;
  // The sound's start less the camera file's, in camera frames (synced and
  // previously_synced).
  std::optional<std::int64_t> sync_offset;
  // Why it got no sound (not_found, several, multiple_monos).
  std::optional<bins::UnsyncedReason> reason;
};

// The outcome of `clipitem`, whose match is `match`, explained from the same
// input the match read.
[[nodiscard]] ClipitemOutcome clipitem_outcome(const document::Node& clipitem,
                                               const ClipitemMatch& match, MatchingInput& input);

// The reasons section's line for a clipitem without sound:
// TIMECODE "NAME" in sequence "SEQUENCE": REASON.
[[nodiscard]] std::string clipitem_reason_line(const ClipitemOutcome& outcome);

// Adds `outcome` to `outcomes` and, when it has a reason, its line to
// `reason_lines`.
void add_clipitem_outcome(ClipitemOutcome outcome, std::vector<ClipitemOutcome>& outcomes,
                          std::vector<std::string>& reason_lines);

}  // namespace pairloom::sequences
