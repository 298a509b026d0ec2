#pragma once
// A picture rate as a project states it: an integer timebase, and the ntsc
// flag that makes 24, 30 and 60 into 23.976, 29.97 and 59.94.

#include <cstdint>
#include <optional>

namespace pairloom::soundsync {

struct PictureRate {
  std::int64_t timebase = 25;
  bool ntsc = false;

  [[nodiscard]] double frames_per_second() const {
    return ntsc ? static_cast<double>(timebase) * 1000.0 / 1001.0 : static_cast<double>(timebase);
  }
};

// Seconds as whole frames at the rate, rounded to the nearest frame (halves
// away from zero); none for a timebase below 1 or a count beyond 64 bits.
[[nodiscard]] std::optional<std::int64_t> seconds_to_frames(double seconds, PictureRate rate);

}  // namespace pairloom::soundsync
