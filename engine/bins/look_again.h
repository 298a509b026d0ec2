#pragma once
// Results that are legal but worth a second look: a sound chosen from bins
// that share fewer enclosing bins with its picture than most synced pairs of
// the project do (a picture of one shooting day synced with another day's
// sound recorded at the same time of day).

#include <cstddef>
#include <string>
#include <vector>

#include "engine/catalogue/clip_record.h"
#include "engine/multiclips/multiclip_assembly.h"

namespace pairloom::bins {

// One synced pair: the bins its picture and its sound share, and how the
// report names both.
struct SyncedPair {
  std::size_t clip = 0;  // the picture's position among the run's outcomes
  std::size_t shared_bins = 0;
  std::string picture;  // "\"A001.mov\" in bin \"Day 02/Picture\""
  std::string sound;
};

struct LookAgain {
  std::size_t clip = 0;
  std::string text;  // one line, naming both clips and both bin paths
};

// The largest count of shared bins that more than half of the pairs reach; 0
// for no pairs.
[[nodiscard]] std::size_t bins_most_pairs_share(const std::vector<SyncedPair>& pairs);

// The pairs sharing fewer bins than a strict majority of all pairs share at
// least: for the largest count k that more than half of the pairs reach, every
// pair below k, in the order given. None when k is 0.
[[nodiscard]] std::vector<LookAgain> pairs_from_other_bins(const std::vector<SyncedPair>& pairs);

// A multiclip whose angles come from bins as far apart as a pair worth a
// second look: one whose least alike two angles (`pictures` at its members)
// share fewer enclosing bins than `most_shared`, the count most synced pairs
// share. One warning per such multiclip, naming every angle with its bin path;
// `clip` is the multiclip's position in `groups`. None when `most_shared` is 0.
[[nodiscard]] std::vector<LookAgain> multiclips_from_other_bins(
    const std::vector<multiclips::MulticlipGroup>& groups,
    const std::vector<catalogue::ClipRecord>& pictures, std::size_t most_shared);

}  // namespace pairloom::bins
