/*
 * Slides one sound along another and scores each lag, working on spectra instead of sample by
 * sample. whitened_cross_correlation pads and transforms both sounds, multiplies one spectrum by
 * the other's conjugate, levels the product with whiten and transforms it back into the buffers of
 * the first sound. decimated stands apart: it lowers the sample rate of a sound with its own
 * filter and needs no transform.
 */
#include "engine/soundsync/cross_correlation.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "engine/soundsync/fftw_buffers.h"

namespace pairloom::soundsync {
namespace {

// samples must not be longer than the transform; the rest is zeroed because a new buffer holds no
// defined values.
void load_signal(RealSpectrum& transform, std::span<const float> samples) {
  std::span<float> signal = transform.signal();
  std::copy(samples.begin(), samples.end(), signal.begin());
  std::fill(signal.begin() + static_cast<std::ptrdiff_t>(samples.size()), signal.end(), 0.0f);
}

// The cross spectrum with every bin brought to unit size; bins far below the
// strongest (silence, or frequencies the files do not share) are left
// small rather than raised to the level of the rest.
void whiten(std::span<std::complex<float>> cross) {
  float strongest = 0.0f;
  for (const std::complex<float>& bin : cross) {
    strongest = std::max(strongest, std::norm(bin));
  }
  // norm is the squared magnitude, hence the root. The strongest bin comes out near 1 and one a
  // millionth of its size near 0.5; the constant keeps all-zero input from dividing by zero.
  const float floor = std::sqrt(strongest) * 1e-6f + 1e-30f;
  for (std::complex<float>& bin : cross) {
    bin /= std::sqrt(std::norm(bin)) + floor;
  }
}

}  // namespace

Correlation whitened_cross_correlation(std::span<const float> sound,
                                       std::span<const float> camera) {
  if (sound.empty() || camera.empty()) {
    return {};
  }
  // Room for every lag keeps the circular result from wrapping one end onto the other: 5 and 3
  // samples need 7 places, and 8 is used.
  const std::size_t size = fast_transform_size(sound.size() + camera.size() - 1);
  RealSpectrum sound_transform(size);
  RealSpectrum camera_transform(size);
  load_signal(sound_transform, sound);
  load_signal(camera_transform, camera);
  sound_transform.forward();
  camera_transform.forward();
  std::span<std::complex<float>> cross = sound_transform.spectrum();
  std::span<const std::complex<float>> camera_spectrum = camera_transform.spectrum();
  for (std::size_t bin = 0; bin < cross.size(); ++bin) {
    cross[bin] *= std::conj(camera_spectrum[bin]);
  }
  whiten(cross);
  sound_transform.inverse();

  // Lag L sits at index L for L >= 0 and at size + L below 0.
  const std::span<const float> circular = sound_transform.signal();
  Correlation correlation;
  correlation.first_lag = -static_cast<std::int64_t>(camera.size() - 1);
  correlation.values.resize(sound.size() + camera.size() - 1);
  const float scale = 1.0f / static_cast<float>(size);
  for (std::size_t i = 0; i < correlation.values.size(); ++i) {
    const std::int64_t lag = correlation.first_lag + static_cast<std::int64_t>(i);
    // With size 8 and 3 camera samples, lag -2 is read from index 6 and lag 4 from index 4.
    const auto index =
        static_cast<std::size_t>(lag < 0 ? static_cast<std::int64_t>(size) + lag : lag);
    correlation.values[i] = circular[index] * scale;
  }
  return correlation;
}

std::vector<float> decimated(std::span<const float> samples, int factor) {
  if (factor <= 1) {
    return {samples.begin(), samples.end()};
  }
  // Factor 4 gives 49 taps and a cutoff of 0.1 cycles per input sample.
  const int half = 6 * factor;
  const double cutoff = 0.4 / factor;  // cycles per input sample
  std::vector<float> taps(static_cast<std::size_t>(2 * half + 1));
  double sum = 0.0;
  for (int k = -half; k <= half; ++k) {
    const double x = 2.0 * cutoff * k;
    const double sinc = k == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * k / (half + 1));
    const double tap = 2.0 * cutoff * sinc * window;
    taps[static_cast<std::size_t>(k + half)] = static_cast<float>(tap);
    sum += tap;
  }
  // Scaled to sum to 1, so a steady level passes unchanged.
  for (float& tap : taps) {
    tap = static_cast<float>(static_cast<double>(tap) / sum);
  }
  // A rest shorter than factor gives no output: 10 samples at factor 4 make 2.
  const auto count = samples.size() / static_cast<std::size_t>(factor);
  std::vector<float> result(count);
  const auto length = static_cast<std::int64_t>(samples.size());
  for (std::size_t out = 0; out < count; ++out) {
    const std::int64_t centre = static_cast<std::int64_t>(out) * factor;
    // Samples beyond either end count as silence, so the level sinks near the edges.
    const std::int64_t begin = std::max<std::int64_t>(0, centre - half);
    const std::int64_t end = std::min<std::int64_t>(length - 1, centre + half);
    float value = 0.0f;
    for (std::int64_t i = begin; i <= end; ++i) {
      value +=
          samples[static_cast<std::size_t>(i)] * taps[static_cast<std::size_t>(i - centre + half)];
    }
    result[out] = value;
  }
  return result;
}

}  // namespace pairloom::soundsync
