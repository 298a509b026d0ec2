#include "engine/bins/look_again.h"

#include <algorithm>

namespace pairloom::bins {

std::vector<LookAgain> pairs_from_other_bins(const std::vector<SyncedPair>& pairs) {
  std::vector<std::size_t> shared;
  shared.reserve(pairs.size());
  for (const SyncedPair& pair : pairs) {
    shared.push_back(pair.shared_bins);
  }
  // The count that more than half of the pairs reach: the (n/2 + 1)-th
  // largest.
  std::vector<LookAgain> warnings;
  if (shared.empty()) {
    return warnings;
  }
  const std::size_t rank = shared.size() / 2;
  std::nth_element(shared.begin(), shared.begin() + static_cast<std::ptrdiff_t>(rank), shared.end(),
                   std::greater<>());
  const std::size_t most = shared[rank];
  if (most == 0) {
    return warnings;
  }
  for (const SyncedPair& pair : pairs) {
    if (pair.shared_bins < most) {
      warnings.push_back({pair.clip, pair.picture + " was synced with " + pair.sound +
                                         ", which shares " + std::to_string(pair.shared_bins) +
                                         " enclosing bins with it where most synced pairs share " +
                                         std::to_string(most)});
    }
  }
  return warnings;
}

}  // namespace pairloom::bins
