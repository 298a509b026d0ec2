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
// One text as a file or, for "-", on standard output.
std::optional<pairloom::Error> stage_text(pairloom::session::OutputTransaction& transaction,
                                          const std::string& path, std::string_view text) {
  if (to_standard_output(path)) {
    const std::string_view pieces[] = {text};
    return transaction.stage_descriptor(STDOUT_FILENO, "standard output", pieces);
  }
  return transaction.stage(path, text);
}

std::optional<pairloom::Error> commit_outputs(const SyncOutputs& outputs,
                                              const pairloom::session::SyncedProject& synced,
                                              const ReportTexts& texts) {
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
    error = transaction.stage(
        outputs.ale, texts.clip_log ? std::string_view(*texts.clip_log) : std::string_view());
  }
  if (!error && !outputs.report.empty()) {
    error = stage_text(transaction, outputs.report, texts.report);
  }
  if (!error && !outputs.json.empty()) {
    error = stage_text(transaction, outputs.json,
                       texts.json ? std::string_view(*texts.json) : std::string_view());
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
  for (const std::string* path : {&outputs.project, &outputs.ale, &outputs.report, &outputs.json}) {
    if (path->empty() || (path != &outputs.ale && to_standard_output(*path))) {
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
                         const pairloom::session::SyncedProject& project, const ReportTexts& texts,
                         const CommandContext& context) {
  std::cout << std::flush;
  if (const auto error = commit_outputs(outputs, project, texts)) {
    CommandContext::error(error->message);
    return ExitStatus::file_error;
  }
  if (!context.quiet && !any_to_standard_output(outputs)) {
    std::cout << texts.report << std::flush;
  }
  return ExitStatus::done;
}

}  // namespace tandrel
