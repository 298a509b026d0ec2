// tandrel sequence: gives the cut sequence of an interchange file the
// separately recorded sound of its bins in place of the camera audio, and
// writes the project with the synced sequence, with the report on standard
// output and, when asked, in a file. The input file is never changed.
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/catalogue_outcome.h"
#include "cli/command.h"
#include "cli/output_writing.h"
#include "cli/run_progress.h"
#include "cli/sync_options.h"
#include "engine/catalogue/bin_parsing.h"
#include "engine/sync_engine.h"

namespace tandrel {
namespace {

struct SequenceOptions {
  SyncOptions sync;
  std::int64_t camera_tracks = 2;
  std::string sequence;  // by id or name; empty: the first with audio clip items
};

std::string listed(const std::vector<pairloom::catalogue::SequenceName>& sequences) {
  std::string text;
  for (const auto& sequence : sequences) {
    text += "  \"" + sequence.name + "\" (id \"" + sequence.id + "\")\n";
  }
  return text;
}

// Whether --sequence names exactly one sequence of the loaded file; says why
// not on standard error.
bool sequence_found(const pairloom::SyncEngine& engine, const std::string& wanted) {
  if (wanted.empty() || !engine.xml) {
    return true;
  }
  const auto named = pairloom::catalogue::sequences_named(*engine.xml, wanted);
  if (named.size() == 1) {
    return true;
  }
  if (named.empty()) {
    CommandContext::error("no sequence is named \"" + wanted + "\"");
    const auto all = pairloom::catalogue::named_sequences(*engine.xml);
    std::cerr << (all.empty() ? "The file has no sequence.\n"
                              : "The file's sequences:\n" + listed(all));
  } else {
    CommandContext::error(std::to_string(named.size()) + " sequences are named \"" + wanted +
                          "\"; name one by its id");
    std::cerr << listed(named);
  }
  return false;
}

ExitStatus run_sequence(const SequenceOptions& options, const CommandContext& context) {
  const std::string& input = options.sync.input;
  if (const auto stop = prepare_outputs(input, options.sync.outputs)) {
    return *stop;
  }

  pairloom::SyncEngine& engine = process_engine();
  apply_sync_options(engine, options.sync);
  engine.camera_audio_tracks = options.camera_tracks;
  engine.sequence_wanted = options.sequence;
  RunProgress progress(engine, context);

  engine.parse_bins_xml(input);
  progress.finish();
  if (!sequence_found(engine, options.sequence)) {
    return ExitStatus::wrong_usage;
  }
  if (const auto stop = stop_after_loading(engine, input)) {
    return *stop;
  }
  if (engine.sequences.empty()) {
    CommandContext::error(input + " holds no sequence with audio clip items");
    std::cerr << "tandrel sequence syncs the audio of a cut sequence; to sync the clips of the "
                 "bins, run tandrel bins.\n";
    return ExitStatus::refused;
  }
  if (const auto stop = stop_when_refused(engine)) {
    return *stop;
  }

  engine.tandrel_sequences();
  progress.finish();
  if (!engine.report || !engine.new_xml) {
    CommandContext::error("the run left no result for " + input);
    return ExitStatus::internal_error;
  }
  const std::string report_text = engine.report->message + engine.report->text;
  return write_outputs(options.sync.outputs, engine, report_text, context);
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
      "not collapsed; 130 and 143 when stopped by SIGINT (Ctrl-C) or SIGTERM, 129 by SIGHUP.");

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
  command
      ->add_option("--sequence", options->sequence,
                   "The sequence to sync, by its id or its name (without it, the first "
                   "sequence with audio clip items); a name several sequences share is "
                   "wrong usage, and the message lists them with their ids")
      ->type_name("NAME|ID")
      ->group(kMatchingGroup);
  add_timecode_options(*command, options->sync, "camera files");

  context.on_run(command, [options, &context] { return run_sequence(*options, context); });
}

}  // namespace tandrel
