/*
 * Walks a document once and answers lookups by id afterwards, so that checks need not search the
 * tree again. The project's index counts clips, keeps file descriptions and derives a timecode
 * record when one is first asked for. The smaller index copies out ids alone and holds no nodes.
 */
#include "engine/proof/project_index.h"

#include <vector>

namespace pairloom::proof {
namespace {

bool has_child_element(const document::Node& element) {
  for (const document::Node& child : element.children()) {
    if (child.is_element()) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool inside_angle(const document::Node& element) {
  for (std::optional<document::Node> up = element.parent(); up && up->is_element();
       up = up->parent()) {
    if (up->is_element_named("angle")) {
      return true;
    }
  }
  return false;
}

ProjectIndex::ProjectIndex(const document::Document& project) {
  // Every clip and file element of the project, found in one walk.
  const std::vector<document::NodeList> found = project.node().select_each({"clip", "file"});
  for (const document::Node& clip : found[0]) {
    const std::optional<std::string> id = clip.attribute("id");
    // A clip without a name child is not counted, so a count above 1 means that named clips
    // outside angles share an id.
    if (id && clip.child_element("name") && !inside_angle(clip)) {
      ++clip_ids_[*id];
    }
  }
  for (const document::Node& file : found[1]) {
    const std::optional<std::string> id = file.attribute("id");
    if (id && has_child_element(file)) {
      // try_emplace leaves an existing entry alone, so a later description with the same id does
      // not replace the first.
      files_.try_emplace(*id, file);
    }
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
    // A failed lookup is stored too, as an empty value, and is not repeated. The pointer returned
    // below lasts as long as the index: unordered_map does not move its elements on rehash, and
    // nothing here erases them.
    cached = records_.emplace(id, file ? catalogue::make_file_record(*file) : std::nullopt).first;
  }
  return cached->second ? &*cached->second : nullptr;
}

DescribedFiles::DescribedFiles(const document::Document& input) {
  for (const document::Node& file : input.select_all("file")) {
    if (std::optional<std::string> id = file.attribute("id"); id && has_child_element(file)) {
      ids_.insert(std::move(*id));
    }
  }
}

std::optional<std::string> file_id_of(const document::Node& element) {
  const std::optional<document::Node> file = element.child_element("file");
  return file ? file->attribute("id") : std::nullopt;
}

}  // namespace pairloom::proof
