#pragma once
// The offset finder: after a bin sync run, for the picture clips that got no
// sound, it looks for what would sync them, camera by camera (a camera as
// `catalogue::camera_of` names it, a day as `catalogue::day_of`):
//  - a constant offset for the camera on every day, or on one day, that gives
//    the clips one sound clip each, found by a vote over the offsets at which
//    each clip would overlap the sound clips of its day (offset_votes.h) and
//    verified clip by clip as the run would match them. Only a camera (or a
//    camera's day) none of whose clips synced is given one, so the clips that
//    synced stay as they were when the option is passed;
//  - a timecode read at the wrong rate or with the wrong drop-frame flag
//    (timecode_readings.h), when that explains more of its clips than offsets.
// A finding needs two clips at least, and half of the camera's (or day's)
// clips that got no sound; two offsets that would sync as many clips with
// other sounds are no finding.

#include <cstdint>
#include <vector>

#include "engine/bins/clip_outcome.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"
#include "engine/catalogue/offset_rules.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/finder/offset_finding.h"

namespace pairloom::finder {

struct FinderInput {
  const std::vector<catalogue::ClipRecord>& pictures;
  // Read only; not const because the sound search takes the catalogue it may
  // merge (the finder never merges).
  std::vector<catalogue::ClipRecord>& sounds;
  const std::vector<catalogue::FileRecord>& files;
  // The run's outcomes, one per picture record.
  const std::vector<bins::ClipOutcome>& outcomes;
  catalogue::TimecodeChoice choice;
  // The run's offsets: the offset of every clip without a rule, the rules
  // given, and the sound timebase their timecodes are counted at.
  std::int64_t default_offset = 0;
  const std::vector<catalogue::OffsetRule>& rules;
  std::int64_t sound_timebase = 0;
};

// The findings, cameras in byte order of their names; none when every clip
// synced. Costs one pass over the outcomes when none is to be found.
[[nodiscard]] OffsetFindings find_offsets(const FinderInput& input);

}  // namespace pairloom::finder
