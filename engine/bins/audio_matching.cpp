/*
 * Connects the sound index with the choice rules: a search yields positions in `sounds`, and a
 * choice turns them into one record or a report line. Both work on the caller's catalogue and
 * index through SoundSearch, so a merge made while choosing for one picture changes what the next
 * search sees. Search anew for each picture, since positions found before a merge may name other
 * records after it.
 */
#include "engine/bins/audio_matching.h"

#include <string>

#include "engine/bins/audio_choice.h"
#include "engine/multiclips/multiple_monos.h"
#include "engine/trace/trace.h"

namespace pairloom::bins {

std::vector<std::size_t> find_audio_candidates(SoundSearch& search,
                                               const catalogue::ClipRecord& picture) {
  if (!search.choice.picture)
    return {};
  const auto span = picture_span(picture, *search.choice.picture, *search.choice.picture);
  if (!span)
    return {};
  return find_audio_candidates(search, *span);
}

std::vector<std::size_t> find_audio_candidates(SoundSearch& search, const PictureSpan& picture) {
  // Tested here too, because a caller with its own span does not pass through the overload above.
  if (!search.choice.sound)
    return {};
  const SoundPlacement placement{*search.choice.sound, *search.choice.sound,
                                 search.offset_adjustment};
  // Size is the only sign of a changed catalogue seen here; records replaced by an equal number of
  // others would go unnoticed, which is why a refill has to reset the index.
  if (!search.index || search.index->placement() != placement ||
      search.index->catalogue_size() != search.sounds.size()) {
    search.index.emplace(search.sounds, placement);
  }
  std::vector<std::size_t> found = search.index->candidates(picture);
  if (trace::enabled()) {
    trace::line("Found " + std::to_string(found.size()) + " possible audio clips");
    for (const std::size_t position : found) {
      trace::line("  " + search.sounds[position].name);
    }
  }
  return found;
}

MatchOutcome choose_audio(SoundSearch& search, const catalogue::ClipRecord& picture,
                          const std::vector<std::size_t>& candidates) {
  // Both lists skip the same entries, so one decision index fits either. With 10 sounds,
  // candidates 4, 99, 7 become positions 4, 7, and decision index 1 means position 7.
  std::vector<std::size_t> positions;
  std::vector<const catalogue::ClipRecord*> records;
  positions.reserve(candidates.size());
  records.reserve(candidates.size());
  for (const std::size_t position : candidates) {
    if (position >= search.sounds.size())
      continue;
    positions.push_back(position);
    records.push_back(&search.sounds[position]);
  }
  // The check must account for every candidate: a result of 2 for three candidates is no single
  // take, and nothing is merged.
  const bool one_take =
      positions.size() > 1 && multiclips::check_for_multiple_monos(search.sounds, positions) ==
                                  static_cast<std::int64_t>(positions.size());
  const AudioDecision decision = decide_audio(
      picture, records, one_take, search.choice.sound.value_or(catalogue::TimecodeField::source));

  MatchOutcome outcome;
  switch (decision.kind) {
    case AudioDecisionKind::none:
    case AudioDecisionKind::ambiguous:
      outcome.kind =
          decision.kind == AudioDecisionKind::none ? MatchKind::none : MatchKind::ambiguous;
      outcome.line = decision.line;
      trace::line(decision.line);
      return outcome;
    case AudioDecisionKind::only_candidate:
    case AudioDecisionKind::bin_affinity:
      outcome.record = positions[decision.candidate];
      break;
    case AudioDecisionKind::same_name:
      trace::line("Chose \"" + records[decision.candidate]->name + "\" by its name");
      outcome.record = positions[decision.candidate];
      break;
    case AudioDecisionKind::one_take:
      trace::line("ALL THESE AUDIO FILES ARE THE SAME TAKE");
      // The merge alters `sounds`, so the pointers in `records` and the old positions must not be
      // used after this call.
      outcome.record = merge_mono_takes(search, positions);
      break;
  }
  // A record can be missing here only when the merge returned none; the picture is then reported
  // as having no audio.
  outcome.kind = outcome.record ? MatchKind::chosen : MatchKind::none;
  if (!outcome.record)
    outcome.line = no_audio_line(picture);
  return outcome;
}

std::optional<std::size_t> merge_mono_takes(SoundSearch& search,
                                            const std::vector<std::size_t>& records) {
  // Taken before the merge, which changes the size, to tell below whether the index matched the
  // catalogue until now.
  const std::size_t size_before = search.sounds.size();
  const auto position =
      multiclips::multiple_monos_to_polyphonic(search.sounds, search.files, records);
  if (!position)
    return std::nullopt;
  const catalogue::ClipRecord& merged = search.sounds[*position];
  if (trace::enabled()) {
    trace::line("Merged " + std::to_string(merged.number_of_audio_tracks) +
                " mono recordings into \"" + merged.name + "\"");
  }
  // Only an index that matched the old catalogue can be adjusted, as `records` holds positions
  // from before the merge. Merging 3 of 10 sounds leaves 8, with the merged record at position 7.
  // Any other index is dropped and the next search rebuilds it.
  if (search.index && search.index->catalogue_size() == size_before) {
    search.index->follow_merge(records, merged);
  } else {
    search.index.reset();
  }
  return position;
}

}  // namespace pairloom::bins
