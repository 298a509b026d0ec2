#include "engine/bins/audio_start_index.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace pairloom::bins {
namespace {

using Seconds = AudioStartIndex::Seconds;

constexpr std::size_t no_slot = static_cast<std::size_t>(-1);
// Below every possible end second (ends stay within about 2^65 either way).
constexpr Seconds dead_end = -(Seconds{1} << 100);

// Quotient rounded toward minus infinity; `divisor` is above 0.
Seconds floor_div(Seconds dividend, Seconds divisor) {
  Seconds quotient = dividend / divisor;
  if (dividend % divisor != 0 && dividend < 0)
    --quotient;
  return quotient;
}

Seconds ceil_div(Seconds dividend, Seconds divisor) {
  return -floor_div(-dividend, divisor);
}

struct Placed {
  Seconds start;  // s
  Seconds end;    // s + l
};

// Start and end of a sound record in whole seconds; none when it cannot be placed.
std::optional<Placed> place(const catalogue::ClipRecord& sound, const SoundPlacement& placement) {
  const auto frame = catalogue::frame_of(sound, placement.frame);
  const auto timebase = catalogue::timebase_of(sound, placement.timebase);
  if (!frame || !timebase || *timebase <= 0)
    return std::nullopt;
  const Seconds start = floor_div(Seconds{*frame} + placement.offset_adjustment, *timebase);
  const Seconds length = floor_div(Seconds{sound.duration}, *timebase);
  return Placed{start, start + length};
}

// The picture's bounds in whole seconds of its timebase:
// S <= P0  <=>  s <= floor(P0 / R);  P0 <= S + L  <=>  ceil(P0 / R) <= s + l;
// P0 <= S  <=>  ceil(P0 / R) <= s;   S <= P1      <=>  s <= floor(P1 / R).
struct PictureSeconds {
  Seconds start_floor;
  Seconds start_ceil;
  Seconds end_floor;

  [[nodiscard]] bool first_pass(const Placed& sound) const {
    return sound.start <= start_floor && start_ceil <= sound.end;
  }
  [[nodiscard]] bool second_pass(const Placed& sound) const {
    return start_ceil <= sound.start && sound.start <= end_floor;
  }
};

std::optional<PictureSeconds> picture_seconds(const PictureSpan& picture) {
  if (picture.timebase <= 0)
    return std::nullopt;
  const Seconds p0 = picture.frame;
  const Seconds p1 = p0 + picture.duration;
  return PictureSeconds{floor_div(p0, picture.timebase), ceil_div(p0, picture.timebase),
                        floor_div(p1, picture.timebase)};
}

template <typename Record>
std::optional<PictureSpan> span_of(const Record& record, catalogue::TimecodeField frame,
                                   catalogue::TimecodeField timebase) {
  const auto start = catalogue::frame_of(record, frame);
  const auto rate = catalogue::timebase_of(record, timebase);
  if (!start || !rate)
    return std::nullopt;
  return PictureSpan{*start, *rate, record.duration};
}

}  // namespace

std::optional<PictureSpan> picture_span(const catalogue::ClipRecord& picture,
                                        catalogue::TimecodeField frame,
                                        catalogue::TimecodeField timebase) {
  return span_of(picture, frame, timebase);
}

std::optional<PictureSpan> picture_span(const catalogue::FileRecord& camera_file,
                                        catalogue::TimecodeField frame,
                                        catalogue::TimecodeField timebase) {
  return span_of(camera_file, frame, timebase);
}

std::vector<std::size_t> scan_audio_candidates(const std::vector<catalogue::ClipRecord>& sounds,
                                               const PictureSpan& picture,
                                               const SoundPlacement& placement) {
  std::vector<std::size_t> found;
  if (picture.timebase <= 0)
    return found;
  // In picture frames, literally: S = s * R and L = l * R.
  const Seconds rate = picture.timebase;
  const Seconds p0 = picture.frame;
  const Seconds p1 = p0 + picture.duration;
  std::vector<bool> taken(sounds.size(), false);
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    const auto placed = place(sounds[i], placement);
    if (!placed)
      continue;
    const Seconds s = placed->start * rate;
    const Seconds l = (placed->end - placed->start) * rate;
    if (s <= p0 && p0 - s <= l) {
      found.push_back(i);
      taken[i] = true;
    }
  }
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    const auto placed = place(sounds[i], placement);
    if (!placed || taken[i])
      continue;
    const Seconds s = placed->start * rate;
    if (p0 <= s && s <= p1)
      found.push_back(i);
  }
  return found;
}

AudioStartIndex::AudioStartIndex(const std::vector<catalogue::ClipRecord>& sounds,
                                 SoundPlacement placement)
    : placement_(placement), catalogue_size_(sounds.size()) {
  entries_.reserve(sounds.size());
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    if (const auto placed = place(sounds[i], placement_)) {
      entries_.push_back(Entry{placed->start, placed->end, i, true});
    }
  }
  build_tree();
}

// Which entry slot holds each catalogue position (late entries after the
// sorted ones); positions without a live entry map to no slot.
void AudioStartIndex::map_positions_to_slots() {
  slot_of_position_.assign(catalogue_size_, no_slot);
  for (std::size_t slot = 0; slot < entries_.size(); ++slot) {
    if (entries_[slot].alive)
      slot_of_position_[entries_[slot].position] = slot;
  }
  for (std::size_t late = 0; late < late_entries_.size(); ++late) {
    if (late_entries_[late].alive) {
      slot_of_position_[late_entries_[late].position] = entries_.size() + late;
    }
  }
}

void AudioStartIndex::build_tree() {
  // Stable: equal starts keep catalogue order (not needed for the result,
  // which is sorted by position, but it keeps the layout reproducible).
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.start < b.start; });
  leaves_ = 1;
  while (leaves_ < entries_.size())
    leaves_ *= 2;
  max_end_.assign(2 * leaves_, dead_end);
  for (std::size_t slot = 0; slot < entries_.size(); ++slot) {
    if (entries_[slot].alive)
      max_end_[leaves_ + slot] = entries_[slot].end;
  }
  for (std::size_t node = leaves_ - 1; node >= 1; --node) {
    max_end_[node] = std::max(max_end_[2 * node], max_end_[2 * node + 1]);
  }
  map_positions_to_slots();
}

void AudioStartIndex::update_tree(std::size_t slot) {
  std::size_t node = leaves_ + slot;
  max_end_[node] = entries_[slot].alive ? entries_[slot].end : dead_end;
  for (node /= 2; node >= 1; node /= 2) {
    max_end_[node] = std::max(max_end_[2 * node], max_end_[2 * node + 1]);
  }
}

void AudioStartIndex::collect_first_pass(std::size_t node, std::size_t low, std::size_t high,
                                         std::size_t limit, Seconds picture_end_second,
                                         std::vector<std::size_t>& out) const {
  if (low >= limit || max_end_[node] < picture_end_second)
    return;
  if (node >= leaves_) {
    out.push_back(entries_[node - leaves_].position);
    return;
  }
  const std::size_t middle = low + (high - low) / 2;
  collect_first_pass(2 * node, low, middle, limit, picture_end_second, out);
  collect_first_pass(2 * node + 1, middle, high, limit, picture_end_second, out);
}

std::vector<std::size_t> AudioStartIndex::candidates(const PictureSpan& picture) const {
  return candidates(picture, 0);
}

std::vector<std::size_t> AudioStartIndex::candidates(const PictureSpan& picture,
                                                     std::int64_t seconds) const {
  std::vector<std::size_t> first;
  auto bounds = picture_seconds(picture);
  if (!bounds)
    return first;
  // A sound placed `seconds` later meets the picture where the unmoved one
  // meets the picture moved as much earlier.
  bounds->start_floor -= seconds;
  bounds->start_ceil -= seconds;
  bounds->end_floor -= seconds;
  const auto by_start = [](const Entry& entry, Seconds value) { return entry.start < value; };
  const auto start_after = [](Seconds value, const Entry& entry) { return value < entry.start; };

  // First pass: entries starting at or before floor(P0 / R) whose end reaches
  // ceil(P0 / R); the tree of ends skips the rest.
  const auto first_limit = static_cast<std::size_t>(std::distance(
      entries_.begin(),
      std::upper_bound(entries_.begin(), entries_.end(), bounds->start_floor, start_after)));
  collect_first_pass(1, 0, leaves_, first_limit, bounds->start_ceil, first);

  // Second pass: entries starting within [ceil(P0 / R), floor(P1 / R)].
  std::vector<std::size_t> second;
  const auto low = std::lower_bound(entries_.begin(), entries_.end(), bounds->start_ceil, by_start);
  for (auto it = low; it != entries_.end() && it->start <= bounds->end_floor; ++it) {
    if (it->alive && !bounds->first_pass(Placed{it->start, it->end})) {
      second.push_back(it->position);
    }
  }
  for (const Entry& late : late_entries_) {
    if (!late.alive)
      continue;
    const Placed placed{late.start, late.end};
    if (bounds->first_pass(placed)) {
      first.push_back(late.position);
    } else if (bounds->second_pass(placed)) {
      second.push_back(late.position);
    }
  }
  std::sort(first.begin(), first.end());
  std::sort(second.begin(), second.end());
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

void AudioStartIndex::follow_merge(std::vector<std::size_t> removed,
                                   const catalogue::ClipRecord& appended) {
  std::sort(removed.begin(), removed.end());
  removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
  removed.erase(std::lower_bound(removed.begin(), removed.end(), catalogue_size_), removed.end());

  for (const std::size_t position : removed) {
    const std::size_t slot = slot_of_position_[position];
    if (slot == no_slot)
      continue;
    if (slot < entries_.size()) {
      entries_[slot].alive = false;
      update_tree(slot);
    } else {
      late_entries_[slot - entries_.size()].alive = false;
    }
  }
  const auto shift = [&removed](Entry& entry) {
    if (!entry.alive)
      return;
    const auto below = std::lower_bound(removed.begin(), removed.end(), entry.position);
    entry.position -= static_cast<std::size_t>(std::distance(removed.begin(), below));
  };
  std::for_each(entries_.begin(), entries_.end(), shift);
  std::for_each(late_entries_.begin(), late_entries_.end(), shift);
  catalogue_size_ = catalogue_size_ - removed.size() + 1;
  const std::size_t new_position = catalogue_size_ - 1;

  map_positions_to_slots();

  const auto placed = place(appended, placement_);
  if (!placed)
    return;
  // A merged take keeps the first mono's timecodes, so its place is usually
  // the slot that mono just left: revive that slot.
  const auto by_start = [](const Entry& entry, Seconds value) { return entry.start < value; };
  for (auto it = std::lower_bound(entries_.begin(), entries_.end(), placed->start, by_start);
       it != entries_.end() && it->start == placed->start; ++it) {
    if (!it->alive && it->end == placed->end) {
      it->alive = true;
      it->position = new_position;
      const auto slot = static_cast<std::size_t>(std::distance(entries_.begin(), it));
      update_tree(slot);
      slot_of_position_[new_position] = slot;
      return;
    }
  }
  late_entries_.push_back(Entry{placed->start, placed->end, new_position, true});
  slot_of_position_[new_position] = entries_.size() + late_entries_.size() - 1;
  // Late entries are scanned on every search: fold them in before they cost
  // more than a rebuild.
  if (late_entries_.size() > 32 + entries_.size() / 16) {
    std::vector<Entry> all;
    all.reserve(entries_.size() + late_entries_.size());
    for (const Entry& entry : entries_) {
      if (entry.alive)
        all.push_back(entry);
    }
    for (const Entry& entry : late_entries_) {
      if (entry.alive)
        all.push_back(entry);
    }
    std::sort(all.begin(), all.end(),
              [](const Entry& a, const Entry& b) { return a.position < b.position; });
    entries_ = std::move(all);
    late_entries_.clear();
    build_tree();
  }
}

}  // namespace pairloom::bins
