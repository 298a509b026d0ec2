#pragma once
// Picture clips placed by their camera's own sound: what a match by sound
// gives the bin sync run (the sound record and the offset found, or why
// none), and the merged clip's timing at that offset. The matching itself
// (decoding and correlation) lives above this layer and reaches the run as a
// function.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/choices.h"
#include "engine/bins/sync_timing.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/timecode_field.h"

namespace pairloom::bins {

// When the run matches by sound: never, for the picture clips that found no
// sound by timecode, or for every picture clip (timecode ignored).
enum class SoundSyncMode { off, after_timecode, only };

// What a match by sound gave one picture clip.
struct SoundMatchResult {
  // The sound record it lies in, as its position among the run's sound
  // records when matched; none when there is no match.
  std::optional<std::size_t> sound;
  // The sound's start less the picture's, in picture frames (negative when
  // the sound starts first).
  std::int64_t syncoffset = 0;
  // The match's confidence; for no match, the best any candidate reached
  // (none when nothing could be placed).
  std::optional<double> confidence;
  // Why there is no match: "best match 0.31, below 0.50", the media that
  // could not be read (naming the path tried), or no candidates.
  std::string reason;
  // The sound records that were correlated, as positions like `sound`.
  std::vector<std::size_t> candidates;
};

// Matches one picture record by sound against the run's sound records as
// they stand at the call (it may index them; it changes none).
using SoundMatcher = std::function<SoundMatchResult(const catalogue::ClipRecord& picture,
                                                    std::vector<catalogue::ClipRecord>& sounds)>;

struct SoundSyncOptions {
  SoundSyncMode mode = SoundSyncMode::off;
  SoundMatcher match;
};

// The timing of `picture` merged with `sound` when the sound starts
// `syncoffset` picture frames after the picture: exactly the timing a sync by
// timecode gives where the two timecodes say that offset. The sound's start
// under the chosen timecode counts as 0 when it has none; the picture's
// timebase is that of the chosen timecode, else its source timecode's. None
// when a timebase is missing or the numbers do not fit.
[[nodiscard]] std::optional<SyncTiming> sync_timing_at_offset(
    const catalogue::ClipRecord& picture, const catalogue::ClipRecord& sound,
    const catalogue::TimecodeChoice& choice, std::int64_t syncoffset, TrimPreference trim);

// "0.93": a confidence as the report writes it, two decimals.
[[nodiscard]] std::string confidence_text(double confidence);

}  // namespace pairloom::bins
