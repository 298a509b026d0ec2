#pragma once
// Results that are legal but worth a second look: a sound chosen from bins
// that share fewer enclosing bins with its picture than most synced pairs of
// the project do (a picture of one shooting day synced with another day's
// sound recorded at the same time of day).

#include <cstddef>
#include <string>
#include <vector>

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

// The pairs sharing fewer bins than a strict majority of all pairs share at
// least: for the largest count k that more than half of the pairs reach, every
// pair below k, in the order given. None when k is 0.
[[nodiscard]] std::vector<LookAgain> pairs_from_other_bins(const std::vector<SyncedPair>& pairs);

}  // namespace pairloom::bins
