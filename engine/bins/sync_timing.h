#pragma once
// Where picture and sound of a merged clip sit against each other, to the
// frame, and which stretch is marked for use under the trim preference.
//
// All positions are picture frames on a common time line whose origin is the
// earlier of the two starts. A mark of -1 is not set, as in xmeml.

#include <cstdint>
#include <optional>

#include "engine/base/choices.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/timecode_field.h"

namespace pairloom::bins {

struct SyncTiming {
  std::int64_t adjusted_audio_frame = 0;     // sound start in picture frames
  std::int64_t adjusted_audio_duration = 0;  // sound length in picture frames
  std::int64_t syncoffset = 0;               // slipped sound start - picture start
  std::int64_t video_start = 0;
  std::int64_t video_end = 0;
  std::int64_t audio_start = 0;
  std::int64_t audio_end = 0;
  std::int64_t clip_duration = 0;  // the later end
  std::int64_t clip_in = -1;
  std::int64_t clip_out = -1;
  std::int64_t audio_in = -1;  // the merged clip's separate sound marks
  std::int64_t audio_out = -1;
  std::int64_t item_in = -1;  // written into the sound clip items
  std::int64_t item_out = -1;

  friend bool operator==(const SyncTiming&, const SyncTiming&) = default;
};

// Whether picture and sound share a frame at this timing. Matching counts
// whole seconds, so a sound that ends a few frames before its picture starts
// (or starts after it ends) can be its only candidate; merged, the two would
// have no common span to mark.
[[nodiscard]] inline bool shares_a_frame(const SyncTiming& timing) {
  return timing.video_start <= timing.audio_end && timing.audio_start <= timing.video_end;
}

// The plain numbers the timing is computed from: the picture's start frame,
// timebase and duration under the chosen picture timecode; the sound's start
// frame, timebase, duration and its own in and out marks (sound frames) under
// the chosen sound timecode; the offset (frames) and the trim preference.
struct TimingInputs {
  std::int64_t picture_frame = 0;
  std::int64_t picture_timebase = 0;
  std::int64_t picture_duration = 0;
  std::int64_t sound_frame = 0;
  std::int64_t sound_timebase = 0;
  std::int64_t sound_duration = 0;
  std::int64_t sound_in = 0;
  std::int64_t sound_out = 0;
  std::int64_t offset_adjustment = 0;
  TrimPreference trim = TrimPreference::common_duration;
};

// The inputs read from a picture and a sound record under the chosen fields;
// none when either record lacks its chosen frame or timebase.
[[nodiscard]] std::optional<TimingInputs> timing_inputs(
    const catalogue::ClipRecord& picture, const catalogue::ClipRecord& sound,
    catalogue::TimecodeField picture_frame, catalogue::TimecodeField picture_timebase,
    catalogue::TimecodeField sound_frame, catalogue::TimecodeField sound_timebase,
    std::int64_t offset_adjustment, TrimPreference trim);

// The timing of one merged clip:
//  - adjusted_audio_frame and adjusted_audio_duration by
//    timecode::to_picture_frames
//    (the part of a second is kept; the offset is not added here);
//  - syncoffset = converted(sound_frame + offset_adjustment) - picture_frame,
//    the offset counted in sound frames as in matching and the slipped start
//    converted like adjusted_audio_frame; negative when the sound starts first;
//  - the spans: the later starter starts at |syncoffset|, the other at 0;
//  - the marks by trim preference: "common duration" marks the common stretch
//    (later start to earlier end) on the clip and on its sound, and leaves the
//    sound items' in and out at the sound's own; "no trim" is the same with the
//    clip's in and out unset; "full duration" marks the picture's span on the
//    clip, unsets the sound's in, ends the sound at the earlier end, and takes
//    the sound items' in and out from the picture span where it lies within the
//    sound's own marks (the marks are compared as they stand, sound frames
//    against picture positions).
// None when the conversion fails (see to_picture_frames) or a position does not
// fit 64 bits.
[[nodiscard]] std::optional<SyncTiming> compute_sync_timing(const TimingInputs& inputs);

// The timing of `picture` merged with `sound` under the chosen timecodes, the
// offset and the trim preference. None before the timecode choice, when a
// record lacks the chosen timecode, or when compute_sync_timing gives none.
[[nodiscard]] std::optional<SyncTiming> sync_timing_of(const catalogue::ClipRecord& picture,
                                                       const catalogue::ClipRecord& sound,
                                                       const catalogue::TimecodeChoice& choice,
                                                       std::int64_t offset_adjustment,
                                                       TrimPreference trim);

}  // namespace pairloom::bins
