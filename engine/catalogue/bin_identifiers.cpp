/*
 * Makes up identifiers for bins without a uuid and keeps each one twice: under the node's raw
 * pointer, for lookups in the same tree, and under its position, by which write_into finds the bin
 * again in a copy.
 */
#include "engine/catalogue/bin_identifiers.h"

#include "engine/trace/trace.h"

namespace pairloom::catalogue {

BinIdentifiers::BinIdentifiers(const document::NodeList& bins) {
  std::size_t position = 0;
  for (const document::Node& bin : bins) {
    // Bins with a uuid are counted too: if only the second of three lacks one, it becomes
    // "ppro-bin-2", stored at index 1.
    ++position;
    if (!bin.child_element("uuid")) {
      trace::line("bin uuid is missing");
      std::string identifier = "ppro-bin-" + std::to_string(position);
      by_bin_.emplace(bin.raw(), identifier);
      given_.emplace_back(position - 1, std::move(identifier));
    }
  }
}

const std::string* BinIdentifiers::given_to(const document::Node& bin) const {
  const auto found = by_bin_.find(bin.raw());
  return found == by_bin_.end() ? nullptr : &found->second;
}

void BinIdentifiers::write_into(const document::Document& document) const {
  if (given_.empty()) {
    return;
  }
  const document::NodeList bins = document.select_all("bin");
  for (const auto& [position, identifier] : given_) {
    if (position < bins.size()) {
      bins[position].append_element("uuid", identifier);
      bins[position].append_text("\n");
    }
  }
}

}  // namespace pairloom::catalogue
