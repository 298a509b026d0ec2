#pragma once
// Where a catalogued clip's media lives on this machine, and the rate its
// picture runs at, read from its media file's description.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"
#include "engine/media/media_location.h"

namespace pairloom::soundbins {

// The media files of a run by their ids (the first description of an id).
class MediaFiles {
 public:
  MediaFiles(const std::vector<catalogue::FileRecord>& files, std::vector<media::MediaRoot> roots);

  // The local path of the record's media file, or the reason there is none
  // ("its media file has no pathurl", the refusal of the pathurl).
  [[nodiscard]] media::MediaLocation locate(const catalogue::ClipRecord& record) const;

  // The picture rate of the record's media file: its `rate` (timebase and
  // ntsc), else the record's source timebase; none without either.
  struct Rate {
    std::int64_t timebase = 0;
    bool ntsc = false;
  };
  [[nodiscard]] std::optional<Rate> picture_rate(const catalogue::ClipRecord& record) const;

 private:
  const catalogue::FileRecord* file_of(const catalogue::ClipRecord& record) const;

  const std::vector<catalogue::FileRecord>& files_;
  std::vector<media::MediaRoot> roots_;
  std::unordered_map<std::string, std::size_t> by_id_;
};

}  // namespace pairloom::soundbins
