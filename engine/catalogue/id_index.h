#pragma once
// Look-ups by id for the catalogue: the first record or element of an id, found
// through a map built once per parse instead of a scan per clip. Ids are
// compared as exact text (they may hold spaces; they are never trimmed).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/catalogue/file_record.h"
#include "engine/document/document.h"

namespace pairloom::catalogue {

// The position in `files_array` of the first FileRecord of each id.
class FileIndex {
 public:
  FileIndex() = default;
  explicit FileIndex(const std::vector<FileRecord>& files);

  // The position of the first record whose `id` equals `id`, or none.
  [[nodiscard]] std::optional<std::size_t> find(std::string_view id) const;

 private:
  std::unordered_map<std::string, std::size_t> first_;
};

// The first `clipitem` element, in document order, of each `id` anywhere in a
// document. Built on first use: most files never need it.
class ClipitemIndex {
 public:
  explicit ClipitemIndex(const document::Document& document) : document_(&document) {}

  [[nodiscard]] std::optional<document::Node> find(std::string_view id);

 private:
  const document::Document* document_;
  bool built_ = false;
  std::unordered_map<std::string, document::Node> first_;
};

}  // namespace pairloom::catalogue
