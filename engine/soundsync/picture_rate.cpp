/*
 * Converts seconds to a whole frame count.
 */
#include "engine/soundsync/picture_rate.h"

#include <cmath>

namespace pairloom::soundsync {

std::optional<std::int64_t> seconds_to_frames(double seconds, PictureRate rate) {
  if (rate.timebase < 1) {
    return std::nullopt;
  }
  const double frames = std::round(seconds * rate.frames_per_second());
  // The bound lies just under 2^63, about 9.22e18, so the cast below cannot overflow; NaN fails
  // the finite test.
  if (!std::isfinite(frames) || std::abs(frames) > 9.0e18) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(frames);
}

}  // namespace pairloom::soundsync
