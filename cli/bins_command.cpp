// tandrel bins: syncs the picture clips of an interchange file's bins with
// their separately recorded sound and writes the synced project, with the
// report on standard output and, when asked, the clip log and the report in
// files. The input file is never changed.
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/catalogue_outcome.h"
#include "cli/command.h"
#include "cli/output_files.h"
#include "cli/progress_bar.h"
#include "cli/timecode_words.h"
#include "engine/document/libxml_messages.h"
#include "engine/document/load.h"
#include "engine/document/output_transaction.h"
#include "engine/document/save.h"
#include "engine/sync_engine.h"
#include "engine/trace/trace.h"

namespace tandrel {
namespace {


struct BinsOptions {
  std::string input;
  std::string output;
  std::string ale;
  std::string report;
  std::string video_tc = "source";
  std::string audio_tc = "source";
  std::string trim = "common";
  std::string camera_audio = "keep";
  std::optional<std::int64_t> multiclips;
  std::int64_t offset = 0;
  std::string new_bins = "synced";
  std::string name = "picture";
  bool no_synced_suffix = false;
  std::string lognotes = "picture";
};

pairloom::TrimPreference trim_of(const std::string& text) {
  if (text == "none") {
    return pairloom::TrimPreference::no_trim;
  }
  if (text == "full") {
    return pairloom::TrimPreference::full_duration;
  }
  return pairloom::TrimPreference::common_duration;
}

// `-o -`: the synced project goes to standard output.
bool to_standard_output(const std::string& output) {
  return output == "-";
}

// Refuses outputs that would overwrite the input or each other.
void check_paths(const BinsOptions& options) {
  const std::vector<std::pair<std::string, std::string>> outputs = {
      {"the output", to_standard_output(options.output) ? std::string() : options.output},
      {"--ale", options.ale},
      {"--report", options.report}};
  check_output_paths(options.input, outputs);
}

void apply_preferences(pairloom::SyncEngine& engine, const BinsOptions& options) {
  engine.gui_enabled = false;
  engine.cocoa_dialog.clear();  // tandrel starts no notification program
  engine.input_bin_file_name = options.input;
  engine.video_timecode_preference = timecode_preference_of_word(options.video_tc);
  engine.audio_timecode_preference = timecode_preference_of_word(options.audio_tc);
  engine.trim_preference = trim_of(options.trim);
  engine.camera_audio_choice = options.camera_audio == "drop" ? "no" : "yes";
  engine.make_multiclips = options.multiclips.has_value();
  engine.number_of_multiclip_angles = options.multiclips.value_or(2);
  engine.offset_adjustment = options.offset;
  engine.add_to_new_bins_pref = options.new_bins;
  engine.use_video_clip_name = options.name == "picture";
  engine.add_synced_to_clip_name = !options.no_synced_suffix;
  engine.lognotes_choice = options.lognotes == "sound" ? "audio" : "video";
}

// The temporary files of this run's outputs, where the stop signals' handler
// finds them.
pairloom::document::TemporaryFileTable temporary_outputs;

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

// Every output file can be written: its folder exists and takes new files.
// Found out before the work, which can take minutes on a large project.
std::optional<pairloom::Error> check_outputs(const BinsOptions& options) {
  for (const std::string* path : {&options.output, &options.ale, &options.report}) {
    if (path->empty() || (path == &options.output && to_standard_output(*path))) {
      continue;
    }
    if (auto error =
            pairloom::document::OutputTransaction::check_writable(*path, &temporary_outputs)) {
      return error;
    }
  }
  return std::nullopt;
}

// The line where the input ends before its root element closes, if it does.
// Only an xmeml file is said to end early: any other is refused for what it is.
//
// Stages the synced project, the clip log and the report, and commits them
// together: either every output is new or every old file is as it was.
std::optional<pairloom::Error> write_outputs(const BinsOptions& options,
                                             const pairloom::SyncEngine& engine,
                                             const std::string& report_text) {
  pairloom::document::OutputTransaction transaction(&temporary_outputs);
  // The project is serialised straight into its temporary file.
  const auto project = [&engine](const pairloom::document::TextSink& sink) {
    return engine.write_new_xml(sink);
  };
  std::optional<pairloom::Error> error =
      to_standard_output(options.output)
          ? transaction.stage_descriptor(STDOUT_FILENO, "standard output", project)
          : transaction.stage(options.output, project);
  if (!error && !options.ale.empty()) {
    error = transaction.stage(options.ale, engine.report->ale.value_or(""));
  }
  if (!error && !options.report.empty()) {
    error = transaction.stage(options.report, report_text);
  }
  if (!error) {
    error = transaction.commit();
  }
  return error;
}

ExitStatus sync_bins(const BinsOptions& options, const CommandContext& context) {
  check_paths(options);
  remove_outputs_on_stop_signals();
  if (const auto error = check_outputs(options)) {
    CommandContext::error(error->message);
    return ExitStatus::file_error;
  }
  const pairloom::document::LibxmlMessages libxml_messages;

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
  std::string ends_early_line;
  // Said of an interchange file only: other files are refused anyway.
  const bool interchange_file =
      engine.xml && engine.xml->root() && engine.xml->root()->is_element_named("xmeml");
  if (const std::optional<int> line = engine.ends_early_line; line && interchange_file) {
    ends_early_line = options.input + " ends early (line " + std::to_string(*line) +
                      "); clips after that point are missing\n";
    std::cerr << ends_early_line << std::flush;
  }
  if (const auto stop = stop_when_refused(engine)) {
    return *stop;
  }

  // The project is written from the working copy (write_outputs), never held
  // whole as text.
  engine.make_new_xml = false;
  engine.tandrel_bins();
  if (bar) {
    bar->finish();
  }
  if (libxml_messages.ran_out_of_memory()) {
    throw std::bad_alloc();
  }
  if (!engine.report || (!engine.new_xml && !engine.xml_clone)) {
    CommandContext::error("the run left no result for " + options.input);
    return ExitStatus::internal_error;
  }
  const std::string report_text = ends_early_line + engine.report->message + engine.report->text;

  std::cout << std::flush;
  if (const auto error = write_outputs(options, engine, report_text)) {
    CommandContext::error(error->message);
    return ExitStatus::file_error;
  }
  // With the project on standard output, the report goes only to --report.
  if (!context.quiet && !to_standard_output(options.output)) {
    std::cout << report_text << std::flush;
  }
  return ExitStatus::done;
}

ExitStatus run_bins(const BinsOptions& options, const CommandContext& context) {
  // Made before the run, so that saying it needs no memory.
  const std::string out_of_memory = "tandrel: not enough memory to sync " + options.input + "\n";
  try {
    return sync_bins(options, context);
  } catch (const std::bad_alloc&) {
    (void)!::write(STDERR_FILENO, out_of_memory.data(), out_of_memory.size());
    return ExitStatus::out_of_memory;
  }
}

}  // namespace

void add_bins_command(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<BinsOptions>();
  CLI::App* command = context.add_command(
      app, "bins",
      "Sync the picture clips in the bins with their sound and write a new project to import");
  command->footer(
      "Each picture clip is matched with the one sound clip recorded over the same stretch of "
      "timecode and becomes a synced clip (picture plus sound, lined up to the frame) in a bin "
      "marked \" Synced\". The report, on standard output, lists what was synced and what could "
      "not be, and why.\n"
      "Exit status: 0 synced (also when some clips found no sound), 1 a file could not be read "
      "or written, 2 wrong usage, 3 the file cannot be synced (e.g. no clip carries the chosen "
      "timecode), 4 the sequence holds multiclips that are not collapsed, 5 not enough memory "
      "to sync the input; 130 and 143 when stopped by SIGINT (Ctrl-C) or SIGTERM, 129 by "
      "SIGHUP.\n"
      "The output, the clip log and the report are written together: to temporary files beside "
      "them, renamed over the old files only when all were written, so a run that fails or is "
      "stopped leaves every old file whole. An output that is not a regular file (a FIFO, a "
      "device) is written in place instead, after the others.");

  const std::string files = "Files";
  command
      ->add_option("INPUT", options->input,
                   "The project exported from the editing program (Final Cut Pro 7 XML, "
                   "xmeml), with the camera clips and the sound clips in its bins")
      ->required()
      ->type_name("FILE")
      ->group(files);
  command
      ->add_option("-o,--output", options->output,
                   "Where to write the synced project, ready to import back into the editing "
                   "program (never the input file); - for standard output, the report then "
                   "going only to --report")
      ->required()
      ->type_name("FILE")
      ->group(files);
  command
      ->add_option("--ale", options->ale,
                   "Also write a clip log of the synced clips for Avid (Avid Log Exchange, .ale)")
      ->type_name("FILE")
      ->group(files);
  command->add_option("--report", options->report, "Also write the report to this file")
      ->type_name("FILE")
      ->group(files);

  const std::string matching = "Matching";
  command
      ->add_option("--video-tc", options->video_tc,
                   "Which timecode of the camera clips to sync on: source (the camera's own "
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

  const std::string synced = "Synced clips";
  command
      ->add_option("--trim", options->trim,
                   "How the synced clips are marked: common (in and out where picture and sound "
                   "both run), none (no in and out; the sound keeps its own marks), full (in and "
                   "out at the head and tail of the picture)")
      ->check(CLI::IsMember({"common", "none", "full"}))
      ->capture_default_str()
      ->group(synced);
  command
      ->add_option("--camera-audio", options->camera_audio,
                   "Keep the camera's scratch audio next to the synced sound, or drop it (from "
                   "every camera clip, synced or not)")
      ->check(CLI::IsMember({"keep", "drop"}))
      ->capture_default_str()
      ->group(synced);
  command
      ->add_option("--name", options->name,
                   "Name the synced clips after the picture clip or after the sound clip")
      ->check(CLI::IsMember({"picture", "sound"}))
      ->capture_default_str()
      ->group(synced);
  command
      ->add_flag("--no-synced-suffix", options->no_synced_suffix,
                 "Do not add \" Synced\" to the names of the synced clips")
      ->group(synced);
  command
      ->add_option("--lognotes", options->lognotes,
                   "Take the scene, take, log note and comments of the synced clips from the "
                   "picture clip or from the sound clip (the sound recordist's notes)")
      ->check(CLI::IsMember({"picture", "sound"}))
      ->capture_default_str()
      ->group(synced);
  command
      ->add_option("--new-bins", options->new_bins,
                   "Which bins are imported as new bins marked \" Synced\": synced (the bins "
                   "holding synced clips) or all (also the bins of clips that found no sound)")
      ->check(CLI::IsMember({"synced", "all"}))
      ->capture_default_str()
      ->group(synced);

  command
      ->add_option("--multiclips", options->multiclips,
                   "Also group the synced clips of cameras that rolled at the same time into "
                   "multiclips of up to N angles (N at least 2), in a new bin \"Multiclips\"; "
                   "off when not given")
      ->type_name("N")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            std::int64_t angles = 0;
            if (!CLI::detail::lexical_cast(text, angles) || angles < 2) {
              return "the number of angles must be a whole number, at least 2: " + text;
            }
            return "";
          },
          "(at least 2)"))
      ->group("Multiclips");

  context.on_run(command, [options, &context] { return run_bins(*options, context); });
}

}  // namespace tandrel
