/*
 * Loads a written project, settles which settings to check it under, and gathers the proof layer's
 * findings beside the settings used. The result's `kind` tells how far the check came: when it is
 * not `checked`, the settings, counts and findings keep their defaults and mean nothing.
 */
#include "engine/session/project_check.h"

#include "engine/document/load.h"
#include "engine/proof/project_proof.h"
#include "engine/proof/proof_settings.h"

namespace pairloom::session {

ProjectCheck check_written_project(const std::string& path, const ProjectCheckSettings& given) {
  ProjectCheck check;
  document::LoadResult load = document::load_document_file(path);
  if (!load.loaded) {
    check.kind = ProjectCheck::Kind::unreadable;
    // The loader may fail without giving an error, so one is made here and `error` is set for each
    // unreadable file.
    check.error =
        load.error ? *load.error : Error{ErrorKind::unreadable_input, "cannot read " + path};
    return check;
  }
  const document::Document& project = load.loaded->document;
  const std::optional<document::Node> root = project.root();
  if (!root || !root->is_element_named("xmeml")) {
    check.kind = ProjectCheck::Kind::not_interchange;
    return check;
  }
  const std::optional<proof::ProofSettings> recorded = proof::recorded_settings(project);
  // Settings are laid in three layers: the defaults, then what the project recorded, then what the
  // caller gave. A recorded offset of 2 stays 2 unless an offset is given.
  proof::ProofSettings settings = recorded.value_or(proof::ProofSettings{});
  settings.picture = given.picture.value_or(settings.picture);
  settings.sound = given.sound.value_or(settings.sound);
  // Tests whether an offset was given, not its value: a given 0 also replaces the recorded
  // offsets.
  if (given.offset_frames) {
    // One offset given holds for every clip, over those of cameras and days.
    settings.offset = *given.offset_frames;
    settings.clip_offsets.clear();
    settings.camera_file_offsets.clear();
  }

  const proof::ProofTargets targets = proof::find_proof_targets(project);
  check.picture = settings.picture;
  check.sound = settings.sound;
  check.offset_frames = settings.offset;
  // Counted after the overrides, so it is 0 whenever an offset was given.
  check.own_offsets = settings.clip_offsets.size() + settings.camera_file_offsets.size();
  check.recorded = recorded.has_value();
  check.merged_clips = targets.merged_clips.size();
  check.multiclips = targets.multiclips.size();
  check.sequences = targets.sequences.size();
  check.findings = proof::check_project(project, targets, settings);
  return check;
}

}  // namespace pairloom::session
