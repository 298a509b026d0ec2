#pragma once
// What the checks look up by id across the whole project, gathered in one
// pass: how many full clip elements carry each id, and the full description
// of each file with the timecodes read from it on first use.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/catalogue/file_record.h"
#include "engine/document/document.h"

namespace pairloom::proof {

// True for an element inside an `angle` of a multiclip: an angle's copy of a
// clip, or anything within it.
[[nodiscard]] bool inside_angle(const document::Node& element);

class ProjectIndex {
 public:
  // Indexes `project`, which must outlive the index.
  explicit ProjectIndex(const document::Document& project);

  // The number of full `clip` elements (ones with a `name`) with this id,
  // leaving out the copies of clips inside multiclip angles.
  [[nodiscard]] std::size_t clips_with_id(const std::string& id) const;

  // The first `file` element with this id that has child elements (the full
  // description a reference points to); none when the project has none.
  [[nodiscard]] std::optional<document::Node> file_description(const std::string& id) const;

  // The record of that description (its timecodes); none when there is no
  // description or it lacks a name, duration or timecode.
  [[nodiscard]] const catalogue::FileRecord* file_record(const std::string& id) const;

 private:
  std::unordered_map<std::string, std::size_t> clip_ids_;
  std::unordered_map<std::string, document::Node> files_;
  mutable std::unordered_map<std::string, std::optional<catalogue::FileRecord>> records_;
};

// The ids of the files a document describes in full (`file` elements with an
// id and child elements), gathered in one pass: what a check needs of a run's
// input when the run edits that input in place.
class DescribedFiles {
 public:
  explicit DescribedFiles(const document::Document& input);
  [[nodiscard]] bool describes(const std::string& id) const { return ids_.contains(id); }

 private:
  std::unordered_set<std::string> ids_;
};

// The `id` of `element`'s first `file` child; none without one.
[[nodiscard]] std::optional<std::string> file_id_of(const document::Node& element);

}  // namespace pairloom::proof
