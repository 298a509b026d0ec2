#include "engine/bins/sync_timing.h"

#include <cmath>
#include <limits>

#include "engine/timecode/rate_conversion.h"
#include "engine/trace/trace.h"

namespace pairloom::bins {
namespace {

__extension__ using Wide = __int128;

constexpr Wide lowest = std::numeric_limits<std::int64_t>::min();
constexpr Wide highest = std::numeric_limits<std::int64_t>::max();

bool fits(Wide value) {
  return value >= lowest && value <= highest;
}

}  // namespace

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
  const Wide slipped_frame = Wide{in.sound_frame} + in.offset_adjustment;
  const auto slipped = fits(slipped_frame)
                           ? timecode::to_picture_frames(static_cast<std::int64_t>(slipped_frame),
                                                         in.sound_timebase, in.picture_timebase)
                           : std::nullopt;
  if (!frame || !duration || !slipped)
    return std::nullopt;

  const Wide syncoffset = Wide{*slipped} - in.picture_frame;
  const Wide video_start = syncoffset < 0 ? -syncoffset : 0;
  const Wide audio_start = syncoffset < 0 ? 0 : syncoffset;
  const Wide video_end = video_start + in.picture_duration;
  const Wide audio_end = audio_start + *duration;
  const Wide later_start = video_start > audio_start ? video_start : audio_start;
  const Wide earlier_end = video_end < audio_end ? video_end : audio_end;
  const Wide later_end = video_end < audio_end ? audio_end : video_end;
  for (const Wide value : {syncoffset, video_start, audio_start, video_end, audio_end}) {
    if (!fits(value))
      return std::nullopt;
  }
  const auto narrow = [](Wide value) { return static_cast<std::int64_t>(value); };

  SyncTiming t;
  t.adjusted_audio_frame = *frame;
  t.adjusted_audio_duration = *duration;
  t.syncoffset = narrow(syncoffset);
  t.video_start = narrow(video_start);
  t.video_end = narrow(video_end);
  t.audio_start = narrow(audio_start);
  t.audio_end = narrow(audio_end);
  t.clip_duration = narrow(later_end);
  switch (in.trim) {
    case TrimPreference::common_duration:
    case TrimPreference::no_trim:
      t.clip_in = narrow(later_start);
      t.clip_out = narrow(earlier_end);
      t.audio_in = narrow(later_start);
      t.audio_out = narrow(earlier_end);
      t.item_in = in.sound_in;
      t.item_out = in.sound_out;
      if (in.trim == TrimPreference::no_trim) {
        t.clip_in = -1;
        t.clip_out = -1;
      }
      break;
    case TrimPreference::full_duration:
      t.clip_in = t.video_start;
      t.clip_out = t.video_end;
      t.audio_in = -1;
      t.audio_out = narrow(earlier_end);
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
  if (timing && trace::enabled()) {
    trace::line("Sync offset " + std::to_string(timing->syncoffset) + " (sound starts at " +
                std::to_string(timing->adjusted_audio_frame) + ", lasts " +
                std::to_string(timing->adjusted_audio_duration) + " picture frames)");
  }
  return timing;
}

}  // namespace pairloom::bins
