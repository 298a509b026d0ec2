#pragma once
// How a sync writes its outputs: the synced project, the clip log and the
// report are staged in temporary files and committed together, so that either
// every output is new or every old file is as it was. SIGINT, SIGTERM and
// SIGHUP during the run remove the temporary files and end the process with
// 128 + the signal's number (130, 143, 129).

#include <optional>
#include <string>

#include "cli/command.h"
#include "cli/exit_status.h"
#include "cli/output_files.h"
#include "engine/session/sync_results.h"

namespace tandrel {

// Before the work, which can take minutes on a large project: refuses outputs
// over the input or each other (CommandFailure, wrong usage), sets the stop
// signals' handler, and finds out that every output file can be written (its
// folder exists and takes new files). file_error, said on standard error, when
// one cannot.
[[nodiscard]] std::optional<ExitStatus> prepare_outputs(const std::string& input,
                                                        const SyncOutputs& outputs);

// What a run writes beside its project.
struct ReportTexts {
  std::optional<std::string> clip_log;  // tandrel bins
  std::string report;
  std::optional<std::string> json;  // the report for programs, when asked for
};

// Writes the project, the clip log and the report for programs (when asked
// for) and the report as one transaction, then says the report on standard
// output unless the context is quiet or an output went there (the report then
// goes only to --report). file_error, said on standard error, when a file
// could not be written.
[[nodiscard]] ExitStatus write_outputs(const SyncOutputs& outputs,
                                       const pairloom::session::SyncedProject& project,
                                       const ReportTexts& texts, const CommandContext& context);

}  // namespace tandrel
