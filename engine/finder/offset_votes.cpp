#include "engine/finder/offset_votes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/catalogue/offset_rules.h"
#include "engine/timecode/timecode.h"

namespace pairloom::finder {
namespace {

// Sound clips looked at on either side of a picture's start.
constexpr std::size_t sounds_per_side = 128;
// Spans of offsets turned into candidates.
constexpr std::size_t spans_tried = 32;

struct Region {
  double low = 0;
  double high = 0;
  std::size_t coverage = 0;
};

// The picture's own offsets, as spans that do not overlap: each sound near it
// overlaps it for offsets from its start less the sound's end to its end less
// the sound's start.
std::vector<std::pair<double, double>> picture_spans(const SoundStarts& sounds,
                                                     const VotingPicture& picture,
                                                     std::vector<SoundStarts::Span>& near) {
  near.clear();
  sounds.nearest(picture.day, picture.start, sounds_per_side, near);
  std::vector<std::pair<double, double>> spans;
  spans.reserve(near.size());
  for (const SoundStarts::Span& sound : near) {
    spans.emplace_back(picture.start - sound.end, picture.end - sound.start);
  }
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<double, double>> merged;
  for (const auto& span : spans) {
    if (!merged.empty() && span.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, span.second);
    } else {
      merged.push_back(span);
    }
  }
  return merged;
}

// The spans of offsets with how many pictures overlap a sound there.
std::vector<Region> sweep(std::vector<std::pair<double, int>>& events) {
  // Starts before ends at one place: the bounds are inclusive.
  std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
    return a.first < b.first || (a.first == b.first && a.second > b.second);
  });
  std::vector<Region> regions;
  std::size_t coverage = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    coverage = events[i].second > 0 ? coverage + 1 : coverage - 1;
    if (i + 1 < events.size() && events[i + 1].first > events[i].first && coverage >= 2) {
      regions.push_back({events[i].first, events[i + 1].first, coverage});
    }
  }
  return regions;
}

// The roundest offset within [low, high] seconds, nearest to none, in frames;
// else the middle to the frame.
std::vector<std::int64_t> candidates_in(const Region& region, std::int64_t timebase) {
  std::vector<std::int64_t> found;
  // Offsets of more than a few thousand years are no clock set wrong, and
  // their frames could not be counted.
  constexpr double farthest = 1e11;
  if (!(std::abs(region.low) < farthest && std::abs(region.high) < farthest) ||
      timebase > timecode::max_timebase) {
    return found;
  }
  for (const double unit : {3600.0, 600.0, 60.0, 10.0, 1.0}) {
    const double first = std::ceil(region.low / unit);
    const double last = std::floor(region.high / unit);
    if (first > last) {
      continue;
    }
    const double whole = first > 0 ? first : (last < 0 ? last : 0.0);
    found.push_back(static_cast<std::int64_t>(std::llround(whole * unit)) * timebase);
    break;
  }
  found.push_back(std::llround((region.low + region.high) / 2 * static_cast<double>(timebase)));
  return found;
}

}  // namespace

SoundStarts::SoundStarts(const std::vector<catalogue::ClipRecord>& sounds,
                         catalogue::TimecodeField field) {
  all_.reserve(sounds.size());
  for (const catalogue::ClipRecord& sound : sounds) {
    const auto frame = catalogue::frame_of(sound, field);
    const auto timebase = catalogue::timebase_of(sound, field);
    if (!frame || !timebase || *timebase <= 0) {
      continue;
    }
    const double rate = static_cast<double>(*timebase);
    const Span span{static_cast<double>(*frame) / rate,
                    (static_cast<double>(*frame) + static_cast<double>(sound.duration)) / rate};
    all_.push_back(span);
    by_day_[catalogue::day_of(sound)].push_back(span);
  }
  const auto by_start = [](const Span& a, const Span& b) { return a.start < b.start; };
  std::sort(all_.begin(), all_.end(), by_start);
  for (auto& [day, spans] : by_day_) {
    std::sort(spans.begin(), spans.end(), by_start);
  }
}

void SoundStarts::nearest(const std::string& day, double second, std::size_t per_side,
                          std::vector<Span>& out) const {
  const auto found = day.empty() ? by_day_.end() : by_day_.find(day);
  const std::vector<Span>& spans = found == by_day_.end() ? all_ : found->second;
  const auto at = std::lower_bound(spans.begin(), spans.end(), second,
                                   [](const Span& span, double s) { return span.start < s; });
  const auto from =
      at - std::min<std::ptrdiff_t>(at - spans.begin(), static_cast<std::ptrdiff_t>(per_side));
  const auto to =
      at + std::min<std::ptrdiff_t>(spans.end() - at, static_cast<std::ptrdiff_t>(per_side));
  out.insert(out.end(), from, to);
}

std::vector<std::int64_t> vote_offsets(const SoundStarts& sounds,
                                       const std::vector<VotingPicture>& pictures,
                                       std::int64_t sound_timebase) {
  std::vector<std::pair<double, int>> events;
  std::vector<SoundStarts::Span> near;
  for (const VotingPicture& picture : pictures) {
    for (const auto& [low, high] : picture_spans(sounds, picture, near)) {
      events.emplace_back(low, 1);
      events.emplace_back(high, -1);
    }
  }
  std::vector<Region> regions = sweep(events);
  std::stable_sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) {
    return a.coverage > b.coverage || (a.coverage == b.coverage && a.high - a.low > b.high - b.low);
  });
  std::vector<std::int64_t> offsets;
  for (std::size_t i = 0; i < regions.size() && i < spans_tried; ++i) {
    if (regions[i].coverage * 2 < regions.front().coverage) {
      break;
    }
    for (const std::int64_t offset : candidates_in(regions[i], sound_timebase)) {
      if (std::find(offsets.begin(), offsets.end(), offset) == offsets.end()) {
        offsets.push_back(offset);
      }
    }
  }
  return offsets;
}

}  // namespace pairloom::finder
