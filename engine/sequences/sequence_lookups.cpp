/*
 * Turns record lists into look-ups from file id to position, walking each list once from its
 * start. A look-up holds positions and not records, so it fits only the list it was built from, in
 * unchanged order.
 */
#include "engine/sequences/sequence_lookups.h"

namespace pairloom::sequences {

std::optional<std::size_t> FirstPositions::find(std::string_view id) const {
  // The map is keyed by std::string, so the view is copied into one for the search.
  const auto found = first_.find(std::string(id));
  if (found == first_.end()) {
    return std::nullopt;
  }
  return found->second;
}

FirstPositions clips_by_file(const std::vector<catalogue::ClipRecord>& clips) {
  FirstPositions positions;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    // With file ids a, b, a the third add changes nothing, so a stays at 0.
    positions.add(clips[i].file_id, i);
  }
  return positions;
}

FirstPositions audio_records_by_file(const std::vector<catalogue::SequenceAudioRecord>& records) {
  FirstPositions positions;
  for (std::size_t i = 0; i < records.size(); ++i) {
    positions.add(records[i].file_id, i);
  }
  return positions;
}

SequenceLookups::SequenceLookups(const document::Document& xml,
                                 const std::vector<catalogue::FileRecord>& files_array,
                                 const std::vector<catalogue::ClipRecord>& pictures,
                                 const std::vector<catalogue::ClipRecord>& sounds)
    : files(files_array),
      pictures_by_file(clips_by_file(pictures)),
      sounds_by_file(clips_by_file(sounds)),
      clipitems(xml) {}

}  // namespace pairloom::sequences
