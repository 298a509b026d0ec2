// tandrel sequence: gives the cut sequence of an interchange file the
// separately recorded sound of its bins in place of the camera audio, and
// writes the project with the synced sequence, with the report on standard
// output and, when asked, in a file. The input file is never changed.
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/catalogue_outcome.h"
#include "cli/command.h"
#include "cli/output_files.h"
#include "cli/progress_bar.h"
#include "cli/timecode_words.h"
#include "engine/document/output_transaction.h"
#include "engine/document/save.h"
#include "engine/sync_engine.h"

namespace tandrel {
namespace {

struct SequenceOptions {
  std::string input;
  std::string output;
  std::string report;
  std::int64_t camera_tracks = 2;
  std::string video_tc = "source";
  std::string audio_tc = "source";
  std::int64_t offset = 0;
};

void apply_preferences(pairloom::SyncEngine& engine, const SequenceOptions& options) {
  engine.gui_enabled = false;
  engine.cocoa_dialog.clear();  // tandrel starts no notification program
  engine.input_bin_file_name = options.input;
  engine.video_timecode_preference = timecode_preference_of_word(options.video_tc);
  engine.audio_timecode_preference = timecode_preference_of_word(options.audio_tc);
  engine.offset_adjustment = options.offset;
  engine.camera_audio_tracks = options.camera_tracks;
}

ExitStatus run_sequence(const SequenceOptions& options, const CommandContext& context) {
  check_output_paths(options.input, {{"the output", options.output}, {"--report", options.report}});

  pairloom::SyncEngine& engine = process_engine();
  apply_preferences(engine, options);
  std::unique_ptr<ProgressBar> bar;
  if (!context.quiet && !context.verbose && ProgressBar::wanted_on_stderr()) {
    bar = std::make_unique<ProgressBar>(stderr);
    engine.progress_observer = bar.get();
  }
  // The engine outlives this function and the bar does not.
  struct ForgetObserver {
    pairloom::SyncEngine& engine;
    ~ForgetObserver() { engine.progress_observer = nullptr; }
  } forget_observer{engine};

  engine.parse_bins_xml(options.input);
  if (bar) {
    bar->finish();
  }
  if (const auto stop = stop_after_loading(engine, options.input)) {
    return *stop;
  }
  if (engine.sequences.empty()) {
    CommandContext::error(options.input + " holds no sequence with audio clip items");
    std::cerr << "tandrel sequence syncs the audio of a cut sequence; to sync the clips of the "
                 "bins, run tandrel bins.\n";
    return ExitStatus::refused;
  }
  if (const auto stop = stop_when_refused(engine)) {
    return *stop;
  }

  engine.tandrel_sequences();
  if (bar) {
    bar->finish();
  }
  if (!engine.report || !engine.new_xml) {
    CommandContext::error("the run left no result for " + options.input);
    return ExitStatus::internal_error;
  }
  const std::string report_text = engine.report->message + engine.report->text;

  // The project and the report are written together: either both are new or
  // both old files are as they were.
  pairloom::document::OutputTransaction transaction;
  const std::vector<std::string_view> project =
      pairloom::document::pieces_for_saving(*engine.new_xml);
  std::optional<pairloom::Error> failure = transaction.stage(options.output, project);
  if (!failure && !options.report.empty()) {
    failure = transaction.stage(options.report, report_text);
  }
  if (!failure) {
    failure = transaction.commit();
  }
  if (failure) {
    CommandContext::error(failure->message);
    return ExitStatus::file_error;
  }
  if (!context.quiet) {
    std::cout << report_text << std::flush;
  }
  return ExitStatus::done;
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
      "not collapsed.");

  const std::string files = "Files";
  command
      ->add_option("INPUT", options->input,
                   "The project exported from the editing program (Final Cut Pro 7 XML, "
                   "xmeml), with the cut sequence and the camera and sound clips in its bins")
      ->required()
      ->type_name("FILE")
      ->group(files);
  command
      ->add_option("-o,--output", options->output,
                   "Where to write the project with the synced sequence, ready to import back "
                   "into the editing program (never the input file)")
      ->required()
      ->type_name("FILE")
      ->group(files);
  command->add_option("--report", options->report, "Also write the report to this file")
      ->type_name("FILE")
      ->group(files);

  const std::string matching = "Matching";
  command
      ->add_option("--camera-tracks", options->camera_tracks,
                   "How many of the sequence's first audio tracks carry the camera's audio "
                   "(at least 1; more than the sequence has counts as all of them)")
      ->type_name("N")
      ->capture_default_str()
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            std::int64_t tracks = 0;
            if (!CLI::detail::lexical_cast(text, tracks) || tracks < 1) {
              return "the number of camera tracks must be a whole number, at least 1: " + text;
            }
            return "";
          },
          "(at least 1)"))
      ->group(matching);
  command
      ->add_option("--video-tc", options->video_tc,
                   "Which timecode of the camera files to sync on: source (the camera's own "
                   "timecode), aux1 or aux2 (auxiliary timecode 1 or 2)")
      ->check(CLI::IsMember(picture_timecode_words()))
      ->capture_default_str()
      ->group(matching);
  command
      ->add_option("--audio-tc", options->audio_tc,
                   "Which timecode of the sound clips to sync on: source, aux1, aux2, or sound "
                   "(the sound timecode field)")
      ->check(CLI::IsMember(sound_timecode_words()))
      ->capture_default_str()
      ->group(matching);
  command
      ->add_option("--offset", options->offset,
                   "Slip every sound clip by this many frames before syncing (negative: "
                   "earlier), when the sound recorder's timecode drifted or was jammed off")
      ->type_name("FRAMES")
      ->capture_default_str()
      ->group(matching);

  context.on_run(command, [options, &context] { return run_sequence(*options, context); });
}

}  // namespace tandrel
