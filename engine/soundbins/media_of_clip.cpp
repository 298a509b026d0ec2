/*
 * Finds the media file behind a clip record and reads two things from its description: where the
 * media lies on this machine and the rate of its picture. Both queries go through file_of, which
 * looks up the record's file id in an index built at construction. The index holds positions in
 * the caller's vector, which must outlive this object and keep its order.
 */
#include "engine/soundbins/media_of_clip.h"

#include <charconv>
#include <system_error>
#include <utility>

namespace pairloom::soundbins {

MediaFiles::MediaFiles(const std::vector<catalogue::FileRecord>& files,
                       std::vector<media::MediaRoot> roots)
    : files_(files), roots_(std::move(roots)) {
  by_id_.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The first file of an id wins; a later duplicate is ignored.
    by_id_.try_emplace(files[i].id, i);
  }
}

const catalogue::FileRecord* MediaFiles::file_of(const catalogue::ClipRecord& record) const {
  const auto found = by_id_.find(record.file_id);
  return found == by_id_.end() ? nullptr : &files_[found->second];
}

media::MediaLocation MediaFiles::locate(const catalogue::ClipRecord& record) const {
  const catalogue::FileRecord* file = file_of(record);
  std::optional<std::string> pathurl;
  if (file != nullptr && file->xml) {
    pathurl = media::file_pathurl(*file->xml);
  }
  if (!pathurl) {
    return {std::nullopt, "its media file \"" + record.file_id + "\" has no pathurl"};
  }
  return media::locate_media(*pathurl, roots_);
}

std::optional<MediaFiles::Rate> MediaFiles::picture_rate(
    const catalogue::ClipRecord& record) const {
  const catalogue::FileRecord* file = file_of(record);
  if (file != nullptr && file->xml) {
    if (const auto rate = file->xml->child_element("rate")) {
      const auto timebase = rate->child_element("timebase");
      const auto ntsc = rate->child_element("ntsc");
      if (timebase) {
        const std::string text = timebase->text_content();
        std::int64_t value = 0;
        const std::from_chars_result read =
            std::from_chars(text.data(), text.data() + text.size(), value);
        // The leading digits decide: "25" gives 25, while empty text, zero or a negative number
        // falls through to the record's own timebase.
        if (read.ec == std::errc{} && value > 0) {
          return Rate{value, ntsc && ntsc->text_content() == "TRUE"};
        }
      }
    }
  }
  if (record.source_timebase && *record.source_timebase > 0) {
    return Rate{*record.source_timebase, false};
  }
  return std::nullopt;
}

}  // namespace pairloom::soundbins
