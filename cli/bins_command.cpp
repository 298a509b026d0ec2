// tandrel bins: syncs the picture clips of an interchange file's bins with
// their separately recorded sound and writes the synced project, with the
// report on standard output and, when asked, the clip log and the report in
// files. The input file is never changed.
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/catalogue_outcome.h"
#include "cli/command.h"
#include "cli/json_report.h"
#include "cli/output_writing.h"
#include "cli/run_progress.h"
#include "cli/spelling.h"
#include "cli/sync_options.h"
#include "cli/written_project_check.h"
#include "engine/session/picks_file.h"
#include "engine/session/program_support.h"
#include "engine/session/session.h"

namespace tandrel {
namespace {

// The options as the command line gives them. CLI11 writes straight into these fields while it
// parses, and settings_of and by_sound_of later turn them into the engine's own types. The
// word-valued choices stay as plain text until then. The initial values are the defaults, and
// those registered with capture_default_str also appear in the help.
struct BinsOptions {
  SyncOptions sync;
  std::string trim = "common";
  std::string camera_audio = "keep";
  // Empty means that no multiclips are made, so no number has to stand for "off". When set, it is
  // at least 2, because the option's check refuses less.
  std::optional<std::int64_t> multiclips;
  bool multiclips_within_bin = false;
  std::string new_bins = "synced";
  std::string name = "picture";
  bool no_synced_suffix = false;
  std::string lognotes = "picture";
  bool by_sound = false;
  bool by_sound_only = false;
  double by_sound_threshold = pairloom::session::default_sound_threshold;
  std::vector<std::string> media_roots;
  std::vector<std::string> picks;
  std::string picks_file;
};

// Asked in three places: for the engine's settings, for the check that sound sync is available,
// and for the opening of the project. All three must agree, so the two flags are read only here.
// With neither flag the answer is off.
pairloom::session::BySound by_sound_of(const BinsOptions& options) {
  using pairloom::session::BySound;
  return options.by_sound_only ? BySound::only
         : options.by_sound    ? BySound::after_timecode
                               : BySound::off;
}

// Any word other than "none" and "full" ends as the common duration. A new word added to the
// --trim choices therefore needs a branch here too, or it would silently act as "common".
pairloom::TrimPreference trim_of(const std::string& text) {
  if (text == "none") {
    return pairloom::TrimPreference::no_trim;
  }
  if (text == "full") {
    return pairloom::TrimPreference::full_duration;
  }
  return pairloom::TrimPreference::common_duration;
}

// Fills in what follows from the options alone. The picks and name_candidate_sounds are not set
// here: sync_bins adds them, since reading the picks can fail and end the run.
pairloom::session::SyncSettings settings_of(const BinsOptions& options) {
  using pairloom::session::ClipName;
  pairloom::session::SyncSettings settings = sync_settings(options.sync);
  settings.trim = trim_of(options.trim);
  settings.camera_audio =
      options.camera_audio == "drop" ? pairloom::CameraAudio::drop : pairloom::CameraAudio::keep;
  // The one optional becomes two settings: "--multiclips 4" gives true and 4 angles, while leaving
  // it out gives false and a filler of 2.
  settings.make_multiclips = options.multiclips.has_value();
  settings.multiclip_angles = options.multiclips.value_or(2);
  settings.multiclips_within_bin = options.multiclips_within_bin;
  settings.new_bins =
      options.new_bins == "all" ? pairloom::NewBins::all_clips : pairloom::NewBins::synced_clips;
  // The comparison is with the default word here, unlike the other choices: anything but "picture"
  // names the clips after the sound.
  settings.name_after = options.name == "picture" ? ClipName::picture : ClipName::sound;
  settings.add_synced_to_names = !options.no_synced_suffix;
  settings.log_notes = options.lognotes == "sound" ? pairloom::LogNotesSource::sound
                                                   : pairloom::LogNotesSource::picture;
  settings.by_sound = by_sound_of(options);
  settings.sound_threshold = options.by_sound_threshold;
  settings.media_roots = options.media_roots;
  return settings;
}

// The picks of --picks FILE, then those of --pick, so that a pick on the
// command line holds over one of the file for the same picture clip.
std::variant<std::vector<pairloom::session::ClipPick>, ExitStatus> picks_of(
    const BinsOptions& options) {
  // Duplicates are not removed. If the file has A=X and the command line A=Y, the list holds both,
  // A=X first, so the order of the two steps below is what carries the precedence.
  std::vector<pairloom::session::ClipPick> picks;
  if (!options.picks_file.empty()) {
    auto read = pairloom::session::read_picks_file(options.picks_file);
    // A malformed file counts as wrong usage and any other failure as a file error, so the exit
    // status tells a bad pick from a file that could not be read.
    if (const pairloom::Error* error = std::get_if<pairloom::Error>(&read)) {
      std::cerr << "tandrel: " << error->message << "\n";
      return error->kind == pairloom::ErrorKind::invalid_argument ? ExitStatus::wrong_usage
                                                                  : ExitStatus::file_error;
    }
    picks = std::move(std::get<std::vector<pairloom::session::ClipPick>>(read));
  }
  for (const std::string& text : options.picks) {
    // Checked when the options were read.
    auto pick = pairloom::session::parse_pick(text);
    // The option's validator ran the same parse_pick on this text and refused whatever did not
    // parse, so the other alternative, the reason as a string, has no branch here.
    if (auto* parsed = std::get_if<pairloom::session::ClipPick>(&pick)) {
      picks.push_back(std::move(*parsed));
    }
  }
  return picks;
}

// Runs the steps in order and returns at the first that asks to stop. Writing comes last, so each
// earlier return leaves write_outputs uncalled. Running out of memory is not handled here:
// std::bad_alloc passes through to run_bins.
ExitStatus sync_bins(const BinsOptions& options, const CommandContext& context) {
  const std::string& input = options.sync.input;
  if (const auto stop = prepare_outputs(input, options.sync.outputs)) {
    return *stop;
  }
  auto picks = picks_of(options);
  if (const ExitStatus* stop = std::get_if<ExitStatus>(&picks)) {
    return *stop;
  }
  pairloom::session::SyncSettings settings = settings_of(options);
  settings.picks = std::move(std::get<std::vector<pairloom::session::ClipPick>>(picks));
  // Of what the command line writes, only the JSON report names each clip's
  // candidate sounds.
  settings.name_candidate_sounds = !options.sync.outputs.json.empty();
  // Asked before the project is opened, so a build without the sound libraries refuses at once
  // instead of after a long load.
  if (by_sound_of(options) != pairloom::session::BySound::off &&
      !pairloom::session::sound_sync_available()) {
    std::cerr << "tandrel: this tandrel cannot sync by sound: it was built without FFmpeg's "
                 "libraries and FFTW\n";
    return ExitStatus::wrong_usage;
  }
  // Made before the project is opened and kept to the end of the function, so that it is in place
  // for both loading and syncing. It is asked after the sync whether libxml2 ran out of memory.
  const pairloom::session::LibxmlMessages libxml_messages;

  RunProgress progress(context);
  pairloom::session::OpeningSettings opening = opening_settings(options.sync);
  opening.by_sound = by_sound_of(options);
  pairloom::session::OpenOutcome opened = pairloom::session::open(input, opening, progress);
  progress.finish();
  // Must come before the session is moved and dereferenced below, because an opening that failed
  // need not have left a session.
  if (const auto stop = stop_after_loading(opened, input)) {
    return *stop;
  }
  // The session and the result are stored through a reference to an object that outlives this
  // function, so returning from here does not destroy the large trees they hold.
  ProcessHold& hold = process_hold();
  hold.session = std::move(opened.session);
  // Printed before the refusal check, so the user learns that the file ends early even when the
  // run then stops.
  if (const std::optional<std::string> warning = hold.session->ends_early_warning()) {
    std::cerr << *warning << std::flush;
  }
  // By now opened.session has been moved from, so this check can rely only on the other members of
  // opened.
  if (const auto stop = stop_when_refused(opened)) {
    return *stop;
  }
  // Whether a name fits several clips can be told only once the project is loaded, so this cannot
  // be part of the option's validator. All ambiguous names are listed before the run stops, so
  // they can be corrected in one go.
  if (const std::vector<std::string> ambiguous = hold.session->ambiguous_pick_names(settings.picks);
      !ambiguous.empty()) {
    for (const std::string& line : ambiguous) {
      std::cerr << "tandrel: " << line << "\n";
    }
    std::cerr << "tandrel: name such clips by their ids\n";
    return ExitStatus::wrong_usage;
  }

  // One run: it may take the session's copy of the file for the output, which
  // is written from that document (write_outputs), never held whole as text.
  hold.bins = std::move(*hold.session).sync_bins(settings, progress);
  progress.finish();
  // libxml2 is a C library and reports a failed allocation without throwing. Turning it into
  // std::bad_alloc gives it the same message and exit status as any other shortage. It comes
  // before the findings are looked at, so that a tree left incomplete by the shortage is not
  // reported as an internal error.
  if (libxml_messages.ran_out_of_memory()) {
    throw std::bad_alloc();
  }
  // The findings of the check on the synced project. Stopping here is what keeps an unproven
  // project from being written.
  if (const auto stop = stop_when_unproven(hold.bins->findings)) {
    return *stop;
  }
  const pairloom::SyncReport& report = hold.bins->report;
  // Stays empty unless a JSON file was asked for, which also saves building the text.
  std::optional<std::string> json;
  if (!options.sync.outputs.json.empty()) {
    json = bins_json_report(input, *hold.bins);
  }
  const ReportTexts texts{report.ale, report.message + report.text, std::move(json)};
  // The outputs are written before report.fails is weighed, as arguments are evaluated before the
  // call. A run in which some clips failed therefore still has its project and report written.
  return status_after_writing(
      options.sync, write_outputs(options.sync.outputs, hold.bins->project, texts, context),
      report.fails);
}

// Sync by sound's options. Multiclips are made by timecode, which clips
// placed by sound lack or contradict: the two are not combined.
void add_by_sound_options(CLI::App& command, BinsOptions& options, CLI::Option* multiclips) {
  const std::string group = "Sync by sound";
  CLI::Option* by_sound =
      command
          .add_flag("--by-sound", options.by_sound,
                    "Place the picture clips that found no sound by timecode by their camera's "
                    "own sound against the sound files (their media must be readable here)")
          ->group(group);
  CLI::Option* only =
      command
          .add_flag("--by-sound-only", options.by_sound_only,
                    "Place every picture clip by its camera's sound, timecode ignored")
          ->group(group);
  // In CLI11 an exclusion holds both ways, so these three calls cover every pair: "--by-sound
  // --multiclips 4" is refused while parsing, in either order.
  by_sound->excludes(only);
  by_sound->excludes(multiclips);
  only->excludes(multiclips);
  command
      .add_option("--by-sound-threshold", options.by_sound_threshold,
                  "Below this confidence (0 to 1) no match by sound is claimed")
      ->type_name("C")
      ->check(CLI::Range(0.0, 1.0))
      ->capture_default_str()
      ->group(group);
  command
      .add_option("--media-root", options.media_roots,
                  "Read media the project names under OLD from under NEW instead (repeatable; "
                  "the longest matching OLD wins)")
      ->type_name("OLD=NEW")
      ->check(CLI::Validator(
          [](std::string& text) {
            // A CLI11 validator accepts by returning an empty string and refuses by returning the
            // message, so "no problem" has to become an empty string.
            return pairloom::session::media_root_problem(text).value_or(std::string());
          },
          ""))
      ->group(group);
}

// Sound picked by hand.
void add_pick_options(CLI::App& command, BinsOptions& options) {
  const std::string group = "Picking sound by hand";
  // An option that fills a vector would by default go on taking the words after it. With
  // allow_extra_args(false) each --pick takes one value, so in "--pick A=B day.xml" the last word
  // is left to be read as the input.
  command
      .add_option("--pick", options.picks,
                  "Sync this picture clip with this sound clip by their timecodes, whatever the "
                  "search would choose (repeatable); each named by its clip id, or by its name "
                  "where no other clip of its kind has it. A pick whose clips do not run "
                  "together is refused in the report")
      ->type_name("PICTURE=SOUND")
      ->allow_extra_args(false)
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            // Parsed only to find a mistake early. The result is dropped, and picks_of parses the
            // stored text again when the run starts.
            const auto pick = pairloom::session::parse_pick(text);
            if (const auto* why = std::get_if<std::string>(&pick)) {
              return *why;
            }
            return "";
          },
          ""))
      ->group(group);
  // Only the file's name is stored while parsing. picks_of opens it during the run, so mistakes
  // inside the file are reported then.
  command
      .add_option("--picks", options.picks_file,
                  "Read picks from FILE: one PICTURE=SOUND a line, lines starting with # are "
                  "comments (the window saves its picks in this form); a --pick for the same "
                  "picture clip holds over the file's")
      ->type_name("FILE")
      ->group(group);
}

ExitStatus run_bins(const BinsOptions& options, const CommandContext& context) {
  // Made before the run, so that saying it needs no memory.
  const std::string out_of_memory =
      "tandrel: not enough memory to sync " + options.sync.input + "\n";
  // Catches a shortage from any step of the run. The handler sends the ready-made text with the
  // plain system call, avoiding streams and new strings that might need memory themselves. The
  // negation before the cast to void keeps compilers from warning about the ignored result.
  try {
    return sync_bins(options, context);
  } catch (const std::bad_alloc&) {
    (void)!::write(STDERR_FILENO, out_of_memory.data(), out_of_memory.size());
    return ExitStatus::out_of_memory;
  }
}

}  // namespace

void add_bins_command(CLI::App& app, CommandContext& context) {
  // CLI11 keeps references to these fields and fills them after this function has returned. The
  // shared pointer, copied into the callback below, keeps them alive until the run.
  auto options = std::make_shared<BinsOptions>();
  CLI::App* command = context.add_command(
      app, "bins",
      "Sync the picture clips in the bins with their sound and write a new project to import");
  // The exit statuses are written out as plain text, so a change to ExitStatus has to be repeated
  // here by hand.
  command->footer(
      "Each picture clip is matched with the one sound clip recorded over the same stretch of "
      "timecode and becomes a synced clip (picture plus sound, lined up to the frame) in a bin "
      "marked \" Synced\". The report, on standard output, lists what was synced and what could "
      "not be, and why.\n"
      "Exit status: 0 synced (also when some clips found no sound), 1 a file could not be read "
      "or written, 2 wrong usage, 3 the file cannot be synced (e.g. no clip carries the chosen "
      "timecode), 4 the sequence holds multiclips that are not collapsed, 5 not enough memory "
      "to sync the input, 6 (with --strict) some clips were not synced, 70 an internal error "
      "(also when the synced project fails the check every project passes before it is "
      "written: nothing is written then); 130 and 143 when stopped by SIGINT (Ctrl-C) or "
      "SIGTERM, 129 by "
      "SIGHUP.\n"
      "The output, the clip log and the report are written together: to temporary files beside "
      "them, renamed over the old files only when all were written, so a run that fails or is "
      "stopped leaves every old file whole. An output that is not a regular file (a FIFO, a "
      "device) is written in place instead, after the others.");

  add_input_and_output_options(*command, options->sync,
                               "the camera clips and the sound clips in its bins",
                               "the synced project");
  command
      ->add_option("--ale", options->sync.outputs.ale,
                   "Also write a clip log of the synced clips for Avid (Avid Log Exchange, .ale)")
      ->type_name("FILE")
      ->group(kFilesGroup);
  add_report_option(*command, options->sync);
  add_json_option(*command, options->sync);
  add_timecode_options(*command, options->sync, "camera clips");

  const std::string synced = "Synced clips";
  // The words offered must match those trim_of compares. The same holds for the other choices
  // below and the comparisons in settings_of.
  command
      ->add_option("--trim", options->trim,
                   "How the synced clips are marked: common (in and out where picture and sound "
                   "both run), none (no in and out; the sound keeps its own marks), full (in and "
                   "out at the head and tail of the picture)")
      ->transform(one_of({"common", "none", "full"}))
      ->capture_default_str()
      ->group(synced);
  command
      ->add_option("--camera-audio", options->camera_audio,
                   "Keep the camera's scratch audio next to the synced sound, or drop it (from "
                   "every camera clip, synced or not)")
      ->transform(one_of({"keep", "drop"}))
      ->capture_default_str()
      ->group(synced);
  command
      ->add_option("--name", options->name,
                   "Name the synced clips after the picture clip or after the sound clip")
      ->transform(one_of({"picture", "sound"}))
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
      ->transform(one_of({"picture", "sound"}))
      ->capture_default_str()
      ->group(synced);
  command
      ->add_option("--new-bins", options->new_bins,
                   "Which bins are imported as new bins marked \" Synced\": synced (the bins "
                   "holding synced clips) or all (also the bins of clips that found no sound)")
      ->transform(one_of({"synced", "all"}))
      ->capture_default_str()
      ->group(synced);

  // The pointer is kept because the sound options, added further down, must exclude this one. No
  // default is shown, since leaving the option out means off.
  CLI::Option* multiclips =
      command
          ->add_option("--multiclips", options->multiclips,
                       "Also group the synced clips of cameras that rolled at the same time into "
                       "multiclips of up to N angles (N at least 2), in a new bin \"Multiclips\"; "
                       "off when not given")
          ->type_name("N")
          ->check(whole_number_at_least(2, "angles"))
          ->group("Multiclips");
  // Does not turn grouping on by itself: without --multiclips, make_multiclips stays false.
  command
      ->add_flag("--multiclips-within-bin", options->multiclips_within_bin,
                 "Group only cameras whose bins are the same but for the innermost (e.g. "
                 "\"Day 02/Camera A\" with \"Day 02/Camera B\", never with \"Day 03/...\")")
      ->group("Multiclips");

  add_by_sound_options(*command, *options, multiclips);
  add_pick_options(*command, *options);

  // The options are captured by value as a shared pointer, but the context by reference, so the
  // context must outlive the parsed command.
  context.on_run(command, [options, &context] { return run_bins(*options, context); });
}

}  // namespace tandrel
