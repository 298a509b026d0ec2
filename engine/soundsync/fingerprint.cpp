/*
 * Turns a sound into landmarks: hashes of pairs of spectral peaks, each with the frame at which
 * its first peak occurs. fingerprint takes log levels from overlapping windows, keeps the
 * strongest local maxima of each frame, and hashes pairs of nearby peaks. Because a hash holds the
 * distance in frames and not the time, recordings started at different moments can share it. A
 * sound shorter than one window gives no landmarks.
 */
#include "engine/soundsync/fingerprint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/soundsync/fftw_buffers.h"

namespace pairloom::soundsync {
namespace {

// Two hops, so neighbouring frames overlap by half.
constexpr int window_size = 2 * fingerprint_hop;
constexpr int bins = window_size / 2;  // the Nyquist bin is left out
// Peaks below 150 Hz (hum, wind, handling) and above 3.5 kHz are not used.
constexpr int lowest_bin = 10;
constexpr int highest_bin = 224;
// A peak is the largest value within this many bins and frames around it.
constexpr int peak_bins = 9;
constexpr int peak_frames = 4;
constexpr int peaks_per_frame = 3;
// Each peak pairs with the next few peaks 1 to 63 frames later.
constexpr int pairs_per_peak = 5;
// Both limits are tied to the bit fields of pair_hash: 63 frames just fill six bits, and a bin gap
// of -63 to 63 is moved to 0 to 126. A larger frame gap would spill into the next field.
constexpr int max_frame_gap = 63;
constexpr int max_bin_gap = 63;

struct Peak {
  int frame;
  int bin;
  float level;
};

// Log magnitudes, frame after frame, `bins` values each.
std::vector<float> log_spectrogram(const std::vector<float>& samples, int& frames) {
  // Counts full windows only: a sound of three hops has two frames, and a tail shorter than a hop
  // is dropped.
  frames = samples.size() < window_size
               ? 0
               : static_cast<int>((samples.size() - window_size) / fingerprint_hop + 1);
  std::vector<float> levels(static_cast<std::size_t>(frames) * bins);
  if (frames == 0) {
    return levels;
  }
  RealSpectrum transform(window_size);
  std::vector<float> window(window_size);
  for (int i = 0; i < window_size; ++i) {
    window[static_cast<std::size_t>(i)] =
        static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / window_size));
  }
  for (int frame = 0; frame < frames; ++frame) {
    const std::size_t start = static_cast<std::size_t>(frame) * fingerprint_hop;
    std::span<float> signal = transform.signal();
    for (std::size_t i = 0; i < window_size; ++i) {
      signal[i] = samples[start + i] * window[i];
    }
    transform.forward();
    std::span<const std::complex<float>> spectrum = transform.spectrum();
    float* row = levels.data() + static_cast<std::size_t>(frame) * bins;
    for (int bin = 0; bin < bins; ++bin) {
      // The small constant keeps the logarithm finite in silence.
      row[bin] = std::log(std::norm(spectrum[static_cast<std::size_t>(bin)]) + 1e-10f);
    }
  }
  return levels;
}

// The running maximum of `values` over `radius` either side, every
// `stride`-th value counted `count` times from `first` (a line of the grid).
void running_max(const float* values, std::size_t stride, int count, int radius, float* out) {
  // out must not be the same array as values, or later steps would read maxima in place of levels.
  for (int i = 0; i < count; ++i) {
    float best = values[static_cast<std::size_t>(i) * stride];
    const int begin = std::max(0, i - radius);
    const int end = std::min(count - 1, i + radius);
    for (int j = begin; j <= end; ++j) {
      best = std::max(best, values[static_cast<std::size_t>(j) * stride]);
    }
    out[static_cast<std::size_t>(i) * stride] = best;
  }
}

// Local maxima of the spectrogram, at most `peaks_per_frame` per frame (the
// strongest), in frame order.
std::vector<Peak> spectral_peaks(const std::vector<float>& levels, int frames) {
  std::vector<float> across(levels.size());
  std::vector<float> around(levels.size());
  for (int frame = 0; frame < frames; ++frame) {
    const std::size_t row = static_cast<std::size_t>(frame) * bins;
    running_max(levels.data() + row, 1, bins, peak_bins, across.data() + row);
  }
  for (int bin = 0; bin < bins; ++bin) {
    // Running over the maxima of the first pass makes each value the peak of a whole block, 19
    // bins by 9 frames, cut off at the edges.
    running_max(across.data() + bin, bins, frames, peak_frames,
                around.data() + static_cast<std::size_t>(bin));
  }
  std::vector<Peak> peaks;
  std::vector<Peak> frame_peaks;
  for (int frame = 0; frame < frames; ++frame) {
    frame_peaks.clear();
    const std::size_t row = static_cast<std::size_t>(frame) * bins;
    for (int bin = lowest_bin; bin < highest_bin; ++bin) {
      const float level = levels[row + static_cast<std::size_t>(bin)];
      // around takes in the level itself, so a peak equals it. Neighbours of the same level all
      // pass, and a louder bin just outside the used band can still rule out one inside it.
      if (level >= around[row + static_cast<std::size_t>(bin)]) {
        frame_peaks.push_back({frame, bin, level});
      }
    }
    std::sort(frame_peaks.begin(), frame_peaks.end(),
              [](const Peak& a, const Peak& b) { return a.level > b.level; });
    frame_peaks.resize(std::min<std::size_t>(frame_peaks.size(), peaks_per_frame));
    peaks.insert(peaks.end(), frame_peaks.begin(), frame_peaks.end());
  }
  return peaks;
}

// Packs the pair into separate bit fields: bin 100 with bin 110 five frames later gives (100 <<
// 14) | (73 << 6) | 5 = 1643077. Adding max_bin_gap keeps the gap from going negative.
std::uint32_t pair_hash(const Peak& anchor, const Peak& target) {
  const auto first = static_cast<std::uint32_t>(anchor.bin);
  const auto gap = static_cast<std::uint32_t>(target.bin - anchor.bin + max_bin_gap);
  const auto frames = static_cast<std::uint32_t>(target.frame - anchor.frame);
  return (first << 14) | (gap << 6) | frames;
}

}  // namespace

std::vector<Landmark> fingerprint(const audio::MonoAudio& sound) {
  int frames = 0;
  const std::vector<float> levels = log_spectrogram(sound.samples, frames);
  const std::vector<Peak> peaks = spectral_peaks(levels, frames);
  std::vector<Landmark> landmarks;
  landmarks.reserve(peaks.size() * pairs_per_peak);
  for (std::size_t a = 0; a < peaks.size(); ++a) {
    int paired = 0;
    for (std::size_t b = a + 1; b < peaks.size() && paired < pairs_per_peak; ++b) {
      const int gap = peaks[b].frame - peaks[a].frame;
      // Peaks come in frame order, so those after this one are at least as far away.
      if (gap > max_frame_gap) {
        break;
      }
      // Peaks of the same frame, or too far apart in pitch, are passed over without using up one
      // of the five pairs.
      if (gap < 1 || std::abs(peaks[b].bin - peaks[a].bin) > max_bin_gap) {
        continue;
      }
      landmarks.push_back(
          {pair_hash(peaks[a], peaks[b]), static_cast<std::uint32_t>(peaks[a].frame)});
      ++paired;
    }
  }
  return landmarks;
}

}  // namespace pairloom::soundsync
