#pragma once
// The ids merged clips are given. A merged clip's id is its picture clip's id
// followed by "5"; in files that number their ids per kind ("masterclip-2",
// ..., "masterclip-25") that text can be the id of another clip of the input,
// and an importing program takes a repeated id for a second use of one clip.
// So "5" is appended again until the id names no clip of the input and no
// merged clip given before.

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/catalogue/clip_record.h"
#include "engine/document/document.h"

namespace pairloom::bins {

class MergedIds {
 public:
  // Takes the ids of every `clip` element of `input` (at any depth), before
  // any of them is changed, except those of the merged clips an earlier run
  // made of `pictures` (which this run gives their ids again).
  MergedIds(const document::Document& input, const std::vector<catalogue::ClipRecord>& pictures);

  // The id for the merged clip of the clip `clip_id`: `clip_id` + "5", with
  // "5" appended until it names neither a clip of the input nor an id given
  // before. Remembers the id given.
  [[nodiscard]] std::string give(const std::string& clip_id);

 private:
  std::unordered_set<std::string> taken_;
};

}  // namespace pairloom::bins
