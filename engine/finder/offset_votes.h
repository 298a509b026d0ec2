#pragma once
// The vote for a camera's offset. Each picture clip that got no sound looks at
// the sound clips nearest to it in time (of its own day when that day has
// sound, at most a few dozen on either side) and marks the offsets at which
// one of them would overlap it; a sweep over those spans finds the offsets
// most of the clips agree on, and the roundest offset of each such span
// (whole hours, ten minutes, minutes, ten seconds, seconds, else its middle to
// the frame) is a candidate. The work is bounded per clip and the sweep sorts
// once: no clip is ever compared with every other.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/timecode_field.h"

namespace pairloom::finder {

// The sound clips by start, in seconds of their own timecode, each day's
// apart (a day is the bin one above a clip's innermost bin) and all together.
class SoundStarts {
 public:
  SoundStarts(const std::vector<catalogue::ClipRecord>& sounds, catalogue::TimecodeField field);

  struct Span {
    double start = 0;
    double end = 0;
  };

  // Up to `per_side` spans starting nearest before and after `second`: of
  // `day` when that day has sound clips, else of every sound clip.
  void nearest(const std::string& day, double second, std::size_t per_side,
               std::vector<Span>& out) const;

 private:
  std::vector<Span> all_;
  std::unordered_map<std::string, std::vector<Span>> by_day_;
};

// A picture clip as the vote sees it: its day and its span in seconds.
struct VotingPicture {
  std::string day;
  double start = 0;
  double end = 0;
};

// Candidate offsets, in frames of a sound at `sound_timebase`, best first:
// the roundest value (and the middle) of each span of offsets on which the
// most pictures overlap a sound, among spans where at least two do.
[[nodiscard]] std::vector<std::int64_t> vote_offsets(const SoundStarts& sounds,
                                                     const std::vector<VotingPicture>& pictures,
                                                     std::int64_t sound_timebase);

}  // namespace pairloom::finder
