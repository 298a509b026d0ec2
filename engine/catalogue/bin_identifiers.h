#pragma once
// The identifiers of the bins that have no `uuid` of their own. Cataloguing
// needs one for every bin (a clip's enclosing bins are told apart by them);
// they are kept beside the tree, so that the loaded document stays as it was
// read, and written into a document only where a run's output keeps them.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/document/document.h"

namespace pairloom::catalogue {

class BinIdentifiers {
 public:
  BinIdentifiers() = default;
  // Every bin of `bins` (a document's `bin` elements, in order) without a
  // `uuid` child gets "ppro-bin-N", N its position among them from 1.
  explicit BinIdentifiers(const document::NodeList& bins);

  // The identifier given to `bin`, or null when it has a `uuid` of its own
  // (or is no bin these identifiers were given for).
  [[nodiscard]] const std::string* given_to(const document::Node& bin) const;

  // Writes each identifier into `document`, whose bins are those the
  // identifiers were given for or a copy of them: a `uuid` child followed by
  // a line feed at the end of its bin.
  void write_into(const document::Document& document) const;

  [[nodiscard]] bool empty() const { return given_.empty(); }

 private:
  std::unordered_map<const void*, std::string> by_bin_;
  // The position of each bin given an identifier, among all bins, with it.
  std::vector<std::pair<std::size_t, std::string>> given_;
};

}  // namespace pairloom::catalogue
