// SyncEngine's matching operations: the candidate search through the sound
// index and the choice among the candidates.

#include <string>
#include <vector>

#include "engine/bins/audio_choice.h"
#include "engine/bins/audio_start_index.h"
#include "engine/bins/match_outcome.h"
#include "engine/sync_engine.h"
#include "engine/trace/trace.h"

namespace pairloom {

std::vector<std::size_t> SyncEngine::find_audio_candidates(const catalogue::ClipRecord& v) {
  if (!video_frame || !video_timebase)
    return {};
  const auto span = bins::picture_span(v, *video_frame, *video_timebase);
  if (!span)
    return {};
  return find_audio_candidates(*span);
}

std::vector<std::size_t> SyncEngine::find_audio_candidates(const bins::PictureSpan& picture) {
  if (!audio_frame || !audio_timebase)
    return {};
  const bins::SoundPlacement placement{*audio_frame, *audio_timebase, offset_adjustment};
  if (!audio_start_index || audio_start_index->placement() != placement ||
      audio_start_index->catalogue_size() != bin_audio_clips.size()) {
    audio_start_index.emplace(bin_audio_clips, placement);
  }
  std::vector<std::size_t> found = audio_start_index->candidates(picture);
  if (trace::enabled()) {
    trace::line("Found " + std::to_string(found.size()) + " possible audio clips");
    for (const std::size_t position : found) {
      trace::line("  " + bin_audio_clips[position].name);
    }
  }
  return found;
}

bins::MatchOutcome SyncEngine::choose_audio(const catalogue::ClipRecord& v,
                                            const std::vector<std::size_t>& candidates) {
  std::vector<std::size_t> positions;
  std::vector<const catalogue::ClipRecord*> records;
  positions.reserve(candidates.size());
  records.reserve(candidates.size());
  for (const std::size_t position : candidates) {
    if (position >= bin_audio_clips.size())
      continue;
    positions.push_back(position);
    records.push_back(&bin_audio_clips[position]);
  }
  const bool one_take = positions.size() > 1 && check_for_multiple_monos(positions) ==
                                                    static_cast<std::int64_t>(positions.size());
  const bins::AudioDecision decision = bins::decide_audio(
      v, records, one_take, audio_frame.value_or(catalogue::TimecodeField::source));

  bins::MatchOutcome outcome;
  switch (decision.kind) {
    case bins::AudioDecisionKind::none:
    case bins::AudioDecisionKind::ambiguous:
      outcome.kind = decision.kind == bins::AudioDecisionKind::none ? bins::MatchKind::none
                                                                    : bins::MatchKind::ambiguous;
      outcome.line = decision.line;
      trace::line(decision.line);
      return outcome;
    case bins::AudioDecisionKind::only_candidate:
    case bins::AudioDecisionKind::bin_affinity:
      outcome.record = positions[decision.candidate];
      break;
    case bins::AudioDecisionKind::same_name:
      trace::line("Chose \"" + records[decision.candidate]->name + "\" by its name");
      outcome.record = positions[decision.candidate];
      break;
    case bins::AudioDecisionKind::one_take:
      trace::line("ALL THESE AUDIO FILES ARE THE SAME TAKE");
      outcome.record = multiple_monos_to_polyphonic(positions);
      break;
  }
  outcome.kind = outcome.record ? bins::MatchKind::chosen : bins::MatchKind::none;
  if (!outcome.record)
    outcome.line = bins::no_audio_line(v);
  return outcome;
}

}  // namespace pairloom
