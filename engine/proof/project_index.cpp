#include "engine/proof/project_index.h"

namespace pairloom::proof {

ProjectIndex::ProjectIndex(const document::Document& project) {
  for (const document::Node& clip :
       project.all_matches("//clip[@id][name][not(ancestor::angle)]")) {
    ++clip_ids_[clip.attribute("id").value_or("")];
  }
  for (const document::Node& file : project.all_matches("//file[@id][*]")) {
    files_.try_emplace(file.attribute("id").value_or(""), file);
  }
}

std::size_t ProjectIndex::clips_with_id(const std::string& id) const {
  const auto found = clip_ids_.find(id);
  return found == clip_ids_.end() ? 0 : found->second;
}

std::optional<document::Node> ProjectIndex::file_description(const std::string& id) const {
  const auto found = files_.find(id);
  if (found == files_.end()) {
    return std::nullopt;
  }
  return found->second;
}

const catalogue::FileRecord* ProjectIndex::file_record(const std::string& id) const {
  auto cached = records_.find(id);
  if (cached == records_.end()) {
    const std::optional<document::Node> file = file_description(id);
    cached = records_.emplace(id, file ? catalogue::make_file_record(*file) : std::nullopt).first;
  }
  return cached->second ? &*cached->second : nullptr;
}

std::optional<std::string> file_id_of(const document::Node& element) {
  const std::optional<document::Node> file = element.child_element("file");
  return file ? file->attribute("id") : std::nullopt;
}

}  // namespace pairloom::proof
