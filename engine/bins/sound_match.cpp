/*
 * Computes a merged clip's timing from an offset found by sound, by choosing a picture frame that
 * makes the ordinary timecode calculation arrive at that offset. It also formats confidences for
 * the report.
 */
#include "engine/bins/sound_match.h"

#include <cmath>
#include <cstdio>

namespace pairloom::bins {
namespace {

std::optional<std::int64_t> timebase_with_fallback(const catalogue::ClipRecord& record,
                                                   std::optional<catalogue::TimecodeField> field) {
  // A chosen field without a timebase falls back to the source timebase, which may be missing as
  // well.
  if (field) {
    if (const auto timebase = catalogue::timebase_of(record, *field)) {
      return timebase;
    }
  }
  return record.source_timebase;
}

}  // namespace

std::optional<SyncTiming> sync_timing_at_offset(const catalogue::ClipRecord& picture,
                                                const catalogue::ClipRecord& sound,
                                                const catalogue::TimecodeChoice& choice,
                                                std::int64_t syncoffset, TrimPreference trim) {
  const auto picture_timebase = timebase_with_fallback(picture, choice.picture);
  const auto sound_timebase = timebase_with_fallback(sound, choice.sound);
  if (!picture_timebase || !sound_timebase) {
    return std::nullopt;
  }
  std::optional<std::int64_t> sound_frame;
  if (choice.sound) {
    sound_frame = catalogue::frame_of(sound, *choice.sound);
  }
  TimingInputs inputs{0,
                      *picture_timebase,
                      picture.duration,
                      sound_frame.value_or(0),
                      *sound_timebase,
                      sound.duration,
                      sound.in,
                      sound.out,
                      0,
                      trim};
  // With the picture at frame 0 the offset is the sound's start in picture
  // frames; the picture then goes where that start lies `syncoffset` later.
  const std::optional<SyncTiming> at_zero = compute_sync_timing(inputs);
  // If the sound starts at picture frame 1000 and the offset is to be 40, the picture goes to 1000
  // - 40 = 960. The builtin stores that difference in the inputs and reports overflow, which gives
  // no timing.
  if (!at_zero || __builtin_sub_overflow(at_zero->syncoffset, syncoffset, &inputs.picture_frame)) {
    return std::nullopt;
  }
  return compute_sync_timing(inputs);
}

std::string confidence_text(double confidence) {
  // Infinity and NaN are written as "0.00" instead of as words.
  if (!std::isfinite(confidence)) {
    confidence = 0.0;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", confidence);
  return text;
}

}  // namespace pairloom::bins
