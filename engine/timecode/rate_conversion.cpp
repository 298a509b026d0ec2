/*
 * Converts a frame count by way of seconds in double precision, so that 48 frames at 24 are 2
 * seconds and come out as 50 at 25.
 */
#include "engine/timecode/rate_conversion.h"

#include <cmath>

namespace pairloom::timecode {

std::optional<std::int64_t> to_picture_frames(std::int64_t sound_frames,
                                              std::int64_t sound_timebase,
                                              std::int64_t picture_timebase) {
  if (sound_timebase <= 0 || picture_timebase <= 0)
    return std::nullopt;
  const double converted =
      std::round(static_cast<double>(sound_frames) / static_cast<double>(sound_timebase) *
                 static_cast<double>(picture_timebase));
  // 2^63 itself is out of range; every double below it converts exactly.
  constexpr double limit = 9223372036854775808.0;
  // Tested before the cast, because converting an out-of-range double to an integer is undefined.
  if (!(converted > -limit && converted < limit))
    return std::nullopt;
  return static_cast<std::int64_t>(converted);
}

}  // namespace pairloom::timecode
