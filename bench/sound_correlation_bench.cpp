// Sync by sound's correlation on one pair of 10-minute sounds at the working
// rate, decoding left out: the recorder's sound (speech-like bursts of
// coloured noise) and the camera's, the same sound 73.4 s later, 6 dB down
// with noise 20 dB above the recorder's. Prints the medians of five runs,
// processor time and wall time, and whether it is under a second.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

#include "engine/audio/mono_audio.h"
#include "engine/soundsync/offset_finding.h"

namespace {

using pairloom::audio::MonoAudio;
using pairloom::audio::working_rate;

MonoAudio speech_like(double seconds, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  std::uniform_real_distribution<double> syllable(0.08, 0.4);
  MonoAudio audio{working_rate,
                  std::vector<float>(static_cast<std::size_t>(seconds * working_rate))};
  float low = 0.0f;
  std::size_t next_change = 0;
  float level = 0.0f;
  for (std::size_t i = 0; i < audio.samples.size(); ++i) {
    if (i == next_change) {
      level = random() % 3 == 0 ? 0.002f : 0.2f;
      next_change = i + static_cast<std::size_t>(syllable(random) * working_rate);
    }
    low = 0.7f * low + 0.3f * noise(random);  // more low than high, as voices have
    audio.samples[i] = level * low;
  }
  return audio;
}

}  // namespace

int main() {
  const MonoAudio sound = speech_like(600.0, 1);
  MonoAudio camera = speech_like(600.0, 2);  // after the recorder stops: other sound
  const std::size_t start = static_cast<std::size_t>(73.4 * working_rate);
  std::mt19937 random(3);
  std::normal_distribution<float> hiss(0.0f, 0.02f);
  for (std::size_t i = 0; i < camera.samples.size(); ++i) {
    const float own =
        i + start < sound.samples.size() ? sound.samples[i + start] : 0.1f * camera.samples[i];
    camera.samples[i] = 0.5f * own + hiss(random);
  }

  std::vector<double> seconds;
  std::vector<double> processor;
  pairloom::soundsync::OffsetOutcome outcome;
  for (int run = 0; run < 5; ++run) {
    const auto begin = std::chrono::steady_clock::now();
    const std::clock_t begin_processor = std::clock();
    outcome = pairloom::soundsync::find_offset(sound, camera);
    processor.push_back(static_cast<double>(std::clock() - begin_processor) / CLOCKS_PER_SEC);
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
  std::sort(seconds.begin(), seconds.end());
  std::sort(processor.begin(), processor.end());
  // On a shared machine the processor time is the fairer figure; both are shown.
  const double median = processor[processor.size() / 2];
  std::printf(
      "correlating two 10-minute sounds: %.3f s of processor time, %.3f s wall (medians of 5),"
      " found %.4f s of 73.4000 s, confidence %.2f: %s\n",
      median, seconds[seconds.size() / 2], outcome.match ? outcome.match->seconds : 0.0,
      outcome.confidence, median < 1.0 ? "under a second" : "OVER A SECOND");
  const bool found = outcome.match && std::abs(outcome.match->seconds - 73.4) < 0.001;
  return found && median < 1.0 ? 0 : 1;
}
