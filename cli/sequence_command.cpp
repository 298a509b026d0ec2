// tandrel sequence: gives the cut sequence of an interchange file the
// separately recorded sound of its bins in place of the camera audio, and
// writes the project with the synced sequence, with the report on standard
// output and, when asked, in a file. The input file is never changed.
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/catalogue_outcome.h"
#include "cli/command.h"
#include "cli/json_report.h"
#include "cli/output_writing.h"
#include "cli/run_progress.h"
#include "cli/sync_options.h"
#include "cli/written_project_check.h"
#include "engine/session/session.h"

namespace tandrel {
namespace {

// The parser writes straight into these fields, so they have to stay at one address from the setup
// of the command until its run.
struct SequenceOptions {
  SyncOptions sync;
  // The initial value doubles as the default that the help text shows.
  std::int64_t camera_tracks = 2;
  std::string sequence;  // by id or name; empty: the first with audio clip items
};

// One indented line for each sequence, such as `  "Reel 1" (id "sequence-1")`; the id is there
// because names can repeat. An empty list gives an empty text.
std::string listed(const std::vector<pairloom::session::SequenceName>& sequences) {
  std::string text;
  for (const auto& sequence : sequences) {
    text += "  \"" + sequence.name + "\" (id \"" + sequence.id + "\")\n";
  }
  return text;
}

// Whether --sequence names exactly one sequence of the loaded file; says why
// not on standard error.
bool sequence_found(const pairloom::session::Session& session, const std::string& wanted) {
  // With no name asked for there is nothing to look up; whether the file has a usable sequence at
  // all is tested later by has_sequence.
  if (wanted.empty()) {
    return true;
  }
  const auto named = session.sequences_named(wanted);
  // Only a single match will do: none lists every sequence of the file, several list just those
  // that share the name, so that the user can pick an id.
  if (named.size() == 1) {
    return true;
  }
  if (named.empty()) {
    CommandContext::error("no sequence is named \"" + wanted + "\"");
    const auto all = session.named_sequences();
    std::cerr << (all.empty() ? "The file has no sequence.\n"
                              : "The file's sequences:\n" + listed(all));
  } else {
    CommandContext::error(std::to_string(named.size()) + " sequences are named \"" + wanted +
                          "\"; name one by its id");
    std::cerr << listed(named);
  }
  return false;
}

// Runs the command from start to finish: outputs checked, file opened, sequence settled, sync run,
// result checked, files written. Each stage returns its own exit status as soon as it fails, and
// the files are written last, so an earlier stop leaves the old outputs in place.
ExitStatus run_sequence(const SequenceOptions& options, const CommandContext& context) {
  const std::string& input = options.sync.input;
  // Comes before the file is opened, so a bad output path is reported without waiting for the
  // load, and the stop signals are already handled when the long work starts.
  if (const auto stop = prepare_outputs(input, options.sync.outputs)) {
    return *stop;
  }

  RunProgress progress(context);
  pairloom::session::OpeningSettings opening = opening_settings(options.sync);
  // The wanted sequence is handed over at opening as well, and sequence_found then judges the same
  // text on the loaded session.
  opening.sequence = options.sequence;
  pairloom::session::OpenOutcome opened = pairloom::session::open(input, opening, progress);
  // The bar's line is cleared before anything else is said, since the checks that follow may write
  // to standard error, where the bar is drawn.
  progress.finish();
  if (const auto stop = stop_after_loading(opened, input)) {
    return *stop;
  }
  ProcessHold& hold = process_hold();
  // From here on the session is reached through hold, as the one in opened has been moved from.
  // The rest of opened is still needed for stop_when_refused below. Loading failures have to be
  // dealt with before this line, because the next one dereferences the session.
  hold.session = std::move(opened.session);
  // Stands before the has_sequence test so that a mistyped --sequence ends as wrong usage with a
  // list of names, not as a file that cannot be synced.
  if (!sequence_found(*hold.session, options.sequence)) {
    return ExitStatus::wrong_usage;
  }
  if (const std::optional<std::string> warning = hold.session->ends_early_warning()) {
    std::cerr << *warning << std::flush;
  }
  // Names the other command as well, since a file without a cut sequence may still hold clips in
  // its bins.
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
  // The track count belongs to this command alone, so it is added to the settings made from the
  // shared options.
  settings.camera_audio_tracks = options.camera_tracks;
  // One run: it writes the synced sequence into the session's own document.
  hold.sequence = std::move(*hold.session).sync_sequence(settings, progress);
  progress.finish();
  // Has to precede every use of hold.sequence below, all of which dereference it.
  if (!hold.sequence) {
    CommandContext::error("the run left no result for " + input);
    return ExitStatus::internal_error;
  }
  // Tested before any text is built or any file staged, so a result that stops here writes
  // nothing.
  if (const auto stop = stop_when_unproven(hold.sequence->findings)) {
    return *stop;
  }
  const pairloom::SyncReport& report = hold.sequence->report;
  // Stays empty unless --json was given, which spares building a text that no output would take.
  std::optional<std::string> json;
  if (!options.sync.outputs.json.empty()) {
    json = sequence_json_report(input, *hold.sequence);
  }
  // The first member is the clip log, which this command does not make. The report is the message
  // followed by its details, and the same text serves --report and standard output.
  const ReportTexts texts{std::nullopt, report.message + report.text, std::move(json)};
  // write_outputs is called as an argument, so the files are written before the final status is
  // worked out from its result and report.fails.
  return status_after_writing(
      options.sync, write_outputs(options.sync.outputs, hold.sequence->project, texts, context),
      report.fails);
}

}  // namespace

void add_sequence_command(CLI::App& app, CommandContext& context) {
  // Shared ownership keeps the options alive after this function returns: the parser fills them
  // later, through references bound below, and the run reads them after that.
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
      "not collapsed, 6 (with --strict) some clip items were not synced, 70 an internal error "
      "(also when the synced project fails the check every project passes before it is "
      "written: nothing is written then); 130 and 143 when stopped by SIGINT (Ctrl-C) or "
      "SIGTERM, 129 by SIGHUP.");

  add_input_and_output_options(*command, options->sync,
                               "the cut sequence and the camera and sound clips in its bins",
                               "the project with the synced sequence");
  add_report_option(*command, options->sync);
  add_json_option(*command, options->sync);
  // capture_default_str records the value the field holds at this moment, so a changed default in
  // SequenceOptions reaches the help by itself.
  command
      ->add_option("--camera-tracks", options->camera_tracks,
                   "How many of the sequence's first audio tracks carry the camera's audio "
                   "(at least 1; more than the sequence has counts as all of them)")
      ->type_name("N")
      ->capture_default_str()
      ->check(whole_number_at_least(1, "camera tracks"))
      ->group(kMatchingGroup);
  command
      ->add_option("--sequence", options->sequence,
                   "The sequence to sync, by its id or its name (without it, the first "
                   "sequence with audio clip items); a name several sequences share is "
                   "wrong usage, and the message lists them with their ids")
      ->type_name("NAME|ID")
      ->group(kMatchingGroup);
  add_timecode_options(*command, options->sync, "camera files");

  // The lambda copies the shared pointer but only refers to the context, so the context has to
  // outlive the parser; main declares it before the app for that reason.
  context.on_run(command, [options, &context] { return run_sequence(*options, context); });
}

}  // namespace tandrel
