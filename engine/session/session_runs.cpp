// The session's runs: bin syncing and sequence syncing, each on its own copy
// of what it changes, or on the session's own when the run consumes it.

#include <string>
#include <unordered_map>
#include <utility>

#include "engine/bins/bin_sync_run.h"
#include "engine/catalogue/bin_parsing.h"
#include "engine/catalogue/sequence_parsing.h"
#include "engine/finder/offset_finder.h"
#include "engine/proof/project_proof.h"
#include "engine/proof/proof_settings.h"
#include "engine/sequences/sequence_sync_run.h"
#include "engine/session/run_options.h"
#include "engine/session/session.h"
#include "engine/session/session_state.h"
#include "engine/session/settings_section.h"
#include "engine/soundbins/sound_matcher.h"

namespace pairloom::session {
namespace {

// The clips without the chosen timecode, first in a report.
std::vector<std::string> no_timecode_lines(const SessionState& s) {
  std::vector<std::string> lines = s.no_file_tc_report;
  lines.insert(lines.end(), s.no_video_tc_report.begin(), s.no_video_tc_report.end());
  lines.insert(lines.end(), s.no_audio_tc_report.begin(), s.no_audio_tc_report.end());
  return lines;
}

// The rules of --offset as the settings comment and section show them,
// separated by ", ".
std::string offset_rules_text(const SyncSettings& settings) {
  std::string text;
  for (const OffsetRule& rule : settings.offset_rules) {
    text += (text.empty() ? "" : ", ") + catalogue::offset_rule_text(rule);
  }
  return text;
}

// The settings as the output's comment keeps them.
std::string settings_text(const SyncSettings& settings) {
  if (!settings.offset_rules.empty()) {
    return " Video " + std::string(catalogue::preference_text(settings.timecodes.picture)) +
           ", Audio " + std::string(catalogue::preference_text(settings.timecodes.sound)) +
           ", Offsets " + offset_rules_text(settings) + ", Trim " +
           trim_preference_text(settings.trim) + ", Keep camera audio? " +
           (settings.camera_audio == CameraAudio::drop ? "no" : "yes") + ", Multiclip " +
           std::to_string(settings.multiclip_angles) + " angles ";
  }
  return " Video " + std::string(catalogue::preference_text(settings.timecodes.picture)) +
         ", Audio " + std::string(catalogue::preference_text(settings.timecodes.sound)) +
         ", Trim " + trim_preference_text(settings.trim) + ", Keep camera audio? " +
         (settings.camera_audio == CameraAudio::drop ? "no" : "yes") + ", Multiclip " +
         std::to_string(settings.multiclip_angles) + " angles ";
}

// The sound catalogue's timebase under the chosen sound timecode (its first
// clip's), at which offsets in timecode are counted; 0 when none has one.
std::int64_t sound_timebase(const SessionState& s) {
  const catalogue::TimecodeField field = s.choice.sound.value_or(catalogue::TimecodeField::source);
  for (const catalogue::ClipRecord& sound : s.sounds) {
    if (const std::optional<std::int64_t> timebase = catalogue::timebase_of(sound, field);
        timebase && *timebase > 0) {
      return *timebase;
    }
  }
  return 0;
}

// Every picture clip's offset, when --offset rules were given.
std::optional<catalogue::PictureOffsets> picture_offsets(const SessionState& s,
                                                         const SyncSettings& settings) {
  if (settings.offset_rules.empty()) {
    return std::nullopt;
  }
  return catalogue::PictureOffsets(settings.offset_frames, settings.offset_rules,
                                   sound_timebase(s));
}

// The offset of every clip without a rule of its own.
std::int64_t default_offset(const SessionState& s, const SyncSettings& settings) {
  const std::optional<catalogue::PictureOffsets> offsets = picture_offsets(s, settings);
  return offsets ? offsets->default_frames() : settings.offset_frames;
}

// The bin sync run's options, with every picture clip's offset.
bins::BinSyncOptions offset_bin_sync_options(const SessionState& s, const SyncSettings& settings) {
  bins::BinSyncOptions options = bin_sync_options(settings, s.choice, s.from_premiere);
  options.offsets = picture_offsets(s, settings);
  options.offset_adjustment = default_offset(s, settings);
  // What the run finished and only the check reads again is held as its
  // markup: the angles of each multiclip, and the merged clips' sound tracks
  // when no multiclips copy them.
  options.merged_clip.hold_sound_tracks_as_markup = !settings.make_multiclips;
  options.hold_angles_as_markup = true;
  return options;
}

// Sync by sound as the bin sync run calls it.
bins::SoundSyncOptions sound_sync_options(const SessionState& s, const SyncSettings& settings) {
  if (settings.by_sound == BySound::off) {
    return {};
  }
  soundbins::SoundMatcherSettings matching;
  matching.files = &s.files;
  matching.timecodes = s.choice;
  matching.offset_adjustment = default_offset(s, settings);
  matching.offsets = picture_offsets(s, settings);
  matching.threshold = settings.sound_threshold;
  for (const std::string& text : settings.media_roots) {
    if (std::optional<media::MediaRoot> root = media::parse_media_root(text)) {
      matching.media_roots.push_back(std::move(*root));
    }
  }
  return {settings.by_sound == BySound::only ? bins::SoundSyncMode::only
                                             : bins::SoundSyncMode::after_timecode,
          soundbins::make_sound_matcher(std::move(matching))};
}

// The clips the run placed by sound, by their merged clips' ids, with the
// offsets found: the check verifies them by these, and the project records
// them for a later check.
std::vector<proof::SoundOffsetRecord> placed_by_sound(
    const std::vector<bins::ClipOutcome>& clips,
    const std::vector<catalogue::ClipRecord>& pictures) {
  std::vector<proof::SoundOffsetRecord> records;
  for (const bins::ClipOutcome& clip : clips) {
    if (clip.kind != bins::ClipOutcomeKind::synced || !clip.sound_confidence || !clip.sync_offset ||
        clip.picture >= pictures.size() || !pictures[clip.picture].synced_clip_id) {
      continue;
    }
    records.push_back(
        {*pictures[clip.picture].synced_clip_id, *clip.sync_offset, *clip.sound_confidence});
  }
  return records;
}

// The settings a run was made with: the session's timecodes, every number
// in its range.
SyncSettings run_settings(const SessionState& s, SyncSettings settings) {
  settings.timecodes = s.timecodes;
  return within_ranges(settings);
}

// The timecodes and offset the run matched on, as the check reads them.
proof::ProofSettings proof_settings_of(const SessionState& s, const SyncSettings& settings) {
  return proof::ProofSettings{s.choice.picture.value_or(catalogue::TimecodeField::source),
                              s.choice.sound.value_or(catalogue::TimecodeField::source),
                              default_offset(s, settings),
                              {},
                              {},
                              {}};
}

// The merged clips whose sound slipped by another offset than the run's own,
// by their ids, as the check reads them.
std::unordered_map<std::string, std::int64_t> offsets_by_merged_clip(
    const SessionState& s, const SyncSettings& settings,
    const std::vector<catalogue::ClipRecord>& pictures) {
  std::unordered_map<std::string, std::int64_t> offsets;
  const std::optional<catalogue::PictureOffsets> rules = picture_offsets(s, settings);
  if (!rules || !rules->by_camera()) {
    return offsets;
  }
  for (const catalogue::ClipRecord& picture : pictures) {
    if (const std::int64_t offset = rules->of(picture);
        picture.synced_clip_id && offset != rules->default_frames()) {
      offsets[*picture.synced_clip_id] = offset;
    }
  }
  return offsets;
}

// What a bin sync run created: the merged clips of its pictures and, when it
// made multiclips, those of the "Multiclips" bin it added.
proof::ProofTargets bin_run_targets(const std::vector<catalogue::ClipRecord>& pictures,
                                    const document::Document& project, bool made_multiclips) {
  proof::ProofTargets targets;
  for (const catalogue::ClipRecord& picture : pictures) {
    if (picture.merged_clip) {
      targets.merged_clips.push_back(*picture.merged_clip);
    }
  }
  if (made_multiclips) {
    targets.multiclips = proof::multiclips_of_last_bin(project);
  }
  return targets;
}

std::size_t audio_tracks_of(const std::optional<document::Node>& sequence) {
  return sequence ? sequence->all_matches("media/audio/track").size() : 0;
}

void prepend_warning(const Session& session, SyncReport& report) {
  if (std::optional<std::string> warning = session.ends_early_warning()) {
    report.message = std::move(*warning) + report.message;
  }
}

// What a bin sync run writes into: the document and the records, which the
// run gives the merged clips and may merge mono sounds in. Copies, so that the
// session stays as it was; or the session's own, when the run consumes it,
// with the files its document described before the run edited it.
struct BinRunMaterial {
  document::Document working_copy;
  std::vector<catalogue::ClipRecord> pictures;
  std::vector<catalogue::ClipRecord> sounds;
  std::optional<proof::DescribedFiles> described_in_input;
};

BinSyncResult run_bin_sync(const Session& session, BinRunMaterial material,
                           const SyncSettings& asked, OperationHost& host) {
  const SessionState& s = session.state();
  const SyncSettings settings = run_settings(s, asked);
  document::Document& working_copy = material.working_copy;
  std::vector<catalogue::ClipRecord>& pictures = material.pictures;
  std::vector<catalogue::ClipRecord>& sounds = material.sounds;
  std::optional<bins::AudioStartIndex> sound_index;
  bins::BinSyncInput input{working_copy,
                           pictures,
                           sounds,
                           s.files,
                           sound_index,
                           no_timecode_lines(s),
                           s.left_out_report,
                           settings_text(settings),
                           offset_bin_sync_options(s, settings),
                           sound_sync_options(s, settings)};
  finder::OffsetFindings offset_findings;
  if (settings.by_sound != BySound::only) {
    input.more_reasons = [&](const std::vector<bins::ClipOutcome>& outcomes) {
      offset_findings = finder::find_offsets({pictures, sounds, s.files, outcomes, s.choice,
                                              default_offset(s, settings), settings.offset_rules,
                                              sound_timebase(s)});
      std::vector<std::string> lines;
      for (const finder::OffsetFinding& finding : offset_findings.findings) {
        lines.push_back(finding.line);
      }
      return lines;
    };
  }
  bins::BinSyncResult run = bins::sync_bins(input, host);
  prepend_warning(session, run.report);
  // Beside the settings comment, what the run matched on, for a later check;
  // then the check of what the run wrote, on the finished tree.
  proof::ProofSettings proof_settings = proof_settings_of(s, settings);
  proof_settings.clip_offsets = offsets_by_merged_clip(s, settings, pictures);
  proof::append_run_settings(working_copy, proof::RunKind::bins, proof_settings,
                             bins::settings_comment(input.settings_text));
  if (settings.by_sound != BySound::off) {
    const std::vector<proof::SoundOffsetRecord> by_sound = placed_by_sound(run.clips, pictures);
    proof::append_sound_offsets(working_copy, by_sound);
    for (const proof::SoundOffsetRecord& record : by_sound) {
      proof_settings.sound_offsets[record.clip_id] = record.offset;
    }
  }
  if (!settings.offset_rules.empty()) {
    proof::append_camera_offsets(working_copy, proof::camera_offset_records(proof_settings));
  }
  const proof::ProofTargets targets =
      bin_run_targets(pictures, working_copy, settings.make_multiclips);
  proof::Findings findings =
      material.described_in_input
          ? proof::check_project(working_copy, targets, proof_settings,
                                 *material.described_in_input)
          : proof::check_project(working_copy, targets, proof_settings, &s.xml);
  run.report.text += settings_section(settings, RunKind::bins);
  std::vector<std::string> multiclip_lines;
  if (run.multiclips) {
    multiclip_lines = std::move(run.multiclips->lines);
  }
  return BinSyncResult{settings,
                       SyncedProject(std::move(working_copy)),
                       std::move(run.report),
                       std::move(multiclip_lines),
                       std::move(run.clips),
                       std::move(findings),
                       std::move(offset_findings),
                       std::move(run.refused_picks)};
}

SequenceSyncResult run_sequence_sync(const Session& session, document::Document& xml,
                                     catalogue::SequenceRecord record,
                                     std::vector<catalogue::ClipRecord>& sounds,
                                     const SyncSettings& asked, OperationHost& host) {
  const SessionState& s = session.state();
  const SyncSettings settings = run_settings(s, asked);
  std::vector<catalogue::SequenceRecord> sequences;
  sequences.push_back(std::move(record));
  std::optional<bins::AudioStartIndex> sound_index;
  const std::optional<document::Node> element = sequences.front().sequence;
  const std::size_t tracks_before = audio_tracks_of(element);
  proof::ProofSettings proof_settings = proof_settings_of(s, settings);
  // The output records the run's matching settings for a later check.
  proof::append_run_settings(xml, proof::RunKind::sequence, proof_settings);
  const std::optional<catalogue::PictureOffsets> offsets = picture_offsets(s, settings);
  sequences::SequenceSyncInput input{
      xml,
      sequences,
      s.pictures,
      bins::SoundSearch{sounds, s.files, sound_index, s.choice, default_offset(s, settings)},
      settings.camera_audio_tracks,
      s.multi_track_audio_tracks,
      no_timecode_lines(s),
      offsets ? &*offsets : nullptr,
      true};
  sequences::SequenceSyncResult run = sequences::sync_sequences(input, host);
  proof_settings.camera_file_offsets = std::move(run.camera_file_offsets);
  if (!settings.offset_rules.empty()) {
    // Known only once the clip items are matched: a text the run made is
    // written again with them.
    proof::append_camera_offsets(xml, proof::camera_offset_records(proof_settings));
    if (run.new_xml_made) {
      run.new_xml = sequences::with_links_restored(xml.serialize());
    }
  }
  prepend_warning(session, run.report);
  run.report.text += settings_section(settings, RunKind::sequence);
  // The check of the tracks the run added in front of the sequence's own.
  proof::ProofTargets targets;
  const std::optional<document::Node> synced = sequences.front().sequence;
  if (const std::size_t after = audio_tracks_of(synced); synced && after > tracks_before) {
    targets.sequences.push_back({*synced, after - tracks_before});
  }
  proof::Findings findings = proof::check_project(xml, targets, proof_settings);
  // The document itself is written out unless the run had to make its text:
  // the run's document is spent either way.
  SyncedProject project =
      run.new_xml_made ? SyncedProject(std::move(run.new_xml)) : SyncedProject(std::move(xml));
  return SequenceSyncResult{settings, std::move(project), std::move(run.report),
                            std::move(findings), std::move(run.clipitems)};
}

}  // namespace

BinSyncResult Session::sync_bins(const SyncSettings& settings, OperationHost& host) const& {
  BinRunMaterial material{state_->xml.deep_copy(), state_->pictures, state_->sounds, std::nullopt};
  if (state_->output_has_bin_identifiers) {
    state_->bin_identifiers.write_into(material.working_copy);
  }
  return run_bin_sync(*this, std::move(material), settings, host);
}

BinSyncResult Session::sync_bins(const SyncSettings& settings, OperationHost& host) && {
  // The records keep pointing into the document: it moves, its nodes stay.
  // The sound records are copied: the run's settings read the session's.
  proof::DescribedFiles described(state_->xml);
  BinRunMaterial material{std::move(state_->xml), std::move(state_->pictures), state_->sounds,
                          std::move(described)};
  if (state_->output_has_bin_identifiers) {
    state_->bin_identifiers.write_into(material.working_copy);
  }
  return run_bin_sync(*this, std::move(material), settings, host);
}

std::optional<SequenceSyncResult> Session::sync_sequence(const SyncSettings& settings,
                                                         OperationHost& host) const& {
  if (!state_->sequence) {
    return std::nullopt;
  }
  // The run writes the synced sequence into its document: a copy, with the
  // sequence catalogued again there.
  // A sequence run's output carries the identifiers given to the bins.
  document::Document copy = state_->xml.deep_copy();
  state_->bin_identifiers.write_into(copy);
  const std::optional<document::Node> element =
      catalogue::choose_sequence(copy, state_->sequence_wanted);
  if (!element) {
    return std::nullopt;
  }
  OperationHost silent;
  catalogue::SequenceCatalogue catalogued = catalogue::parse_sequence(*element, silent);
  std::vector<catalogue::ClipRecord> sounds = state_->sounds;
  return run_sequence_sync(*this, copy, std::move(catalogued.record), sounds, settings, host);
}

std::optional<SequenceSyncResult> Session::sync_sequence(const SyncSettings& settings,
                                                         OperationHost& host) && {
  if (!state_->sequence) {
    return std::nullopt;
  }
  catalogue::SequenceRecord record = std::move(*state_->sequence);
  state_->sequence.reset();
  // Its output carries the identifiers given to the bins.
  state_->bin_identifiers.write_into(state_->xml);
  return run_sequence_sync(*this, state_->xml, std::move(record), state_->sounds, settings, host);
}

}  // namespace pairloom::session
