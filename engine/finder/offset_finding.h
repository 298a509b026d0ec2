#pragma once
// What the offset finder found: for the picture clips that got no sound, a
// constant offset of one camera (on every day, or on one day) that gives them
// one sound clip each, or a timecode read at the wrong rate or with the wrong
// drop-frame flag that explains why they got none. Findings are advice: the
// run never applies them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/bins/clip_outcome.h"

namespace pairloom::finder {

enum class FindingKind {
  offset,      // the option `--offset` with the camera's (and day's) offset
  rate,        // the sound's timecode counted at 30 frames a second against 29.97, or the reverse
  drop_frame,  // drop-frame timecode read as non-drop-frame, or the reverse
};

// How a picture's timecode would have to be read for its sound to match.
enum class Reading {
  sound_at_full_rate,  // the sound's timecode read at 30 (24, 60) instead of 29.97 (23.976, 59.94)
  sound_at_ntsc_rate,  // the sound's timecode read at 29.97 (23.976, 59.94) instead of 30 (24, 60)
  drop_frame_as_non_drop,  // the picture's drop-frame labels read as non-drop-frame
  non_drop_as_drop_frame,  // the picture's non-drop-frame labels read as drop-frame
};

// One picture clip the finding would sync, with the sound it would get.
struct FindingEvidence {
  std::size_t picture = 0;  // among the run's picture records
  std::string picture_name;
  std::string picture_bin_path;
  bins::SoundNamed sound;
};

struct OffsetFinding {
  FindingKind kind = FindingKind::offset;
  std::string camera;
  std::optional<std::string> day;  // an offset for one day only
  // kind offset: the value in the sound's frames and the option as written
  // on the command line ("--offset=B=01:00:00:00").
  std::optional<std::int64_t> offset_frames;
  std::optional<std::string> option;
  // kind rate and drop_frame.
  std::optional<Reading> reading;
  // The clips of the camera (and day) that got no sound, and those of them
  // that would sync.
  std::size_t clips = 0;
  std::vector<FindingEvidence> would_sync;
  // The report's line.
  std::string line;
};

struct OffsetFindings {
  std::vector<OffsetFinding> findings;
  // The time the search took (steady clock), in seconds.
  double seconds = 0.0;
};

// The code of a kind in the report for programs: "offset", "rate", "drop_frame".
[[nodiscard]] const char* finding_code(FindingKind kind);

// The report's line of a finding: "14 of 16 clips of camera B would sync with
// `--offset=B=-01:00:00:00`; 2 would stay unmatched", or the reading that
// would sync them.
[[nodiscard]] std::string finding_line(const OffsetFinding& finding);

}  // namespace pairloom::finder
