/*
 * Finds synced pairs and multiclips worth a second look because their clips lie further apart in
 * the bins than is usual. The usual figure is the median number of enclosing bins that the synced
 * pairs share. Pairs are held against the median of their own list, multiclips against a figure
 * passed in. Both only produce warnings and change neither pairs nor groups.
 */
#include "engine/bins/look_again.h"

#include <algorithm>

#include "engine/bins/audio_choice.h"
#include "engine/bins/clip_naming.h"

namespace pairloom::bins {

std::size_t bins_most_pairs_share(const std::vector<SyncedPair>& pairs) {
  std::vector<std::size_t> shared;
  shared.reserve(pairs.size());
  for (const SyncedPair& pair : pairs) {
    shared.push_back(pair.shared_bins);
  }
  if (shared.empty()) {
    return 0;
  }
  // The (n/2 + 1)-th largest.
  const std::size_t rank = shared.size() / 2;
  // For shares 3, 1, 3, 2 the rank is 2 and the descending order 3, 3, 2, 1, so the result is 2:
  // more than half the pairs share at least that many. A full sort is not needed for one element.
  std::nth_element(shared.begin(), shared.begin() + static_cast<std::ptrdiff_t>(rank), shared.end(),
                   std::greater<>());
  return shared[rank];
}

std::vector<LookAgain> pairs_from_other_bins(const std::vector<SyncedPair>& pairs) {
  std::vector<LookAgain> warnings;
  const std::size_t most = bins_most_pairs_share(pairs);
  // No count can be below zero, so there is nothing to warn of.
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

std::vector<LookAgain> multiclips_from_other_bins(
    const std::vector<multiclips::MulticlipGroup>& groups,
    const std::vector<catalogue::ClipRecord>& pictures, std::size_t most_shared) {
  std::vector<LookAgain> warnings;
  if (most_shared == 0) {
    return warnings;
  }
  for (std::size_t position = 0; position < groups.size(); ++position) {
    const multiclips::MulticlipGroup& group = groups[position];
    // Starts at the usual figure and drops to the weakest link among all pairs of angles; a group
    // with fewer than two members therefore gives no warning.
    std::size_t least = most_shared;
    for (std::size_t i = 0; i < group.members.size(); ++i) {
      for (std::size_t j = i + 1; j < group.members.size(); ++j) {
        least = std::min(
            least, bins_in_common(pictures.at(group.members[i]), pictures.at(group.members[j])));
      }
    }
    if (least >= most_shared) {
      continue;
    }
    std::string text = "Multiclip " + group.number + " joins angles from bins that share " +
                       std::to_string(least) + " enclosing bins where most synced pairs share " +
                       std::to_string(most_shared) + ":";
    for (std::size_t k = 0; k < group.members.size(); ++k) {
      text += (k == 0 ? " " : ", ") + named_in_bin(pictures.at(group.members[k]));
    }
    // The warning carries the group's position in `groups`, whereas the warnings for pairs carry
    // the pair's `clip`.
    warnings.push_back({position, std::move(text)});
  }
  return warnings;
}

}  // namespace pairloom::bins
