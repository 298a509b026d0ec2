// tandrel sequence: gives the cut sequence of an interchange file the
// separately recorded sound of its bins in place of the camera audio, and
// writes the project with the synced sequence, with the report on standard
// output and, when asked, in a file. The input file is never changed.
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/catalogue_outcome.h"
#include "cli/command.h"
#include "cli/output_writing.h"
#include "cli/run_progress.h"
#include "cli/sync_options.h"
#include "engine/session/session.h"

namespace tandrel {
namespace {

struct SequenceOptions {
  SyncOptions sync;
  std::int64_t camera_tracks = 2;
};

ExitStatus run_sequence(const SequenceOptions& options, const CommandContext& context) {
  const std::string& input = options.sync.input;
  if (const auto stop = prepare_outputs(input, options.sync.outputs)) {
    return *stop;
  }

  RunProgress progress(context);
  pairloom::session::OpenOutcome opened =
      pairloom::session::open(input, opening_settings(options.sync), progress);
  progress.finish();
  if (const auto stop = stop_after_loading(opened, input)) {
    return *stop;
  }
  ProcessHold& hold = process_hold();
  hold.session = std::move(opened.session);
  if (const std::optional<std::string> warning = hold.session->ends_early_warning()) {
    std::cerr << *warning << std::flush;
  }
  if (!hold.session->has_sequence()) {
    CommandContext::error(input + " holds no sequence with audio clip items");
    std::cerr << "tandrel sequence syncs the audio of a cut sequence; to sync the clips of the "
                 "bins, run tandrel bins.\n";
    return ExitStatus::refused;
  }
  if (const auto stop = stop_when_refused(opened)) {
    return *stop;
  }

  pairloom::session::SyncSettings settings = sync_settings(options.sync);
  settings.camera_audio_tracks = options.camera_tracks;
  // One run: it writes the synced sequence into the session's own document.
  hold.sequence = std::move(*hold.session).sync_sequence(settings, progress);
  progress.finish();
  if (!hold.sequence) {
    CommandContext::error("the run left no result for " + input);
    return ExitStatus::internal_error;
  }
  const pairloom::SyncReport& report = hold.sequence->report;
  const ReportTexts texts{std::nullopt, report.message + report.text, std::nullopt};
  return status_after_writing(
      options.sync, write_outputs(options.sync.outputs, hold.sequence->project, texts, context),
      report.fails);
}

}  // namespace

void add_sequence_command(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<SequenceOptions>();
  CLI::App* command = context.add_command(
      app, "sequence",
      "Replace the camera audio of the cut sequence with the synced sound and write a new "
      "project to import");
  command->footer(
      "Every clip item on the sequence's camera audio tracks is matched, by the timecode of its "
      "camera file, with the one sound clip of the bins recorded over the same stretch. The "
      "sequence comes back named \"... Synced\" with new audio tracks, one per sound channel, "
      "carrying the sound clips in the places of the camera audio, which is disabled. The "
      "report, on standard output, lists what was synced and what could not be, and why.\n"
      "Exit status: 0 synced (also when some clip items found no sound), 1 a file could not be "
      "read or written, 2 wrong usage, 3 the file cannot be synced (no sequence with audio clip "
      "items, or no clip carries the chosen timecode), 4 the sequence holds multiclips that are "
      "not collapsed, 6 (with --strict) some clip items were not synced; 130 and 143 when stopped "
      "by SIGINT (Ctrl-C) or SIGTERM, 129 by SIGHUP.");

  add_input_and_output_options(*command, options->sync,
                               "the cut sequence and the camera and sound clips in its bins",
                               "the project with the synced sequence");
  add_report_option(*command, options->sync);
  command
      ->add_option("--camera-tracks", options->camera_tracks,
                   "How many of the sequence's first audio tracks carry the camera's audio "
                   "(at least 1; more than the sequence has counts as all of them)")
      ->type_name("N")
      ->capture_default_str()
      ->check(whole_number_at_least(1, "camera tracks"))
      ->group(kMatchingGroup);
  add_timecode_options(*command, options->sync, "camera files");

  context.on_run(command, [options, &context] { return run_sequence(*options, context); });
}

}  // namespace tandrel
