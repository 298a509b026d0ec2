/*
 * Finds the clips and sequences worth checking and runs the matching check on them. Targets are
 * recognised by the shape of the tree or handed in by the caller, who can read a run's multiclips
 * back from their bin. A check builds one index of the project and one context around it; merged
 * clips, multiclips and sequences are then checked in that order, adding to one shared list of
 * findings. The targets must be nodes of the project passed with them.
 */
#include "engine/proof/project_proof.h"

#include "engine/document/held_markup.h"
#include "engine/proof/merged_clip_proof.h"
#include "engine/proof/multiclip_proof.h"
#include "engine/proof/project_index.h"
#include "engine/proof/proof_context.h"
#include "engine/proof/sequence_proof.h"

namespace pairloom::proof {
namespace {

// Compares file ids against the first picture clipitem alone, and one differing sound item is
// enough. Two missing ids compare equal, while a missing id against a present one counts as
// different.
bool is_merged_clip(const document::Node& clip) {
  const std::optional<document::Node> picture = clip.first_match("media/video/track/clipitem");
  if (!picture) {
    return false;
  }
  const std::optional<std::string> picture_file = file_id_of(*picture);
  for (const document::Node& item : clip.all_matches("media/audio/track/clipitem[syncoffset]")) {
    if (file_id_of(item) != picture_file) {
      return true;
    }
  }
  return false;
}

// The leading audio tracks that carry synced sound.
std::size_t new_tracks_of(const ProofContext& context, const document::NodeList& tracks) {
  std::size_t count = 0;
  for (const document::Node& track : tracks) {
    const document::NodeList items = track.all_matches("clipitem");
    // An empty track is not synced and ends the count, as does one item without a syncoffset. With
    // tracks synced, synced, plain, synced the result is 2, because the last track is never
    // reached.
    bool synced = !items.empty();
    for (const document::Node& item : items) {
      synced = synced && item.child_element("syncoffset") && !plays_picture_file(context, item);
    }
    if (!synced) {
      break;
    }
    ++count;
  }
  return count;
}

}  // namespace

ProofTargets find_proof_targets(const document::Document& project) {
  ProofTargets targets;
  // Plain name paths, filtered here: libxml2 walks them once, where
  // predicates on "//" make it merge a node set per element of the tree.
  for (const document::Node& clip : project.all_matches("//clip")) {
    if (!clip.attribute("id") || !clip.first_match("media/video/track/clipitem") ||
        clip.first_match("ancestor::angle")) {
      continue;
    }
    // The multiclip test comes first, so a clip that would pass both tests is listed once, as a
    // multiclip.
    if (clip.first_match("media/video/track/clipitem/multiclip")) {
      targets.multiclips.push_back(clip);
    } else if (is_merged_clip(clip)) {
      targets.merged_clips.push_back(clip);
    }
  }
  const ProjectIndex index(project);
  const ProofSettings settings;
  // The test for an item that plays picture takes a full context, so one is built with default
  // settings; whatever is added to this list is dropped.
  Findings unused;
  const InputIndex no_input(nullptr);
  const ProofContext context{index, settings, unused, no_input};
  for (const document::Node& sequence : project.all_matches("//sequence")) {
    if (!sequence.first_match("media/audio/track[enabled='FALSE']")) {
      continue;
    }
    const std::size_t new_tracks =
        new_tracks_of(context, sequence.all_matches("media/audio/track"));
    if (new_tracks > 0) {
      targets.sequences.push_back({sequence, new_tracks});
    }
  }
  return targets;
}

std::vector<document::Node> multiclips_of_last_bin(const document::Document& project) {
  const document::NodeList bins = project.all_matches("/xmeml/bin[name='Multiclips']");
  std::vector<document::Node> clips;
  if (const std::optional<document::Node> bin = bins.last()) {
    for (const document::Node& clip : bin->all_matches("children/clip")) {
      clips.push_back(clip);
    }
  }
  return clips;
}

namespace {

Findings check_project_against(const document::Document& project, const ProofTargets& targets,
                               const ProofSettings& settings, const InputIndex& input_index) {
  Findings findings;
  const ProjectIndex index(project);
  const ProofContext context{index, settings, findings, input_index};
  for (const document::Node& clip : targets.merged_clips) {
    const document::ReadableMarkup readable(clip);
    check_merged_clip(context, clip);
  }
  for (const document::Node& clip : targets.multiclips) {
    const document::ReadableMarkup readable(clip);
    check_multiclip(context, clip);
  }
  for (const SyncedSequence& sequence : targets.sequences) {
    check_synced_sequence(context, sequence.sequence, sequence.new_tracks);
  }
  return findings;
}

}  // namespace

Findings check_project(const document::Document& project, const ProofTargets& targets,
                       const ProofSettings& settings, const document::Document* input) {
  // The temporary index lives until the full expression ends, which covers the whole check. A null
  // input makes it report no file as lacking.
  return check_project_against(project, targets, settings, InputIndex(input));
}

Findings check_project(const document::Document& project, const ProofTargets& targets,
                       const ProofSettings& settings, const DescribedFiles& input) {
  return check_project_against(project, targets, settings, InputIndex(input));
}

}  // namespace pairloom::proof
