#pragma once
// The fingerprints of every sound file of a run in one table, so that a
// camera's sound is looked up once instead of correlated with every file.
// Memory: 12 bytes a landmark, about 1.2 kB a second of sound (a second of
// 48 kHz 24-bit stereo sound is 288 kB).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/soundsync/fingerprint.h"

namespace pairloom::soundsync {

// A sound file the camera's landmarks point at: how many of them agree on
// one offset, and that offset (the camera's first frame in the sound's
// frames, of `fingerprint_hop` samples; negative when the camera starts first).
struct IndexCandidate {
  std::size_t sound = 0;
  std::uint32_t votes = 0;
  std::int64_t frame_offset = 0;
};

struct CandidateSettings {
  // Fewer agreeing landmarks than this is chance.
  std::uint32_t minimum_votes = 10;
  // At most this many candidates, the best first.
  std::size_t most = 3;
};

class FingerprintIndex {
 public:
  // Adds the landmarks of sound file `sound` (the caller's number for it).
  // Lookups see them after `finish`.
  void add(std::size_t sound, const std::vector<Landmark>& landmarks);
  // Sorts the table by hash; cost n log n in the landmarks added.
  void finish();

  // The sound files whose landmarks agree most with `camera` on one offset,
  // most votes first; a vote counts for the offset and its neighbours, since
  // the same sound falls on different frame boundaries in two files. Cost:
  // the camera's landmarks times the table's entries per hash.
  [[nodiscard]] std::vector<IndexCandidate> candidates(
      const std::vector<Landmark>& camera, const CandidateSettings& settings = {}) const;

  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] std::size_t memory_bytes() const { return entries_.capacity() * sizeof(Entry); }

 private:
  struct Entry {
    std::uint32_t hash;
    std::uint32_t sound;
    std::uint32_t frame;
  };
  std::vector<Entry> entries_;
};

}  // namespace pairloom::soundsync
