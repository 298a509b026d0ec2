/*
 * Both indexes map an id to its first holder, one filled by its constructor and the other by its
 * first look-up.
 */
#include "engine/catalogue/id_index.h"

namespace pairloom::catalogue {

// Stores positions, not records, so they hold only while the order of `files` stays the same.
FileIndex::FileIndex(const std::vector<FileRecord>& files) {
  first_.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    first_.try_emplace(files[i].id, i);  // keeps the first of an id
  }
}

std::optional<std::size_t> FileIndex::find(std::string_view id) const {
  const auto found = first_.find(std::string(id));
  if (found == first_.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::optional<document::Node> ClipitemIndex::find(std::string_view id) {
  if (!built_) {
    // Set before the walk, so a document that yields no ids is still searched just once.
    built_ = true;
    for (const document::Node& clipitem : document_->select_all("clipitem")) {
      if (auto clipitem_id = clipitem.attribute("id")) {
        first_.try_emplace(std::move(*clipitem_id), clipitem);
      }
    }
  }
  const auto found = first_.find(std::string(id));
  if (found == first_.end()) {
    return std::nullopt;
  }
  return found->second;
}

}  // namespace pairloom::catalogue
