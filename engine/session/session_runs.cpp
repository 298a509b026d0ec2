// The session's runs: bin syncing and sequence syncing, each on its own copy
// of what it changes, or on the session's own when the run consumes it.

#include <utility>

#include "engine/bins/bin_sync_run.h"
#include "engine/catalogue/bin_parsing.h"
#include "engine/catalogue/sequence_parsing.h"
#include "engine/proof/project_proof.h"
#include "engine/proof/proof_settings.h"
#include "engine/sequences/sequence_sync_run.h"
#include "engine/session/run_options.h"
#include "engine/session/session.h"
#include "engine/session/session_state.h"
#include "engine/session/settings_section.h"

namespace pairloom::session {
namespace {

// The clips without the chosen timecode, first in a report.
std::vector<std::string> no_timecode_lines(const SessionState& s) {
  std::vector<std::string> lines = s.no_file_tc_report;
  lines.insert(lines.end(), s.no_video_tc_report.begin(), s.no_video_tc_report.end());
  lines.insert(lines.end(), s.no_audio_tc_report.begin(), s.no_audio_tc_report.end());
  return lines;
}

// The settings as the output's comment keeps them.
std::string settings_text(const SyncSettings& settings) {
  return " Video " + std::string(catalogue::preference_text(settings.timecodes.picture)) +
         ", Audio " + std::string(catalogue::preference_text(settings.timecodes.sound)) +
         ", Trim " + trim_preference_text(settings.trim) + ", Keep camera audio? " +
         (settings.camera_audio == CameraAudio::drop ? "no" : "yes") + ", Multiclip " +
         std::to_string(settings.multiclip_angles) + " angles ";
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
                              settings.offset_frames};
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

BinSyncResult run_bin_sync(const Session& session, document::Document working_copy,
                           const SyncSettings& asked, OperationHost& host) {
  const SessionState& s = session.state();
  const SyncSettings settings = run_settings(s, asked);
  // The run gives the pictures their merged clips and may merge mono sounds:
  // it works on copies, so the session stays as it was.
  std::vector<catalogue::ClipRecord> pictures = s.pictures;
  std::vector<catalogue::ClipRecord> sounds = s.sounds;
  std::optional<bins::AudioStartIndex> sound_index;
  bins::BinSyncInput input{working_copy,
                           pictures,
                           sounds,
                           s.files,
                           sound_index,
                           no_timecode_lines(s),
                           s.left_out_report,
                           settings_text(settings),
                           bin_sync_options(settings, s.choice, s.from_premiere)};
  bins::BinSyncResult run = bins::sync_bins(input, host);
  prepend_warning(session, run.report);
  // Beside the settings comment, what the run matched on, for a later check;
  // then the check of what the run wrote, on the finished tree.
  const proof::ProofSettings proof_settings = proof_settings_of(s, settings);
  proof::append_run_settings(working_copy, proof::RunKind::bins, proof_settings,
                             bins::settings_comment(input.settings_text));
  proof::Findings findings = proof::check_project(
      working_copy, bin_run_targets(pictures, working_copy, settings.make_multiclips),
      proof_settings, &s.xml);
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
                       std::move(findings)};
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
  const proof::ProofSettings proof_settings = proof_settings_of(s, settings);
  // The output records the run's matching settings for a later check.
  proof::append_run_settings(xml, proof::RunKind::sequence, proof_settings);
  sequences::SequenceSyncInput input{
      xml,
      sequences,
      s.pictures,
      bins::SoundSearch{sounds, s.files, sound_index, s.choice, settings.offset_frames},
      settings.camera_audio_tracks,
      s.multi_track_audio_tracks,
      no_timecode_lines(s)};
  sequences::SequenceSyncResult run = sequences::sync_sequences(input, host);
  prepend_warning(session, run.report);
  run.report.text += settings_section(settings, RunKind::sequence);
  // The check of the tracks the run added in front of the sequence's own.
  proof::ProofTargets targets;
  const std::optional<document::Node> synced = sequences.front().sequence;
  if (const std::size_t after = audio_tracks_of(synced); synced && after > tracks_before) {
    targets.sequences.push_back({*synced, after - tracks_before});
  }
  proof::Findings findings = proof::check_project(xml, targets, proof_settings);
  return SequenceSyncResult{settings, SyncedProject(std::move(run.new_xml)), std::move(run.report),
                            std::move(findings)};
}

}  // namespace

BinSyncResult Session::sync_bins(const SyncSettings& settings, OperationHost& host) const& {
  const document::Document& source = state_->pristine ? *state_->pristine : state_->xml;
  return run_bin_sync(*this, source.deep_copy(), settings, host);
}

BinSyncResult Session::sync_bins(const SyncSettings& settings, OperationHost& host) && {
  std::optional<document::Document> source = std::move(state_->pristine);
  state_->pristine.reset();
  return run_bin_sync(*this, source ? std::move(*source) : state_->xml.deep_copy(), settings, host);
}

std::optional<SequenceSyncResult> Session::sync_sequence(const SyncSettings& settings,
                                                         OperationHost& host) const& {
  if (!state_->sequence) {
    return std::nullopt;
  }
  // The run writes the synced sequence into its document: a copy, with the
  // sequence catalogued again there.
  document::Document copy = state_->xml.deep_copy();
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
  return run_sequence_sync(*this, state_->xml, std::move(record), state_->sounds, settings, host);
}

}  // namespace pairloom::session
