#pragma once
// The look-ups by id that sequence syncing makes for every clipitem, each
// built once (per run or per sequence) so that a sequence of thousands of
// clipitems costs no more than its clipitems: media files, bin picture and
// sound clips and the document's clipitems by id, and a sequence's audio
// records by camera file.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/bins/unsynced_reason.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"
#include "engine/catalogue/id_index.h"
#include "engine/catalogue/sequence_record.h"
#include "engine/document/document.h"

namespace pairloom::sequences {

// The position of the first record of each id, ids compared as exact text.
class FirstPositions {
 public:
  [[nodiscard]] std::optional<std::size_t> find(std::string_view id) const;
  void add(const std::string& id, std::size_t position) { first_.try_emplace(id, position); }

 private:
  std::unordered_map<std::string, std::size_t> first_;
};

// Bin clips by their `file_id`.
[[nodiscard]] FirstPositions clips_by_file(const std::vector<catalogue::ClipRecord>& clips);

// A sequence's audio records by `file_id` (the camera file).
[[nodiscard]] FirstPositions audio_records_by_file(
    const std::vector<catalogue::SequenceAudioRecord>& records);

// The run's look-ups into the catalogue and the loaded document.
struct SequenceLookups {
  SequenceLookups(const document::Document& xml, const std::vector<catalogue::FileRecord>& files,
                  const std::vector<catalogue::ClipRecord>& pictures,
                  const std::vector<catalogue::ClipRecord>& sounds);

  catalogue::FileIndex files;
  FirstPositions pictures_by_file;
  FirstPositions sounds_by_file;
  // The first clipitem of each id in the loaded document, as it was when the
  // run began; it resolves clipitems written only as a reference.
  catalogue::ClipitemIndex clipitems;
  // The bin sound clips on one time line at each offset, set out when a
  // first clipitem without sound at that offset is explained.
  std::map<std::int64_t, std::optional<bins::SoundTimeline>> sound_timelines;
};

}  // namespace pairloom::sequences
