#pragma once
// The check every synced project passes before it is kept: the run's merged
// clips, multiclips and synced sequences, checked on the finished tree.

#include <cstddef>
#include <optional>
#include <vector>

#include "cli/exit_status.h"
#include "engine/document/document.h"
#include "engine/proof/project_proof.h"
#include "engine/sync_engine.h"

namespace tandrel {

// What a bin sync run of `engine` created: its merged clips and, when it made
// multiclips, the clips of the "Multiclips" bin it added.
[[nodiscard]] pairloom::proof::ProofTargets bin_run_targets(const pairloom::SyncEngine& engine);

// The number of audio tracks of each catalogued sequence, taken before a
// sequence sync run.
[[nodiscard]] std::vector<std::size_t> audio_track_counts(const pairloom::SyncEngine& engine);

// What a sequence sync run created: in each sequence it wrote, the tracks it
// added in front of `counts_before`.
[[nodiscard]] pairloom::proof::ProofTargets sequence_run_targets(
    const pairloom::SyncEngine& engine, const std::vector<std::size_t>& counts_before);

// Checks the targets of the finished `project`. When something does not hold,
// standard error says so, one line per finding (the element, the expected and
// the found value), and the result is the internal error status: the caller
// keeps nothing. `input`, when given, is the document the run started from
// (unchanged): what it lacks too is not the run's fault.
[[nodiscard]] std::optional<ExitStatus> stop_when_unproven(
    const pairloom::document::Document& project, const pairloom::proof::ProofTargets& targets,
    const pairloom::proof::ProofSettings& settings,
    const pairloom::document::Document* input = nullptr);

}  // namespace tandrel
