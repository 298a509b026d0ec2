#include "engine/multiclips/overlap_index.h"

#include <algorithm>

#include "engine/timecode/frame_arithmetic.h"

namespace pairloom::multiclips {
namespace {

// start + duration, clamped instead of wrapping for values read from hostile files.
std::int64_t range_end(const TimecodeRange& range) {
  return timecode::saturating_add(range.start, range.duration);
}

}  // namespace

OverlapIndex::OverlapIndex(const std::vector<std::optional<TimecodeRange>>& ranges)
    : slot_of_position_(ranges.size(), SIZE_MAX) {
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i]) {
      entries_.push_back(Entry{ranges[i]->start, range_end(*ranges[i]), i});
    }
  }
  // Positions are unique and entries start in list order, so the sort by
  // start keeps equal starts in list order.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.start < b.start; });
  for (std::size_t slot = 0; slot < entries_.size(); ++slot) {
    slot_of_position_[entries_[slot].position] = slot;
  }

  while (leaves_ < entries_.size()) {
    leaves_ *= 2;
  }
  live_.assign(2 * leaves_, 0);
  max_end_.assign(2 * leaves_, timecode::lowest_frame);
  for (std::size_t slot = 0; slot < entries_.size(); ++slot) {
    live_[leaves_ + slot] = 1;
    max_end_[leaves_ + slot] = entries_[slot].end;
  }
  for (std::size_t node = leaves_ - 1; node >= 1; --node) {
    live_[node] = live_[2 * node] + live_[2 * node + 1];
    max_end_[node] = std::max(max_end_[2 * node], max_end_[2 * node + 1]);
  }
}

void OverlapIndex::remove(std::size_t position) {
  if (position >= slot_of_position_.size() || slot_of_position_[position] == SIZE_MAX) {
    return;
  }
  std::size_t node = leaves_ + slot_of_position_[position];
  slot_of_position_[position] = SIZE_MAX;
  live_[node] = 0;
  max_end_[node] = timecode::lowest_frame;
  for (node /= 2; node >= 1; node /= 2) {
    live_[node] = live_[2 * node] + live_[2 * node + 1];
    max_end_[node] = std::max(max_end_[2 * node], max_end_[2 * node + 1]);
  }
}

// Appends the positions of the indexed entries in slots [low, high) whose end
// is at least `minimum_end`, visiting only subtrees that can hold one.
void OverlapIndex::collect(std::size_t node, std::size_t node_low, std::size_t node_high,
                           std::size_t low, std::size_t high, std::int64_t minimum_end,
                           std::vector<std::size_t>& out) const {
  if (node_high <= low || high <= node_low || live_[node] == 0 || max_end_[node] < minimum_end) {
    return;
  }
  if (node_high - node_low == 1) {
    out.push_back(entries_[node_low].position);
    return;
  }
  const std::size_t middle = node_low + (node_high - node_low) / 2;
  collect(2 * node, node_low, middle, low, high, minimum_end, out);
  collect(2 * node + 1, middle, node_high, low, high, minimum_end, out);
}

std::vector<std::size_t> OverlapIndex::candidates(std::size_t position, const TimecodeRange& range,
                                                  std::size_t limit) const {
  std::vector<std::size_t> result;
  if (entries_.empty() || limit == 0) {
    return result;
  }
  const std::int64_t v_start = range.start;
  const std::int64_t v_end = range_end(range);
  const auto by_start_below = [](const Entry& e, std::int64_t value) { return e.start < value; };
  const auto by_start_above = [](std::int64_t value, const Entry& e) { return value < e.start; };

  // First: ranges that contain v's start (start <= v_start <= end).
  const auto starts_after_v =
      std::upper_bound(entries_.begin(), entries_.end(), v_start, by_start_above);
  collect(1, 0, leaves_, 0, static_cast<std::size_t>(starts_after_v - entries_.begin()), v_start,
          result);
  std::erase(result, position);
  std::sort(result.begin(), result.end());
  if (result.size() >= limit) {
    result.resize(limit);
    return result;
  }

  // Then: starts within v's range (v_start <= start <= v_end), leaving out
  // those already listed: a start equal to v's whose range reaches v's start.
  std::vector<std::size_t> within;
  if (v_start <= v_end) {
    const auto first = std::lower_bound(entries_.begin(), entries_.end(), v_start, by_start_below);
    const auto last = std::upper_bound(entries_.begin(), entries_.end(), v_end, by_start_above);
    collect(1, 0, leaves_, static_cast<std::size_t>(first - entries_.begin()),
            static_cast<std::size_t>(last - entries_.begin()), timecode::lowest_frame, within);
  }
  std::erase_if(within, [&](std::size_t p) {
    if (p == position) {
      return true;
    }
    const Entry& e = entries_[slot_of_position_[p]];
    return e.start == v_start && e.end >= v_start;
  });
  std::sort(within.begin(), within.end());
  const std::size_t room = limit - result.size();
  if (within.size() > room) {
    within.resize(room);
  }
  result.insert(result.end(), within.begin(), within.end());
  return result;
}

}  // namespace pairloom::multiclips
