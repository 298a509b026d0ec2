#pragma once
// The clip log: the merged clips of a bin sync run as tab-separated text in the
// Avid Log Exchange layout (sections "Heading", "Column" and "Data"), one line
// per merged clip, for editing systems that import logs.
//
// Every timecode of the log is written at the picture clip's source timebase
// and display format, whatever timecode the run matched on. A value that holds
// a tab or a line break would split its line, so those characters are written
// as spaces.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/sync_report.h"
#include "engine/bins/sync_timing.h"
#include "engine/catalogue/clip_record.h"

namespace pairloom::bins {

// The three header sections up to and including the "Data" line and its line
// feed, with the video format and frame rate of `first_picture` (the run's
// first picture record). Without a picture record both values are empty.
[[nodiscard]] std::string clip_log_header(const catalogue::ClipRecord* first_picture);

// One log line for the merged clip of `picture` and `sound` with timing `t`:
// Name, Tracks ("VA1"), Tape, Start, End, Duration, FPS, Soundroll, Sound TC,
// Scene, Take, Notes, separated by tabs and ended by a line feed.
//  - Start is the picture's source timecode; End is Start plus the marked
//    stretch and Duration that stretch: t.clip_in to t.clip_out, except under
//    "no trim" (no clip marks), where the sound marks t.audio_in to
//    t.audio_out give the common stretch.
//  - Sound TC is the sound's source timecode at the picture's first frame:
//    the sound's source frame converted to the picture's rate (halves away
//    from zero), plus t.video_start - t.audio_start.
// A column whose source timecode is missing (the picture or the sound file
// has none, or a sum leaves 64 bits) is left empty. The rate is the picture's
// source timebase, or `fallback_timebase` (the timebase the picture was
// matched on) when it has no source timecode.
[[nodiscard]] std::string clip_log_line(const catalogue::ClipRecord& picture,
                                        const catalogue::ClipRecord& sound, const SyncTiming& t,
                                        TrimPreference trim,
                                        std::optional<std::int64_t> fallback_timebase);

}  // namespace pairloom::bins
