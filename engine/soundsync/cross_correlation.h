#pragma once
// Cross-correlation of two sounds through FFTW, whitened: each frequency
// counts by whether its phases agree, not by how loud it is, so the peak is
// narrow, gains and microphone colour do not matter, and the loud low
// frequencies of speech do not smear it over a syllable.

#include <cstdint>
#include <span>
#include <vector>

namespace pairloom::soundsync {

// values[i] is the agreement of camera sample n with sound sample n + lag for
// lag = first_lag + i, over every lag at which the two overlap at all.
struct Correlation {
  std::int64_t first_lag = 0;
  std::vector<float> values;

  [[nodiscard]] std::int64_t last_lag() const {
    return first_lag + static_cast<std::int64_t>(values.size()) - 1;
  }
  [[nodiscard]] float at(std::int64_t lag) const {
    return values[static_cast<std::size_t>(lag - first_lag)];
  }
};

// Lags from -(camera.size() - 1) to sound.size() - 1; empty when either is empty.
[[nodiscard]] Correlation whitened_cross_correlation(std::span<const float> sound,
                                                     std::span<const float> camera);

// Every `factor`-th sample after a low-pass filter that keeps what the lower
// rate can hold (a windowed-sinc filter below 0.4 of the new rate).
[[nodiscard]] std::vector<float> decimated(std::span<const float> samples, int factor);

}  // namespace pairloom::soundsync
