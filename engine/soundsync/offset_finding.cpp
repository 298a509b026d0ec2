#include "engine/soundsync/offset_finding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "engine/soundsync/cross_correlation.h"

namespace pairloom::soundsync {
namespace {

constexpr int coarse_factor = 4;
// Peaks nearer the best than this are its own shoulders, not another place.
constexpr double exclusion_seconds = 0.1;
// The fine pass correlates this much of the camera around the coarse lag.
constexpr double fine_excerpt_seconds = 20.0;
// How far the fine pass looks either side of the coarse lag.
constexpr double fine_margin_seconds = 0.02;
// Sounds shorter than this are not placed: too little to tell one place from another.
constexpr double shortest_seconds = 0.5;
// Below this level (about -100 dBFS) a sound counts as silence.
constexpr double silence_rms = 1e-5;

struct Peak {
  std::int64_t lag = 0;
  float value = 0.0f;
};

struct LagRange {
  std::int64_t first = 0;
  std::int64_t last = -1;
};

LagRange usable_lags(std::int64_t sound, std::int64_t camera, std::int64_t minimum_overlap) {
  const std::int64_t needed = std::min({minimum_overlap, sound, camera});
  return {needed - camera, sound - needed};
}

// The highest value in [first, last] whose lag lies outside `excluded`
// (lags within `exclusion` of it); none when the range holds no such lag.
std::optional<Peak> highest(const Correlation& correlation, LagRange range,
                            std::optional<std::int64_t> excluded, std::int64_t exclusion) {
  std::optional<Peak> best;
  for (std::int64_t lag = range.first; lag <= range.last; ++lag) {
    if (excluded && std::abs(lag - *excluded) <= exclusion) {
      continue;
    }
    const float value = correlation.at(lag);
    if (!best || value > best->value) {
      best = Peak{lag, value};
    }
  }
  return best;
}

double rms(std::span<const float> samples) {
  double sum = 0.0;
  for (const float sample : samples) {
    sum += static_cast<double>(sample) * static_cast<double>(sample);
  }
  return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

OffsetOutcome no_match(double confidence, std::string reason) {
  return {std::nullopt, confidence, std::move(reason)};
}

// The lag of the fine pass: the camera excerpt around the coarse lag against
// the sound near it, at the full rate, refined between samples by a parabola
// through the peak and its neighbours.
double fine_lag(std::span<const float> sound, std::span<const float> camera,
                std::int64_t coarse_lag, int sample_rate) {
  const auto sound_size = static_cast<std::int64_t>(sound.size());
  const auto camera_size = static_cast<std::int64_t>(camera.size());
  const std::int64_t first = std::max<std::int64_t>(0, -coarse_lag);
  const std::int64_t end = std::min(camera_size, sound_size - coarse_lag);
  const auto excerpt_size =
      std::min(end - first, static_cast<std::int64_t>(fine_excerpt_seconds * sample_rate));
  if (excerpt_size <= 0) {
    return static_cast<double>(coarse_lag);
  }
  const std::int64_t excerpt_start = first + (end - first - excerpt_size) / 2;
  const auto margin = static_cast<std::int64_t>(std::ceil(fine_margin_seconds * sample_rate));
  const std::int64_t window_start = std::max<std::int64_t>(0, excerpt_start + coarse_lag - margin);
  const std::int64_t window_end =
      std::min(sound_size, excerpt_start + coarse_lag + excerpt_size + margin);
  const Correlation correlation =
      whitened_cross_correlation(sound.subspan(static_cast<std::size_t>(window_start),
                                               static_cast<std::size_t>(window_end - window_start)),
                                 camera.subspan(static_cast<std::size_t>(excerpt_start),
                                                static_cast<std::size_t>(excerpt_size)));
  // Camera sample excerpt_start + n meets window sample n + l, so the
  // camera's start lies at window_start + l - excerpt_start.
  const std::int64_t shift = window_start - excerpt_start;
  const LagRange range{std::max(correlation.first_lag + 1, coarse_lag - margin - shift),
                       std::min(correlation.last_lag() - 1, coarse_lag + margin - shift)};
  const std::optional<Peak> peak = highest(correlation, range, std::nullopt, 0);
  if (!peak) {
    return static_cast<double>(coarse_lag);
  }
  const auto left = static_cast<double>(correlation.at(peak->lag - 1));
  const auto centre = static_cast<double>(peak->value);
  const auto right = static_cast<double>(correlation.at(peak->lag + 1));
  const double curvature = left - 2.0 * centre + right;
  const double step = curvature < 0.0 ? 0.5 * (left - right) / curvature : 0.0;
  return static_cast<double>(peak->lag + shift) + std::clamp(step, -0.5, 0.5);
}

}  // namespace

std::string confidence_text(double confidence) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", confidence);
  return text;
}

OffsetOutcome find_offset(const audio::MonoAudio& sound, const audio::MonoAudio& camera,
                          const OffsetSettings& settings) {
  if (sound.sample_rate != camera.sample_rate || sound.sample_rate < coarse_factor) {
    return no_match(0.0, "the camera's sound and the sound file are at different rates");
  }
  if (rms(camera.samples) < silence_rms) {
    return no_match(0.0, "the camera's sound is silent");
  }
  if (rms(sound.samples) < silence_rms) {
    return no_match(0.0, "the sound file is silent");
  }
  const std::vector<float> coarse_sound = decimated(sound.samples, coarse_factor);
  const std::vector<float> coarse_camera = decimated(camera.samples, coarse_factor);
  const int coarse_rate = sound.sample_rate / coarse_factor;
  if (coarse_camera.size() < static_cast<std::size_t>(shortest_seconds * coarse_rate) ||
      coarse_sound.size() < static_cast<std::size_t>(shortest_seconds * coarse_rate) ||
      coarse_camera.empty() || coarse_sound.empty()) {
    return no_match(0.0, "the camera's sound or the sound file is too short to place");
  }
  const Correlation correlation = whitened_cross_correlation(coarse_sound, coarse_camera);
  const LagRange range =
      usable_lags(static_cast<std::int64_t>(coarse_sound.size()),
                  static_cast<std::int64_t>(coarse_camera.size()),
                  static_cast<std::int64_t>(settings.minimum_overlap_seconds * coarse_rate));
  const std::optional<Peak> best = highest(correlation, range, std::nullopt, 0);
  if (!best || best->value <= 0.0f) {
    return no_match(0.0, "the camera's sound and the sound file have nothing in common");
  }
  const auto exclusion = static_cast<std::int64_t>(exclusion_seconds * coarse_rate);
  const std::optional<Peak> next = highest(correlation, range, best->lag, exclusion);
  if (!next) {
    // One place only: nothing to tell it from, so nothing to be sure of.
    return no_match(0.0, "the camera's sound or the sound file is too short to place");
  }
  const double runner_up = std::max(0.0, static_cast<double>(next->value));
  const double confidence =
      std::clamp(1.0 - runner_up / static_cast<double>(best->value), 0.0, 1.0);
  if (confidence < settings.threshold) {
    return no_match(confidence, "best match " + confidence_text(confidence) + ", below " +
                                    confidence_text(settings.threshold));
  }
  const double lag =
      fine_lag(sound.samples, camera.samples, best->lag * coarse_factor, sound.sample_rate);
  OffsetMatch match;
  match.camera_start_in_sound = static_cast<std::int64_t>(std::llround(lag));
  match.sample_rate = sound.sample_rate;
  match.seconds = lag / sound.sample_rate;
  match.confidence = confidence;
  return {match, confidence, {}};
}

}  // namespace pairloom::soundsync
