/*
 * Settles picks made by hand against the records of a run. Two indexes, one over the pictures and
 * one over the sounds, turn each text into record positions, and a pick goes on only if both its
 * texts name exactly one clip of the right kind. Picks are then compared by picture position, so
 * one picture named once by id and once by name still counts as the same. What fails becomes a
 * line of refusal rather than an error.
 */
#include "engine/bins/clip_picks.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/bins/clip_naming.h"
#include "engine/catalogue/clip_record.h"

namespace pairloom::bins {

std::string pick_text(const ClipPick& pick) {
  return pick.picture + "=" + pick.sound;
}

// Keeps the address of `records`, which must outlive this object. A clip without an id is indexed
// by name only, so clips lacking ids are not lumped together under one empty id.
ClipNames::ClipNames(const std::vector<catalogue::ClipRecord>& records) : records_(&records) {
  by_id_.reserve(records.size());
  by_name_.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!records[i].clip_id.empty()) {
      by_id_.emplace(records[i].clip_id, i);
    }
    by_name_.emplace(records[i].name, i);
  }
}

std::vector<NamedClip> ClipNames::named(std::string_view text) const {
  const std::string key(text);
  auto [first, last] = by_id_.equal_range(key);
  // Names are tried only when no id matches, so a clip whose name equals another clip's id cannot
  // be reached by that name.
  if (first == last) {
    std::tie(first, last) = by_name_.equal_range(key);
  }
  std::vector<NamedClip> clips;
  for (auto it = first; it != last; ++it) {
    const catalogue::ClipRecord& record = (*records_)[it->second];
    clips.push_back({it->second, record.clip_id, record.name, shown_bin_path(record)});
  }
  // The equal range of an unordered multimap comes in no promised order; sorting by position gives
  // the catalogue order that callers list.
  std::sort(clips.begin(), clips.end(),
            [](const NamedClip& a, const NamedClip& b) { return a.position < b.position; });
  return clips;
}

std::string clips_listed(const std::vector<NamedClip>& clips) {
  std::string text;
  for (const NamedClip& clip : clips) {
    if (!text.empty()) {
      text += ", ";
    }
    text += "\"" + clip.name + "\" (id " + (clip.id.empty() ? "none" : clip.id) + ") in bin \"" +
            clip.bin_path + "\"";
  }
  return text;
}

std::string several_clips_line(std::string_view text, std::string_view kind,
                               const std::vector<NamedClip>& clips) {
  return "\"" + std::string(text) + "\" names " + std::to_string(clips.size()) + " " +
         std::string(kind) + " clips: " + clips_listed(clips);
}

std::optional<std::string> naming_problem(std::string_view text, std::string_view kind,
                                          const ClipNames& own, const ClipNames& other) {
  // One match among the clips of the right kind settles it, even if a clip of the other kind
  // shares the text. The other kind is looked at only to word the reason when there is no match
  // here.
  const std::vector<NamedClip> clips = own.named(text);
  if (clips.size() == 1) {
    return std::nullopt;
  }
  const std::string quoted = "\"" + std::string(text) + "\"";
  if (clips.size() > 1) {
    return several_clips_line(text, kind, clips);
  }
  if (!other.named(text).empty()) {
    return quoted + " is not a " + std::string(kind) + " clip";
  }
  return "there is no clip " + quoted;
}

std::string refused_pick_line(const ClipPick& pick, std::string_view reason) {
  return "Pick " + pick_text(pick) + " refused: " + std::string(reason);
}

PickPlan plan_picks(const std::vector<ClipPick>& picks,
                    const std::vector<catalogue::ClipRecord>& pictures,
                    const std::vector<catalogue::ClipRecord>& sounds) {
  PickPlan plan;
  if (picks.empty()) {
    return plan;
  }
  const ClipNames picture_names(pictures);
  const ClipNames sound_names(sounds);
  // The last pick of a picture holds; the earlier ones are refused.
  std::unordered_map<std::size_t, std::size_t> last_pick;
  std::vector<std::optional<std::size_t>> picture_of(picks.size());
  for (std::size_t i = 0; i < picks.size(); ++i) {
    const ClipPick& pick = picks[i];
    std::optional<std::string> problem =
        naming_problem(pick.picture, "picture", picture_names, sound_names);
    if (!problem) {
      problem = naming_problem(pick.sound, "sound", sound_names, picture_names);
    }
    if (problem) {
      plan.refused.push_back(refused_pick_line(pick, *problem));
      continue;
    }
    // No problem was found, so the text names exactly one picture and front() is valid.
    picture_of[i] = picture_names.named(pick.picture).front().position;
    // A later pick overwrites an earlier one: if picks 0 and 2 name the same picture, 2 stays. A
    // pick refused above never gets here, so it cannot displace a valid earlier one.
    last_pick[*picture_of[i]] = i;
  }
  // A second pass is needed because the last pick of a picture is known only after all were read.
  for (std::size_t i = 0; i < picks.size(); ++i) {
    if (!picture_of[i]) {
      continue;
    }
    if (last_pick[*picture_of[i]] != i) {
      plan.refused.push_back(
          refused_pick_line(picks[i], "a later pick names the same picture clip"));
      continue;
    }
    plan.by_picture.emplace(*picture_of[i], picks[i]);
  }
  return plan;
}

}  // namespace pairloom::bins
