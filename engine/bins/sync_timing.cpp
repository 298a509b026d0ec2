#include "engine/bins/sync_timing.h"

#include <cmath>
#include <limits>

#include "engine/sync_engine.h"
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

std::optional<std::int64_t> to_picture_frames(std::int64_t sound_frames,
                                              std::int64_t sound_timebase,
                                              std::int64_t picture_timebase) {
  if (sound_timebase <= 0 || picture_timebase <= 0)
    return std::nullopt;
  const double converted =
      std::round(static_cast<double>(sound_frames) / static_cast<double>(sound_timebase) *
                 static_cast<double>(picture_timebase));
  // 2^63 itself is out of range; every double below it converts exactly.
  constexpr double limit = 9223372036854775808.0;
  if (!(converted > -limit && converted < limit))
    return std::nullopt;
  return static_cast<std::int64_t>(converted);
}

std::optional<SyncTiming> compute_sync_timing(const TimingInputs& in) {
  const auto frame = to_picture_frames(in.sound_frame, in.sound_timebase, in.picture_timebase);
  const auto duration =
      to_picture_frames(in.sound_duration, in.sound_timebase, in.picture_timebase);
  if (!frame || !duration)
    return std::nullopt;

  const Wide syncoffset = Wide{*frame} - in.picture_frame + in.offset_adjustment;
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

}  // namespace pairloom::bins

namespace pairloom {

std::optional<bins::SyncTiming> SyncEngine::compute_sync_timing(const catalogue::ClipRecord& v,
                                                                const catalogue::ClipRecord& a) {
  if (!video_frame || !video_timebase || !audio_frame || !audio_timebase)
    return std::nullopt;
  const auto inputs = bins::timing_inputs(v, a, *video_frame, *video_timebase, *audio_frame,
                                          *audio_timebase, offset_adjustment, trim_preference);
  if (!inputs)
    return std::nullopt;
  const auto timing = bins::compute_sync_timing(*inputs);
  if (!timing)
    return std::nullopt;
  adjusted_audio_frame = timing->adjusted_audio_frame;
  syncoffset = timing->syncoffset;
  if (trace::enabled()) {
    trace::line("Sync offset " + std::to_string(timing->syncoffset) + " (sound starts at " +
                std::to_string(timing->adjusted_audio_frame) + ", lasts " +
                std::to_string(timing->adjusted_audio_duration) + " picture frames)");
  }
  return timing;
}

}  // namespace pairloom
