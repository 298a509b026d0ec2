/*
 * Answers which sound a picture span would get at a given offset. The constructor settles once
 * whether the placeable sounds share a timebase; chosen() then asks candidates() for positions in
 * the sound list and narrows several down to one or none. candidates() builds its indexes on
 * demand and keeps them in the probe, so even a question changes its state. The sounds are held by
 * reference, so their vector must outlive the probe.
 */
#include "engine/finder/sound_probe.h"

#include "engine/bins/audio_choice.h"
#include "engine/bins/audio_matching.h"
#include "engine/multiclips/multiple_monos.h"

namespace pairloom::finder {

namespace {

// Indexes kept at most for offsets that share no remainder.
constexpr std::size_t kept_indexes_at_most = 32;

// None has two causes here: two placeable sounds differ, or no sound can be placed.
std::optional<std::int64_t> shared_timebase(const std::vector<catalogue::ClipRecord>& sounds,
                                            catalogue::TimecodeField field) {
  std::optional<std::int64_t> shared;
  for (const catalogue::ClipRecord& sound : sounds) {
    const std::optional<std::int64_t> timebase = catalogue::timebase_of(sound, field);
    if (!timebase || *timebase <= 0 || !catalogue::frame_of(sound, field)) {
      continue;  // never placed, so never a candidate
    }
    if (shared && *shared != *timebase) {
      return std::nullopt;
    }
    shared = timebase;
  }
  return shared;
}

}  // namespace

SoundProbe::SoundProbe(std::vector<catalogue::ClipRecord>& sounds, catalogue::TimecodeChoice choice)
    : sounds_(sounds), choice_(choice) {
  if (choice_.sound) {
    shared_timebase_ = shared_timebase(sounds_, *choice_.sound);
  }
}

std::vector<std::size_t> SoundProbe::candidates(const bins::PictureSpan& span,
                                                std::int64_t offset) {
  if (!choice_.sound) {
    return {};
  }
  // offset = seconds * timebase + remainder, the remainder in [0, timebase).
  std::int64_t remainder = offset;
  std::int64_t seconds = 0;
  if (shared_timebase_) {
    seconds = offset / *shared_timebase_;
    remainder = offset % *shared_timebase_;
    // C++ division truncates toward zero, so a negative offset needs moving down one second. At
    // timebase 24, offset -5 gives seconds 0 and remainder -5, then -1 and 19: -1 * 24 + 19 = -5.
    if (remainder < 0) {
      remainder += *shared_timebase_;
      --seconds;
    }
  } else if (indexes_.size() >= kept_indexes_at_most && !indexes_.contains(offset)) {
    // An offset already indexed is still served when the map is full; a new one empties it first.
    indexes_.clear();
  }
  // The lookup inserts an empty slot for a new remainder, filled just below. Without a shared
  // timebase the key is the whole offset and seconds stays 0.
  std::optional<bins::AudioStartIndex>& index = indexes_[remainder];
  if (!index) {
    index.emplace(sounds_, bins::SoundPlacement{*choice_.sound, *choice_.sound, remainder});
  }
  return index->candidates(span, seconds);
}

std::optional<std::size_t> SoundProbe::chosen(const catalogue::ClipRecord& picture,
                                              const bins::PictureSpan& span, std::int64_t offset) {
  // The local name hides the method, hence the explicit this.
  const std::vector<std::size_t> candidates = this->candidates(span, offset);
  if (candidates.empty()) {
    return std::nullopt;
  }
  if (candidates.size() == 1) {
    return candidates.front();
  }
  std::vector<const catalogue::ClipRecord*> records;
  records.reserve(candidates.size());
  for (const std::size_t position : candidates) {
    records.push_back(&sounds_[position]);
  }
  // One take counts only when the check's number covers all the candidates, not just some of them.
  const bool one_take = multiclips::check_for_multiple_monos(sounds_, candidates) ==
                        static_cast<std::int64_t>(candidates.size());
  const bins::AudioDecision decision = bins::decide_audio(
      picture, records, one_take, choice_.sound.value_or(catalogue::TimecodeField::source),
      bins::DecisionLine::left_out);
  switch (decision.kind) {
    case bins::AudioDecisionKind::only_candidate:
    case bins::AudioDecisionKind::same_name:
    case bins::AudioDecisionKind::bin_affinity:
      // decision.candidate counts within records, which has the order of candidates, so it is
      // mapped back to a position in the sound list.
      return candidates[decision.candidate];
    case bins::AudioDecisionKind::one_take:
      return candidates.front();
    case bins::AudioDecisionKind::none:
    case bins::AudioDecisionKind::ambiguous:
      break;
  }
  return std::nullopt;
}

}  // namespace pairloom::finder
