/*
 * Converts a picture's start frame to what another reading of its timecode would give. read_as()
 * first decides from the timebase and flag whether the reading applies, then either scales the
 * frame count by 1001/1000 or its inverse, or writes the frame as a label in one format and counts
 * that label in the other. None stands both for a reading that does not apply and for a value that
 * cannot be converted.
 */
#include "engine/finder/timecode_readings.h"

#include <string>

#include "engine/timecode/timecode.h"

namespace pairloom::finder {
namespace {

// frame * numerator / denominator, halves away from zero; none beyond 64 bits.
std::optional<std::int64_t> scaled(std::int64_t frame, std::int64_t numerator,
                                   std::int64_t denominator) {
  // A 64-bit frame times 1001 can overflow 64 bits, so the product is held in 128.
  __extension__ using Wide = __int128;
  const Wide product = static_cast<Wide>(frame) * numerator;
  const Wide half = denominator / 2;
  // Division truncates toward zero, so the half is added with the product's own sign. At
  // 1001/1000, frame 500 gives 500500, then 501000, then 501; frame -500 gives -501.
  const Wide result =
      product >= 0 ? (product + half) / denominator : (product - half) / denominator;
  if (result > INT64_MAX || result < INT64_MIN) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(result);
}

// The labels of `frame` in one format, counted in the other.
std::optional<std::int64_t> relabelled(std::int64_t frame, std::int64_t timebase,
                                       timecode::DisplayFormat from, timecode::DisplayFormat to) {
  if (frame < 0) {
    return std::nullopt;
  }
  // At timebase 30, drop-frame frame 1800 is labelled one minute and two frames, because two
  // labels are skipped there; counted as non-drop that label is frame 1802.
  const std::string labels = timecode::to_timecode(frame, static_cast<double>(timebase), from);
  if (labels.empty()) {
    return std::nullopt;
  }
  return timecode::to_frames(labels, static_cast<double>(timebase), to);
}

}  // namespace

std::optional<std::int64_t> read_as(Reading reading, std::int64_t frame, std::int64_t timebase,
                                    std::string_view displayformat) {
  const bool ntsc_rate = timebase == 24 || timebase == 30 || timebase == 60;
  const bool drop_frame_rate = timebase == 30 || timebase == 60;
  switch (reading) {
    case Reading::sound_at_full_rate:
      return ntsc_rate ? scaled(frame, 1001, 1000) : std::nullopt;
    case Reading::sound_at_ntsc_rate:
      return ntsc_rate ? scaled(frame, 1000, 1001) : std::nullopt;
    case Reading::drop_frame_as_non_drop:
      return drop_frame_rate && displayformat == "DF"
                 ? relabelled(frame, timebase, timecode::DisplayFormat::drop_frame,
                              timecode::DisplayFormat::non_drop_frame)
                 : std::nullopt;
    case Reading::non_drop_as_drop_frame:
      // Whatever is not exactly "DF" counts as non-drop here, an empty format included.
      return drop_frame_rate && displayformat != "DF"
                 ? relabelled(frame, timebase, timecode::DisplayFormat::non_drop_frame,
                              timecode::DisplayFormat::drop_frame)
                 : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace pairloom::finder
