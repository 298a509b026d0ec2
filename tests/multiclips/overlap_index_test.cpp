#include "engine/multiclips/overlap_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace pairloom::multiclips {
namespace {

using Ranges = std::vector<std::optional<TimecodeRange>>;
using Positions = std::vector<std::size_t>;

// The candidate list written as the two passes over the whole list, for
// comparison with the index. `taken` marks records already in a multiclip.
Positions literal_candidates(const Ranges& ranges, const std::vector<bool>& taken, std::size_t v,
                             const TimecodeRange& range) {
  Positions out;
  const auto eligible = [&](std::size_t i) { return i != v && ranges[i] && !taken[i]; };
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (eligible(i) && ranges[i]->start <= range.start &&
        range.start <= ranges[i]->start + ranges[i]->duration) {
      out.push_back(i);
    }
  }
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (eligible(i) && range.start <= ranges[i]->start &&
        ranges[i]->start <= range.start + range.duration &&
        std::find(out.begin(), out.end(), i) == out.end()) {
      out.push_back(i);
    }
  }
  return out;
}

TEST(OverlapIndex, ListsContainingRangesFirstThenStartsWithinInListOrder) {
  // v is position 2: [100, 200].
  const Ranges ranges = {
      TimecodeRange{150, 10},   // 0: starts within v
      TimecodeRange{50, 50},    // 1: ends exactly at v's start: contains it
      TimecodeRange{100, 100},  // 2: v itself
      TimecodeRange{200, 5},    // 3: starts exactly at v's end
      std::nullopt,             // 4: no start
      TimecodeRange{100, 0},    // 5: same frame as v, zero length: contains v's start
      TimecodeRange{201, 5},    // 6: one frame after v's end
      TimecodeRange{40, 59},    // 7: ends one frame before v's start
      TimecodeRange{120, -30},  // 8: negative duration, but starts within v
  };
  const OverlapIndex index(ranges);
  EXPECT_EQ(index.candidates(2, TimecodeRange{100, 100}), (Positions{1, 5, 0, 3, 8}));
  EXPECT_EQ(index.candidates(2, TimecodeRange{100, 100}, 3), (Positions{1, 5, 0}));
  EXPECT_EQ(index.candidates(2, TimecodeRange{100, 100}, 0), Positions{});
  // A clip of negative duration contains nothing and has no range to start in.
  EXPECT_EQ(index.candidates(8, TimecodeRange{120, -30}), (Positions{2}));
}

TEST(OverlapIndex, RemovedRecordsAreNoLongerCandidates) {
  const Ranges ranges = {TimecodeRange{0, 10}, TimecodeRange{5, 10}, TimecodeRange{8, 10}};
  OverlapIndex index(ranges);
  index.remove(1);
  index.remove(1);   // twice: no effect
  index.remove(99);  // not a position: no effect
  EXPECT_EQ(index.candidates(0, TimecodeRange{0, 10}), (Positions{2}));
  EXPECT_EQ(index.candidates(1, TimecodeRange{5, 10}), (Positions{0, 2}));
}

TEST(OverlapIndex, ExtremeValuesDoNotWrap) {
  constexpr std::int64_t big = INT64_MAX;
  const Ranges ranges = {TimecodeRange{big - 5, big}, TimecodeRange{-big, -big},
                         TimecodeRange{0, big}};
  const OverlapIndex index(ranges);
  EXPECT_EQ(index.candidates(3, TimecodeRange{big - 1, 0}), (Positions{0, 2}));
  EXPECT_EQ(index.candidates(3, TimecodeRange{-big, 10}), (Positions{1}));
}

// The index against the literal passes, over random projects and a whole
// multiclip run: every record in list order asks for its candidates, and a
// group built from the first few of them leaves the index.
TEST(OverlapIndex, GivesTheLiteralCandidatesInTheSameOrderThroughARun) {
  std::mt19937_64 random(20240611);
  for (int project = 0; project < 300; ++project) {
    const std::size_t count = 1 + random() % 60;
    const std::int64_t span = 1 + static_cast<std::int64_t>(random() % 400);
    Ranges ranges(count);
    std::vector<bool> taken(count, false);
    for (std::size_t i = 0; i < count; ++i) {
      if (random() % 8 == 0) {
        continue;  // no start
      }
      const auto start = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(span));
      auto duration = static_cast<std::int64_t>(random() % 60);
      if (random() % 10 == 0) {
        duration = -duration;
      }
      ranges[i] = TimecodeRange{start, duration};
      taken[i] = random() % 10 == 0;  // used by an earlier run
    }
    Ranges indexed = ranges;
    for (std::size_t i = 0; i < count; ++i) {
      if (taken[i]) {
        indexed[i].reset();
      }
    }
    OverlapIndex index(indexed);
    const std::size_t most = 1 + random() % 4;

    for (std::size_t v = 0; v < count; ++v) {
      if (!ranges[v]) {
        continue;
      }
      const Positions expected = literal_candidates(ranges, taken, v, *ranges[v]);
      ASSERT_EQ(index.candidates(v, *ranges[v]), expected) << "project " << project << " v " << v;
      Positions first(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(
                                                               std::min(most, expected.size())));
      ASSERT_EQ(index.candidates(v, *ranges[v], most), first);
      if (taken[v] || first.empty()) {
        continue;
      }
      first.push_back(v);
      for (std::size_t member : first) {
        taken[member] = true;
        index.remove(member);
      }
    }
  }
}

}  // namespace
}  // namespace pairloom::multiclips
