#pragma once
// A picture's timecode read another way, for the finder's hints: at the rate
// a sound running at 30 (24, 60) frames a second would give it against 29.97
// (23.976, 59.94), or the reverse, and its labels counted with the other
// drop-frame flag.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/finder/offset_finding.h"

namespace pairloom::finder {

inline constexpr std::array<Reading, 4> every_reading = {
    Reading::drop_frame_as_non_drop, Reading::non_drop_as_drop_frame, Reading::sound_at_full_rate,
    Reading::sound_at_ntsc_rate};

// The start frame of a picture (`frame` at `timebase`, its labels `displayformat`,
// "DF" or "NDF") as the sound would count it under `reading`; none where the
// reading does not apply: the rates only at timebases 24, 30 and 60, the
// flags only at 30 and 60 and only from the flag the picture has.
[[nodiscard]] std::optional<std::int64_t> read_as(Reading reading, std::int64_t frame,
                                                  std::int64_t timebase,
                                                  std::string_view displayformat);

// Whether the reading swaps drop-frame flags (the sound's flag must then be
// the other one).
[[nodiscard]] constexpr bool swaps_flags(Reading reading) {
  return reading == Reading::drop_frame_as_non_drop || reading == Reading::non_drop_as_drop_frame;
}

}  // namespace pairloom::finder
