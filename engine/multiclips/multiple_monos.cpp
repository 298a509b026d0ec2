/*
 * Counts matching neighbours among sound records, and folds chosen records into one. The two
 * functions share no state. The merge settles the valid positions, then copies from the records,
 * and moves them last, so positions held from before the call may point elsewhere afterwards.
 */
#include "engine/multiclips/multiple_monos.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace pairloom::multiclips {

std::int64_t check_for_multiple_monos(const std::vector<catalogue::ClipRecord>& sounds,
                                      const std::vector<std::size_t>& records) {
  std::int64_t count = 1;
  // Written as i + 1 < size because size - 1 would wrap around on an empty list.
  for (std::size_t i = 0; i + 1 < records.size(); ++i) {
    if (records[i] >= sounds.size() || records[i + 1] >= sounds.size())
      continue;
    const catalogue::ClipRecord& a = sounds[records[i]];
    const catalogue::ClipRecord& b = sounds[records[i + 1]];
    if (a.number_of_audio_tracks == 1 && b.number_of_audio_tracks == 1 &&
        a.duration == b.duration) {
      ++count;
    }
  }
  return count;
}

std::optional<std::size_t> multiple_monos_to_polyphonic(
    std::vector<catalogue::ClipRecord>& sounds, const std::vector<catalogue::FileRecord>& files,
    const std::vector<std::size_t>& records) {
  std::vector<std::size_t> takes;
  // Set once a position is taken, which drops repeats in the loop and tells the compaction further
  // down what to skip: records 2, 2, 0 give takes 2, 0.
  std::vector<bool> leaving(sounds.size(), false);
  for (const std::size_t position : records) {
    if (position >= sounds.size() || leaving[position])
      continue;
    leaving[position] = true;
    takes.push_back(position);
  }
  if (takes.empty())
    return std::nullopt;

  // The media file of each record: one pass over the files for the few ids
  // wanted, keeping the first record of each id.
  std::unordered_map<std::string_view, const catalogue::FileRecord*> file_of_id;
  // The keys are views into the records' own file_id strings, so the lookups must be over before
  // any record is moved.
  for (const std::size_t position : takes)
    file_of_id.emplace(sounds[position].file_id, nullptr);
  for (const catalogue::FileRecord& file : files) {
    const auto it = file_of_id.find(file.id);
    if (it != file_of_id.end() && it->second == nullptr)
      it->second = &file;
  }

  std::string name;
  document::NodeList links;
  document::NodeList tracks;
  std::vector<document::Node> files_xml;
  for (std::size_t k = 0; k < takes.size(); ++k) {
    const catalogue::ClipRecord& record = sounds[takes[k]];
    for (const document::Node& link : record.link_nodes)
      links.push_back(link.deep_copy());
    for (const document::Node& track : record.track_nodes)
      tracks.push_back(track.deep_copy());
    const catalogue::FileRecord* file = file_of_id[record.file_id];
    if (file != nullptr && file->xml)
      files_xml.push_back(*file->xml);
    if (k > 0)
      name += " / ";
    name += record.name;
  }

  // Moved only now, after the loops above have read every take; its slot is marked as leaving, so
  // the pass below skips it.
  catalogue::ClipRecord poly = std::move(sounds[takes.front()]);
  poly.name = std::move(name);
  poly.link_nodes = std::move(links);
  poly.track_nodes = std::move(tracks);
  poly.number_of_audio_tracks = static_cast<std::int64_t>(takes.size());
  poly.files_xml = std::move(files_xml);

  // One pass: the records that stay keep their order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    if (leaving[i])
      continue;
    if (kept != i)
      sounds[kept] = std::move(sounds[i]);
    ++kept;
  }
  // With five records and takes 1 and 3, slots 0 to 2 now hold the old 0, 2 and 4, and the merged
  // record lands at 3.
  sounds.erase(sounds.begin() + static_cast<std::ptrdiff_t>(kept), sounds.end());
  sounds.push_back(std::move(poly));
  return sounds.size() - 1;
}

}  // namespace pairloom::multiclips
