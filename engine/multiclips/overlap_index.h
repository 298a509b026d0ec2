#pragma once
// The picture records that may still join a multiclip, indexed by start frame,
// so that the cameras overlapping one clip are found without walking every
// record for every record.
//
// A record's range runs from its start to start + duration, both ends
// included. The candidates of a clip v are, first, in list order, the records
// whose range contains v's start, and then, in list order, the records whose
// start lies within v's range and that are not listed yet. The index gives
// exactly that list, in that order, for the records it still holds; a record
// leaves the index once it is taken into a multiclip.
//
// Cost: building is O(n log n); a query is O((c + 1) log n), where c is the
// number of indexed records that overlap v; a removal is O(log n).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pairloom::multiclips {

struct TimecodeRange {
  std::int64_t start = 0;
  std::int64_t duration = 0;
};

class OverlapIndex {
 public:
  // ranges[i] is the range of the record at list position i, or none for a
  // record that can never be a candidate (it has no start or is already used).
  explicit OverlapIndex(const std::vector<std::optional<TimecodeRange>>& ranges);

  // The candidates of the record at list position `position` whose range is
  // `range`, as list positions in candidate order, at most `limit` of them.
  // The record itself is never among them, whether it is indexed or not.
  [[nodiscard]] std::vector<std::size_t> candidates(std::size_t position,
                                                    const TimecodeRange& range,
                                                    std::size_t limit = SIZE_MAX) const;

  // Takes the record at list position `position` out of the index; nothing
  // happens when it is not indexed.
  void remove(std::size_t position);

 private:
  struct Entry {
    std::int64_t start;
    std::int64_t end;  // start + duration, clamped to the 64-bit range
    std::size_t position;
  };

  void collect(std::size_t node, std::size_t node_low, std::size_t node_high, std::size_t low,
               std::size_t high, std::int64_t minimum_end, std::vector<std::size_t>& out) const;

  // Entries sorted by start, equal starts in list order.
  std::vector<Entry> entries_;
  // Index in entries_ of each list position; SIZE_MAX for records not indexed.
  std::vector<std::size_t> slot_of_position_;
  // A segment tree over entries_: per node, the number of entries still
  // indexed and the largest end among them.
  std::size_t leaves_ = 1;
  std::vector<std::size_t> live_;
  std::vector<std::int64_t> max_end_;
};

}  // namespace pairloom::multiclips
