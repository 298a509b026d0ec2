#pragma once
// Sound as the sync-by-sound layers work on it: one channel of float samples
// at one rate.

#include <cstdint>
#include <vector>

namespace pairloom::audio {

// The working rate every file is decoded to. 8 kHz keeps the speech band and
// resolves an offset to 0.125 ms, far finer than a picture frame, at a sixth
// of the samples of a 48 kHz file.
inline constexpr int working_rate = 8000;

struct MonoAudio {
  int sample_rate = working_rate;
  std::vector<float> samples;
  // Where the first sample lies after the start of its file, in seconds: a
  // camera file's sound may begin later than its picture (0 when the file
  // does not say).
  double start_seconds = 0.0;

  [[nodiscard]] double seconds() const {
    return sample_rate > 0 ? static_cast<double>(samples.size()) / sample_rate : 0.0;
  }
};

}  // namespace pairloom::audio
