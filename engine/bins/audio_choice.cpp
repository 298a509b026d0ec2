/*
 * Weighs a picture's sound candidates by the bins they share with it and by file name stem, and
 * words the report line when no choice is made. decide_audio settles zero or one candidate at
 * once; with more, it gathers both the bin and the name results before it applies either. Its
 * answer is an index into the caller's list, so that list must keep its order until the answer has
 * been used. No state is kept between calls.
 */
#include "engine/bins/audio_choice.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "engine/bins/file_names.h"
#include "engine/timecode/frame_arithmetic.h"

namespace pairloom::bins {
namespace {

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += text;
  out += '"';
  return out;
}

// Distinct values of `picture` that also occur in `sound`; at most seven each,
// so a direct comparison is the cheapest.
template <typename Values>
std::size_t shared_values(const Values& picture, std::size_t picture_count, const Values& sound,
                          std::size_t sound_count) {
  // The counts bound both ranges, not the containers' own ends, so elements beyond a count are
  // never compared.
  const auto picture_end = picture.begin() + static_cast<std::ptrdiff_t>(picture_count);
  const auto sound_end = sound.begin() + static_cast<std::ptrdiff_t>(sound_count);
  std::size_t count = 0;
  for (auto value = picture.begin(); value != picture_end; ++value) {
    // The search from the front stops at the first equal value; if that is not this element, the
    // value is a repeat. Picture bins A, A, B against sound bins A, B, B give 2.
    if (std::find(picture.begin(), value, *value) != value) {
      continue;  // counted already
    }
    if (std::find(sound.begin(), sound_end, *value) != sound_end) {
      ++count;
    }
  }
  return count;
}

}  // namespace

std::size_t bins_in_common(const catalogue::ClipRecord& picture,
                           const catalogue::ClipRecord& sound) {
  // Records of one catalogue compare their keys; others their text.
  const auto& picture_keys = picture.enclosing_bin_keys;
  const auto& sound_keys = sound.enclosing_bin_keys;
  // Keys stand in for the text only when both records have one for each of their bins; a shorter
  // key list would leave shared bins uncounted.
  if (picture_keys && sound_keys && picture_keys->count == picture.enclosing_bins.size() &&
      sound_keys->count == sound.enclosing_bins.size()) {
    return shared_values(picture_keys->keys, picture_keys->count, sound_keys->keys,
                         sound_keys->count);
  }
  return shared_values(picture.enclosing_bins, picture.enclosing_bins.size(), sound.enclosing_bins,
                       sound.enclosing_bins.size());
}

std::string no_audio_line(const catalogue::ClipRecord& picture) {
  return "Could not find audio for " + quoted(picture.name) + " in bin " +
         quoted(picture.bin.value_or(""));
}

std::string ambiguous_audio_line(const catalogue::ClipRecord& picture,
                                 const std::vector<const catalogue::ClipRecord*>& members,
                                 catalogue::TimecodeField sound_frame) {
  // A copy is sorted, because the order of `members` is needed again below to settle equal starts.
  std::vector<const catalogue::ClipRecord*> by_name = members;
  std::stable_sort(by_name.begin(), by_name.end(),
                   [](const catalogue::ClipRecord* a, const catalogue::ClipRecord* b) {
                     return a->name < b->name;  // byte order
                   });
  std::string names;
  for (std::size_t i = 0; i < by_name.size(); ++i) {
    if (i > 0)
      names += " and ";
    names += by_name[i]->name;
  }

  // Members without a start under the chosen field (never candidates) sort
  // first and overlap nothing.
  std::vector<const catalogue::ClipRecord*> by_start = members;
  std::stable_sort(by_start.begin(), by_start.end(),
                   [sound_frame](const catalogue::ClipRecord* a, const catalogue::ClipRecord* b) {
                     return catalogue::frame_of(*a, sound_frame) <
                            catalogue::frame_of(*b, sound_frame);
                   });
  // The views point into the records' own names, so the records must stay in place until the line
  // is built.
  std::set<std::string_view> overlapping;
  for (std::size_t i = 1; i < by_start.size(); ++i) {
    const auto earlier = catalogue::frame_of(*by_start[i - 1], sound_frame);
    const auto later = catalogue::frame_of(*by_start[i], sound_frame);
    if (!earlier || !later)
      continue;
    // A sum beyond the range lies past every start when the duration is positive.
    const std::optional<std::int64_t> earlier_end =
        timecode::checked_add(*earlier, by_start[i - 1]->duration);
    // Touching counts as overlapping: a start of 100 with duration 48 ends at 148, so a next start
    // of 148 overlaps and 149 does not. Without a representable end, the sign of the duration
    // decides.
    if (earlier_end ? *later <= *earlier_end : by_start[i - 1]->duration > 0) {
      overlapping.insert(by_start[i - 1]->name);
      overlapping.insert(by_start[i]->name);
    }
  }

  // The number reported is that of the members passed in; from decide_audio these are the
  // candidates tied on shared bins, which can be fewer than all candidates.
  return "Found " + std::to_string(members.size()) + " audio clips for " + quoted(picture.name) +
         " in bin " + quoted(picture.bin.value_or("")) + " (unable to choose between " + names +
         "; " + std::to_string(overlapping.size()) + " of these clips have overlapping timecode)";
}

AudioDecision decide_audio(const catalogue::ClipRecord& picture,
                           const std::vector<const catalogue::ClipRecord*>& candidates,
                           bool one_take, catalogue::TimecodeField sound_frame, DecisionLine line) {
  const bool written = line == DecisionLine::written;
  if (candidates.empty())
    return {AudioDecisionKind::none, 0, written ? no_audio_line(picture) : std::string()};
  if (candidates.size() == 1)
    return {AudioDecisionKind::only_candidate, 0, {}};

  // Bin affinity set: the candidates sharing the most bins, in candidate order.
  std::vector<std::size_t> affinity;
  // Starting from 0 lets candidates that share no bin enter through the equal branch until a
  // better one replaces them. Shared counts 0, 2, 1, 2 leave the set at {0}, then {1}, then
  // unchanged, then {1, 3}.
  std::size_t best = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::size_t shared = bins_in_common(picture, *candidates[i]);
    if (shared > best) {
      best = shared;
      affinity.assign(1, i);
    } else if (shared == best) {
      affinity.push_back(i);
    }
  }

  const std::string_view picture_stem = file_name_stem(picture.name);
  std::optional<std::size_t> same_name;
  // The count is kept because `same_name` holds the last match, which is meaningful only when it
  // is the sole one; two equal stems settle nothing and the later rules apply.
  std::size_t same_name_count = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (file_name_stem(candidates[i]->name) == picture_stem) {
      ++same_name_count;
      same_name = i;
    }
  }
  if (same_name_count == 1)
    return {AudioDecisionKind::same_name, *same_name, {}};

  // The index 0 is only a filler here: the merge takes in all candidates, not just those in the
  // affinity set.
  if (one_take)
    return {AudioDecisionKind::one_take, 0, {}};

  if (affinity.size() == 1)
    return {AudioDecisionKind::bin_affinity, affinity.front(), {}};
  // The kind is the same with or without the line; only the sorting and text building are saved.
  if (!written)
    return {AudioDecisionKind::ambiguous, 0, {}};

  std::vector<const catalogue::ClipRecord*> members;
  members.reserve(affinity.size());
  for (const std::size_t i : affinity)
    members.push_back(candidates[i]);
  return {AudioDecisionKind::ambiguous, 0, ambiguous_audio_line(picture, members, sound_frame)};
}

}  // namespace pairloom::bins
