#pragma once
// Timecode text and frame counts, drop-frame and non-drop-frame. Uses nothing
// else of the engine but the console trace.
//
// Both conversions first round the timebase to the nearest integer, halves away
// from zero (29.97 counts as 30, 23.976 as 24). A timebase that rounds to less
// than 1 or to more than `max_timebase` (or is not a finite number) cannot
// count frames: to_frames gives none and to_timecode the empty text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pairloom::timecode {

// The display format as written in a document's `displayformat`: only the
// exact texts "DF" and "NDF" are recognised.
enum class DisplayFormat { drop_frame, non_drop_frame, unrecognised };

// "DF" gives drop_frame, "NDF" non_drop_frame, any other text unrecognised.
[[nodiscard]] DisplayFormat display_format_from_text(std::string_view text);

// The largest rounded timebase the conversions accept.
inline constexpr std::int64_t max_timebase = 1'000'000;

// The rounded timebase (halves away from zero), or none when it is not usable.
[[nodiscard]] std::optional<std::int64_t> rounded_timebase(double timebase);

// Frame count of a timecode text at a timebase. Fields are separated by ":",
// ";" or "."; each field counts by its leading digits (0 when there are none);
// a lone "HHMM:FF"-style first field is read as two-digit groups; fields past
// the fourth are ignored. With drop_frame the labels dropped at the start of
// every minute not divisible by ten are subtracted; other formats count every
// label. None when the text holds none of ":", ";" and ".", when the timebase
// is not usable, or when the count does not fit in 64 bits. Writes its input
// and result (and for drop_frame the count before and after the correction)
// to the console trace.
[[nodiscard]] std::optional<std::int64_t> to_frames(std::string_view text, double timebase,
                                                    DisplayFormat format);

// Timecode text of a frame count: "HH:MM:SS:FF" for non_drop_frame,
// "HH:MM:SS;FF" for the other formats (only drop_frame skips the dropped
// labels). Fields have at least two digits; hours above 99 are written in
// full. A negative count is written as "-" followed by the timecode of its
// absolute value. Empty when the timebase is not usable.
[[nodiscard]] std::string to_timecode(std::int64_t frames, double timebase, DisplayFormat format);

// The same for a fractional count: the frames field is rounded, halves away
// from zero, and can then reach the timebase (29.6 at 30 gives frames 30).
// Empty as well when the count is not finite or beyond 64-bit frame counts.
[[nodiscard]] std::string to_timecode(double frames, double timebase, DisplayFormat format);

}  // namespace pairloom::timecode
