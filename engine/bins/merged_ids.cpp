/*
 * Collects the clip ids in use, then extends each new id until it is unique. With "masterclip-2"
 * and "masterclip-25" taken, give("masterclip-2") returns "masterclip-255".
 */
#include "engine/bins/merged_ids.h"

namespace pairloom::bins {

MergedIds::MergedIds(const document::Document& input,
                     const std::vector<catalogue::ClipRecord>& pictures) {
  // Clips are recognised by the address of their element, because the id attribute of one merged
  // earlier no longer shows its input id.
  std::unordered_set<const void*> merged_before;
  for (const catalogue::ClipRecord& record : pictures) {
    if (record.merged_clip) {
      // Its element now carries the merged id; the input named it by its own.
      merged_before.insert(record.merged_clip->raw());
      taken_.insert(record.clip_id);
    }
  }
  for (const document::Node& clip : input.select_all("clip")) {
    if (merged_before.contains(clip.raw())) {
      continue;
    }
    if (std::optional<std::string> id = clip.attribute("id")) {
      taken_.insert(std::move(*id));
    }
  }
}

std::string MergedIds::give(const std::string& clip_id) {
  std::string id = clip_id + "5";
  while (taken_.contains(id)) {
    id += "5";
  }
  taken_.insert(id);
  return id;
}

}  // namespace pairloom::bins
