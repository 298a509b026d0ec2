#pragma once
// Where a camera's own sound sits in a recorder's file: cross-correlation,
// coarse over the whole of both at a quarter of the working rate, then fine
// around the coarse peak at the full working rate.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/audio/mono_audio.h"

namespace pairloom::soundsync {

// Below this confidence no match is claimed. A true match of speech or
// broadband sound, with the camera 10 dB noisier, scores above 0.8; unrelated
// sounds score below 0.25.
inline constexpr double default_confidence_threshold = 0.5;

struct OffsetSettings {
  double threshold = default_confidence_threshold;
  // Lags at which camera and sound overlap by less than this (or less than
  // the shorter of the two, when that is shorter) are not considered.
  double minimum_overlap_seconds = 2.0;
};

struct OffsetMatch {
  // The camera's first sample lies at this sample of the sound (negative when
  // the camera starts before the sound), at `sample_rate`.
  std::int64_t camera_start_in_sound = 0;
  int sample_rate = audio::working_rate;
  // The same in seconds, to a fraction of a sample.
  double seconds = 0.0;
  double confidence = 0.0;
};

// A match, or the best confidence and a sentence saying why none is claimed
// ("best match 0.31, below 0.50").
struct OffsetOutcome {
  std::optional<OffsetMatch> match;
  double confidence = 0.0;
  std::string reason;
};

// Confidence: 1 minus the next best peak (more than 0.1 s from the best)
// over the best, so 0 when two places fit equally and near 1 when one place
// stands alone. Both sounds must be at the same rate; a camera or sound too
// short or silent gives no match with its reason.
[[nodiscard]] OffsetOutcome find_offset(const audio::MonoAudio& sound,
                                        const audio::MonoAudio& camera,
                                        const OffsetSettings& settings = {});

// "0.31" : a confidence as the reports write it, two decimals.
[[nodiscard]] std::string confidence_text(double confidence);

}  // namespace pairloom::soundsync
