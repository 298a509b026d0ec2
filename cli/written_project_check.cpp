#include "cli/written_project_check.h"

#include <iostream>
#include <string>

#include "cli/command.h"

namespace tandrel {
namespace {

// Beyond this many lines, standard error gives the count of the rest.
constexpr std::size_t kFindingsShown = 20;

std::size_t audio_tracks_of(const pairloom::document::Node& sequence) {
  return sequence.all_matches("media/audio/track").size();
}

}  // namespace

pairloom::proof::ProofTargets bin_run_targets(const pairloom::SyncEngine& engine) {
  pairloom::proof::ProofTargets targets;
  for (const pairloom::catalogue::ClipRecord& record : engine.bin_video_clips) {
    if (record.merged_clip) {
      targets.merged_clips.push_back(*record.merged_clip);
    }
  }
  if (engine.make_multiclips && engine.xml_clone) {
    targets.multiclips = pairloom::proof::multiclips_of_last_bin(*engine.xml_clone);
  }
  return targets;
}

std::vector<std::size_t> audio_track_counts(const pairloom::SyncEngine& engine) {
  std::vector<std::size_t> counts;
  for (const pairloom::catalogue::SequenceRecord& record : engine.sequences) {
    counts.push_back(record.sequence ? audio_tracks_of(*record.sequence) : 0);
  }
  return counts;
}

pairloom::proof::ProofTargets sequence_run_targets(const pairloom::SyncEngine& engine,
                                                   const std::vector<std::size_t>& counts_before) {
  pairloom::proof::ProofTargets targets;
  for (std::size_t i = 0; i < engine.sequences.size() && i < counts_before.size(); ++i) {
    const std::optional<pairloom::document::Node>& sequence = engine.sequences[i].sequence;
    if (!sequence) {
      continue;
    }
    const std::size_t after = audio_tracks_of(*sequence);
    if (after > counts_before[i]) {
      targets.sequences.push_back({*sequence, after - counts_before[i]});
    }
  }
  return targets;
}

std::optional<ExitStatus> stop_when_unproven(const pairloom::document::Document& project,
                                             const pairloom::proof::ProofTargets& targets,
                                             const pairloom::proof::ProofSettings& settings,
                                             const pairloom::document::Document* input) {
  const pairloom::proof::Findings findings =
      pairloom::proof::check_project(project, targets, settings, input);
  if (findings.empty()) {
    return std::nullopt;
  }
  CommandContext::error(
      "internal error: the synced project failed its check, so nothing was "
      "written (" +
      std::to_string(findings.size()) + " findings):");
  for (std::size_t i = 0; i < findings.size() && i < kFindingsShown; ++i) {
    std::cerr << "  " << pairloom::proof::finding_line(findings[i]) << '\n';
  }
  if (findings.size() > kFindingsShown) {
    std::cerr << "  and " << findings.size() - kFindingsShown << " more\n";
  }
  std::cerr << std::flush;
  return ExitStatus::internal_error;
}

}  // namespace tandrel
