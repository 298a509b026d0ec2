/*
 * Picks the sound search a clip item is matched with, by the offset of its camera file. `of` reads
 * the clip item's values, `offset_of_file` turns them into an offset, and one search is kept per
 * offset, so clip items with equal offsets share one search and index.
 */
#include "engine/sequences/clipitem_offsets.h"

#include "engine/sequences/clipitem_reading.h"

namespace pairloom::sequences {

std::int64_t ClipitemSearches::offset_of_file(const std::string& file_id, const std::string& name,
                                              SequenceLookups& lookups,
                                              const std::vector<catalogue::ClipRecord>& pictures) {
  if (const std::optional<std::size_t> picture = lookups.pictures_by_file.find(file_id)) {
    return offsets_->of(pictures[*picture]);
  }
  catalogue::ClipRecord stand_in;
  stand_in.name = name;
  if (const std::optional<std::size_t> file = lookups.files.find(file_id)) {
    stand_in.source_reelname = own_.files[*file].source_reelname;
  }
  return offsets_->of(stand_in);
}

bins::SoundSearch& ClipitemSearches::of(const document::Node& clipitem, SequenceLookups& lookups,
                                        const std::vector<catalogue::ClipRecord>& pictures) {
  if (!offsets_ || !offsets_->by_camera()) {
    return own_;
  }
  const std::optional<document::Node> source = clipitem_source(clipitem, lookups.clipitems);
  const std::optional<ClipitemValues> values =
      source ? read_clipitem_values(*source) : std::nullopt;
  if (!values) {
    return own_;
  }
  const std::int64_t offset = offset_of_file(values->file_id, values->name, lookups, pictures);
  if (offset == own_.offset_adjustment) {
    return own_;
  }
  // Noted before the lookup, so a camera file is listed even when another file already made this
  // offset's search.
  camera_file_offsets_[values->file_id] = offset;
  auto found = searches_.find(offset);
  if (found == searches_.end()) {
    // A std::map never moves its elements, so references handed out earlier stay valid when a
    // further offset adds its index and search.
    found = searches_
                .try_emplace(offset, bins::SoundSearch{own_.sounds, own_.files, indexes_[offset],
                                                       own_.choice, offset})
                .first;
  }
  return found->second;
}

}  // namespace pairloom::sequences
