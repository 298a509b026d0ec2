#pragma once
// Frame counts from one timebase to another: a sound file counted at its own
// rate set against picture counted at the camera's.

#include <cstdint>
#include <optional>

namespace pairloom::timecode {

// Sound frames to picture frames: frames / sound timebase * picture timebase in
// double precision, dividing first, rounded half away from zero (12 at 24 to 25
// gives 12.5 and so 13). None when a timebase is not above 0 or the result does
// not fit 64 bits.
[[nodiscard]] std::optional<std::int64_t> to_picture_frames(std::int64_t sound_frames,
                                                            std::int64_t sound_timebase,
                                                            std::int64_t picture_timebase);

}  // namespace pairloom::timecode
