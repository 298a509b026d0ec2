/*
 * Turns a picture record and a sound record into positions on one time line, counted in picture
 * frames. sync_timing_of checks that both timecodes were chosen, has timing_inputs reduce the
 * records to plain numbers, and hands those to compute_sync_timing, which works on numbers alone.
 * Each stage gives nullopt as soon as a value is lacking or does not fit, so a caller gets a
 * complete timing or none.
 */
#include "engine/bins/sync_timing.h"

#include <algorithm>
#include <cmath>

#include "engine/timecode/frame_arithmetic.h"
#include "engine/timecode/rate_conversion.h"
#include "engine/trace/trace.h"

namespace pairloom::bins {
// Frame and timebase may come from different fields; sync_timing_of passes the same field for
// both. Durations and sound marks are taken as they stand, in the frames of their own record.
std::optional<TimingInputs> timing_inputs(const catalogue::ClipRecord& picture,
                                          const catalogue::ClipRecord& sound,
                                          catalogue::TimecodeField picture_frame,
                                          catalogue::TimecodeField picture_timebase,
                                          catalogue::TimecodeField sound_frame,
                                          catalogue::TimecodeField sound_timebase,
                                          std::int64_t offset_adjustment, TrimPreference trim) {
  const auto p_frame = catalogue::frame_of(picture, picture_frame);
  const auto p_rate = catalogue::timebase_of(picture, picture_timebase);
  const auto s_frame = catalogue::frame_of(sound, sound_frame);
  const auto s_rate = catalogue::timebase_of(sound, sound_timebase);
  if (!p_frame || !p_rate || !s_frame || !s_rate)
    return std::nullopt;
  return TimingInputs{*p_frame,       *p_rate,  picture.duration, *s_frame,          *s_rate,
                      sound.duration, sound.in, sound.out,        offset_adjustment, trim};
}

std::optional<SyncTiming> compute_sync_timing(const TimingInputs& in) {
  const auto frame =
      timecode::to_picture_frames(in.sound_frame, in.sound_timebase, in.picture_timebase);
  const auto duration =
      timecode::to_picture_frames(in.sound_duration, in.sound_timebase, in.picture_timebase);
  // The offset slips the sound's start by whole sound frames, as in matching;
  // the slipped start is then counted in picture frames.
  const std::optional<std::int64_t> slipped_frame =
      timecode::checked_add(in.sound_frame, in.offset_adjustment);
  // The slip is added before the conversion because it counts sound frames. With sound at 30 and
  // picture at 25, sound frame 300 slipped by 30 is frame 330, or 11 seconds, picture frame 275;
  // adding the 30 after the conversion would give 280.
  const auto slipped = slipped_frame ? timecode::to_picture_frames(
                                           *slipped_frame, in.sound_timebase, in.picture_timebase)
                                     : std::nullopt;
  if (!frame || !duration || !slipped)
    return std::nullopt;

  const std::optional<std::int64_t> syncoffset = timecode::checked_sub(*slipped, in.picture_frame);
  if (!syncoffset)
    return std::nullopt;
  // Only one of the two starts moves off zero. With syncoffset -10, a picture of 100 frames and a
  // sound of 50, video runs 10 to 110 and audio 0 to 50. The negation is checked because the
  // lowest 64-bit value has no positive counterpart.
  const std::optional<std::int64_t> video_start =
      *syncoffset < 0 ? timecode::checked_negate(*syncoffset) : 0;
  const std::int64_t audio_start = *syncoffset < 0 ? 0 : *syncoffset;
  const std::optional<std::int64_t> video_end =
      video_start ? timecode::checked_add(*video_start, in.picture_duration) : std::nullopt;
  const std::optional<std::int64_t> audio_end = timecode::checked_add(audio_start, *duration);
  // A failed video_start also leaves video_end empty, so this test covers the reads of
  // *video_start below.
  if (!video_end || !audio_end)
    return std::nullopt;
  // In the example above the common stretch is 10 to 50 and the clip lasts 110. When the spans do
  // not meet, later_start lies beyond earlier_end and the timing is still returned; shares_a_frame
  // is there to tell.
  const std::int64_t later_start = std::max(*video_start, audio_start);
  const std::int64_t earlier_end = std::min(*video_end, *audio_end);
  const std::int64_t later_end = std::max(*video_end, *audio_end);

  SyncTiming t;
  t.adjusted_audio_frame = *frame;
  t.adjusted_audio_duration = *duration;
  t.syncoffset = *syncoffset;
  t.video_start = *video_start;
  t.video_end = *video_end;
  t.audio_start = audio_start;
  t.audio_end = *audio_end;
  t.clip_duration = later_end;
  switch (in.trim) {
    case TrimPreference::common_duration:
    case TrimPreference::no_trim:
      t.clip_in = later_start;
      t.clip_out = earlier_end;
      t.audio_in = later_start;
      t.audio_out = earlier_end;
      t.item_in = in.sound_in;
      t.item_out = in.sound_out;
      // Only the clip's own marks are cleared; the sound's marks keep the common stretch set
      // above.
      if (in.trim == TrimPreference::no_trim) {
        t.clip_in = -1;
        t.clip_out = -1;
      }
      break;
    case TrimPreference::full_duration:
      t.clip_in = t.video_start;
      t.clip_out = t.video_end;
      t.audio_in = -1;
      t.audio_out = earlier_end;
      // Takes the later in and the earlier out. With video 10 to 110 and sound marks 20 and 60 the
      // item gets 20 and 60. An unset sound out of -1 is below any picture end, so it stays unset,
      // while an unset in gives way to the picture's start.
      t.item_in = t.video_start > in.sound_in ? t.video_start : in.sound_in;
      t.item_out = t.video_end < in.sound_out ? t.video_end : in.sound_out;
      break;
  }
  return t;
}

std::optional<SyncTiming> sync_timing_of(const catalogue::ClipRecord& picture,
                                         const catalogue::ClipRecord& sound,
                                         const catalogue::TimecodeChoice& choice,
                                         std::int64_t offset_adjustment, TrimPreference trim) {
  if (!choice.picture || !choice.sound)
    return std::nullopt;
  const auto inputs = timing_inputs(picture, sound, *choice.picture, *choice.picture, *choice.sound,
                                    *choice.sound, offset_adjustment, trim);
  if (!inputs)
    return std::nullopt;
  const auto timing = compute_sync_timing(*inputs);
  // The test of enabled() keeps the strings from being built when nobody traces.
  if (timing && trace::enabled()) {
    trace::line("Sync offset " + std::to_string(timing->syncoffset) + " (sound starts at " +
                std::to_string(timing->adjusted_audio_frame) + ", lasts " +
                std::to_string(timing->adjusted_audio_duration) + " picture frames)");
  }
  return timing;
}

}  // namespace pairloom::bins
