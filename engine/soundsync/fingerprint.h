#pragma once
// Compact fingerprints of a sound: the strongest spectral peaks, taken in
// pairs, each pair hashed from its two frequencies and the time between
// them. A hash says nothing about gain or where the sound starts, so the same
// pair found in a camera's sound and in a recorder's file at times t and t'
// votes for the offset t' - t.

#include <cstdint>
#include <vector>

#include "engine/audio/mono_audio.h"

namespace pairloom::soundsync {

// Fingerprint frames: 64 ms windows every 32 ms at the working rate.
inline constexpr int fingerprint_hop = 256;

struct Landmark {
  std::uint32_t hash = 0;
  // The frame (of `fingerprint_hop` samples) of the pair's first peak.
  std::uint32_t frame = 0;
};

// The landmarks of a sound at the working rate, in frame order; about 100 a
// second of sound, 8 bytes each. Empty for a sound shorter than one window.
[[nodiscard]] std::vector<Landmark> fingerprint(const audio::MonoAudio& sound);

}  // namespace pairloom::soundsync
