#pragma once
// Sync by sound over a whole day: every sound file decoded once and kept
// only as fingerprints; each picture clip's sound is looked up in them, and
// only the few files whose fingerprints agree on one offset are decoded
// again and placed by correlation, which decides the offset and the
// confidence. Building costs one decode and fingerprint per sound file;
// a lookup costs the camera's decode and fingerprint and a few correlations,
// whatever the number of files.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/soundsync/fingerprint_index.h"
#include "engine/soundsync/sound_matching.h"

namespace pairloom::soundsync {

struct IndexedSound {
  std::filesystem::path path;
  double seconds = 0.0;
  // Why the file is not in the index (it cannot be decoded), naming the path.
  std::optional<std::string> failure;
};

class SoundIndex {
 public:
  // Decodes and fingerprints every file; a file that cannot be decoded is
  // kept with its reason and never matched.
  [[nodiscard]] static SoundIndex build(std::vector<std::filesystem::path> sounds);

  [[nodiscard]] const std::vector<IndexedSound>& sounds() const { return sounds_; }
  [[nodiscard]] const FingerprintIndex& fingerprints() const { return index_; }

  // The picture clip's media looked up and placed. No match when no file
  // shares enough fingerprints ("no sound file shares its sound"), with the
  // reasons of `choose_sound` otherwise.
  [[nodiscard]] SoundMatchOutcome match(const std::filesystem::path& picture, PictureRate rate,
                                        const OffsetSettings& settings = {},
                                        const CandidateSettings& candidates = {}) const;

 private:
  std::vector<IndexedSound> sounds_;
  std::vector<std::filesystem::path> paths_;
  FingerprintIndex index_;
};

}  // namespace pairloom::soundsync
