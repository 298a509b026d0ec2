#pragma once
// Timecode text and frame counts, drop-frame and non-drop-frame. Depends on
// nothing else of the engine.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pairloom::timecode {

// The display format as written in a document's `displayformat`: only the
// exact texts "DF" and "NDF" are recognised.
enum class DisplayFormat { drop_frame, non_drop_frame, unrecognised };

[[nodiscard]] DisplayFormat display_format_from_text(std::string_view text);

// Frame count of a timecode text at a timebase (rounded to the nearest integer,
// halves away from zero: 29.97 counts as 30). None when the text holds none of
// ":", ";" and "." and so is not timecode.
[[nodiscard]] std::optional<std::int64_t> to_frames(std::string_view text, double timebase,
                                                    DisplayFormat format);

// Timecode text of a frame count. A negative count is written as "-" followed
// by the timecode of its absolute value.
[[nodiscard]] std::string to_timecode(std::int64_t frames, double timebase, DisplayFormat format);

// The same for a fractional count: the frames field is rounded, halves away
// from zero, and can then reach the timebase (29.6 at 30 gives frames 30).
[[nodiscard]] std::string to_timecode(double frames, double timebase, DisplayFormat format);

}  // namespace pairloom::timecode
