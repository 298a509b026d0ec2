#include "cli/output_writing.h"

#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string_view>

#include "engine/session/program_support.h"

namespace tandrel {
namespace {

// The temporary files of this run's outputs, where the stop signals' handler
// finds them.
pairloom::session::TemporaryFileTable temporary_outputs;

extern "C" void remove_outputs_and_exit(int signal_number) {
  temporary_outputs.unlink_all();
  ::_exit(128 + signal_number);
}

// Ctrl-C, a kill or a closed terminal: the temporary files go, the old outputs
// stay, and the status says which signal stopped the run (130, 143, 129).
void remove_outputs_on_stop_signals() {
  struct sigaction action {};
  action.sa_handler = remove_outputs_and_exit;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    ::sigaction(signal_number, &action, nullptr);
  }
}

// Stages the synced project, the clip log and the report, and commits them
// together.
std::optional<pairloom::Error> commit_outputs(const SyncOutputs& outputs,
                                              const pairloom::session::SyncedProject& synced,
                                              const std::optional<std::string>& ale,
                                              const std::string& report_text) {
  pairloom::session::OutputTransaction transaction(&temporary_outputs);
  // The project is serialised straight into its temporary file.
  const auto project = [&synced](const pairloom::session::TextSink& sink) {
    return synced.write_to(sink);
  };
  std::optional<pairloom::Error> error =
      to_standard_output(outputs.project)
          ? transaction.stage_descriptor(STDOUT_FILENO, "standard output", project)
          : transaction.stage(outputs.project, project);
  if (!error && !outputs.ale.empty()) {
    error = transaction.stage(outputs.ale, ale ? std::string_view(*ale) : std::string_view());
  }
  if (!error && !outputs.report.empty()) {
    error = transaction.stage(outputs.report, report_text);
  }
  if (!error) {
    error = transaction.commit();
  }
  return error;
}

}  // namespace

std::optional<ExitStatus> prepare_outputs(const std::string& input, const SyncOutputs& outputs) {
  check_output_paths(input, outputs);
  remove_outputs_on_stop_signals();
  for (const std::string* path : {&outputs.project, &outputs.ale, &outputs.report}) {
    if (path->empty() || (path == &outputs.project && to_standard_output(*path))) {
      continue;
    }
    if (auto error =
            pairloom::session::OutputTransaction::check_writable(*path, &temporary_outputs)) {
      CommandContext::error(error->message);
      return ExitStatus::file_error;
    }
  }
  return std::nullopt;
}

ExitStatus write_outputs(const SyncOutputs& outputs,
                         const pairloom::session::SyncedProject& project,
                         const std::optional<std::string>& clip_log, const std::string& report_text,
                         const CommandContext& context) {
  std::cout << std::flush;
  if (const auto error = commit_outputs(outputs, project, clip_log, report_text)) {
    CommandContext::error(error->message);
    return ExitStatus::file_error;
  }
  if (!context.quiet && !to_standard_output(outputs.project)) {
    std::cout << report_text << std::flush;
  }
  return ExitStatus::done;
}

}  // namespace tandrel
