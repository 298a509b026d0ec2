#pragma once
// Offsets by camera and day in sequence syncing: each clip item slips its
// sound by the offset of its camera file's camera and day, and is matched
// through a sound search of that offset.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/bins/audio_matching.h"
#include "engine/bins/audio_start_index.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/offset_rules.h"
#include "engine/document/document.h"
#include "engine/sequences/sequence_lookups.h"

namespace pairloom::sequences {

// The sound search of every offset the clip items of a run slip their sound
// by. A clip item's camera and day are those of the bin picture clip of its
// camera file; without one, its camera is the camera file's reel name, else
// the clip item's name up to the first digit, and it has no day.
class ClipitemSearches {
 public:
  // `own` is the run's search, at the offset of every clip without a rule of
  // its own; `offsets` none or without rules by camera: every clip item
  // searches `own`.
  ClipitemSearches(bins::SoundSearch& own, const catalogue::PictureOffsets* offsets)
      : own_(own), offsets_(offsets) {}

  // The search at the offset of `clipitem` (or the clip item it refers to).
  [[nodiscard]] bins::SoundSearch& of(const document::Node& clipitem, SequenceLookups& lookups,
                                      const std::vector<catalogue::ClipRecord>& pictures);

  // The camera files whose clip items slipped their sound by another offset
  // than the run's own, by their ids, in the sound's frames.
  [[nodiscard]] const std::unordered_map<std::string, std::int64_t>& camera_file_offsets() const {
    return camera_file_offsets_;
  }

 private:
  [[nodiscard]] std::int64_t offset_of_file(const std::string& file_id, const std::string& name,
                                            SequenceLookups& lookups,
                                            const std::vector<catalogue::ClipRecord>& pictures);

  bins::SoundSearch& own_;
  const catalogue::PictureOffsets* offsets_;
  // Each other offset's index, and its search over it.
  std::map<std::int64_t, std::optional<bins::AudioStartIndex>> indexes_;
  std::map<std::int64_t, bins::SoundSearch> searches_;
  std::unordered_map<std::string, std::int64_t> camera_file_offsets_;
};

}  // namespace pairloom::sequences
