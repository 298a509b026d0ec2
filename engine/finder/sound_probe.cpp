#include "engine/finder/sound_probe.h"

#include "engine/bins/audio_choice.h"
#include "engine/bins/audio_matching.h"
#include "engine/multiclips/multiple_monos.h"

namespace pairloom::finder {

SoundProbe::SoundProbe(std::vector<catalogue::ClipRecord>& sounds,
                       const std::vector<catalogue::FileRecord>& files,
                       catalogue::TimecodeChoice choice)
    : sounds_(sounds), files_(files), choice_(choice) {}

std::optional<std::size_t> SoundProbe::chosen(const catalogue::ClipRecord& picture,
                                              const bins::PictureSpan& span, std::int64_t offset) {
  bins::SoundSearch search{sounds_, files_, indexes_[offset], choice_, offset};
  const std::vector<std::size_t> candidates = bins::find_audio_candidates(search, span);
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
  const bool one_take = multiclips::check_for_multiple_monos(sounds_, candidates) ==
                        static_cast<std::int64_t>(candidates.size());
  const bins::AudioDecision decision = bins::decide_audio(
      picture, records, one_take, choice_.sound.value_or(catalogue::TimecodeField::source));
  switch (decision.kind) {
    case bins::AudioDecisionKind::only_candidate:
    case bins::AudioDecisionKind::same_name:
    case bins::AudioDecisionKind::bin_affinity:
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
