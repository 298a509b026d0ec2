// tandrel bins: syncs the picture clips of an interchange file's bins with
// their separately recorded sound and writes the synced project, with the
// report on standard output and, when asked, the clip log and the report in
// files. The input file is never changed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/catalogue_outcome.h"
#include "cli/command.h"
#include "cli/progress_bar.h"
#include "engine/sync_engine.h"

namespace tandrel {
namespace {

namespace fs = std::filesystem;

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

const std::map<std::string, std::string>& timecode_texts() {
  static const std::map<std::string, std::string> texts = {
      {"source", "Source TC"}, {"aux1", "Aux TC 1"}, {"aux2", "Aux TC 2"}, {"sound", "Sound TC"}};
  return texts;
}

pairloom::TrimPreference trim_of(const std::string& text) {
  if (text == "none") {
    return pairloom::TrimPreference::no_trim;
  }
  if (text == "full") {
    return pairloom::TrimPreference::full_duration;
  }
  return pairloom::TrimPreference::common_duration;
}

// True when both paths name one existing file (also through links).
bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

// Refuses outputs that would overwrite the input or each other.
void check_paths(const BinsOptions& options) {
  const std::vector<std::pair<std::string, std::string>> outputs = {
      {"the output", options.output}, {"--ale", options.ale}, {"--report", options.report}};
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const auto& [what, path] = outputs[i];
    if (path.empty()) {
      continue;
    }
    if (path == options.input || same_file(path, options.input)) {
      throw CommandFailure(ExitStatus::wrong_usage,
                           what + " " + path +
                               " is the input file; tandrel never changes its input, choose "
                               "another file name");
    }
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      const std::string& other = outputs[j].second;
      if (!other.empty() && (other == path || same_file(other, path))) {
        throw CommandFailure(ExitStatus::wrong_usage,
                             what + " and " + outputs[j].first + " name the same file " + path);
      }
    }
  }
}

// Writes `text` exactly as it is to `path` through a temporary file in the
// same folder and a rename, so a failed write never leaves half a file.
std::optional<std::string> write_exactly(const std::string& path, const std::string& text) {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    return "cannot write " + path + ": " + std::strerror(errno);
  }
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      const std::string reason = std::strerror(errno);
      ::close(fd);
      ::unlink(temporary.c_str());
      return "cannot write " + path + ": " + reason;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  // A new file gets the usual permissions (mkstemp makes it private).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, static_cast<mode_t>(0666) & ~mask);
  if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(temporary.c_str());
    return "cannot write " + path + ": " + reason;
  }
  return std::nullopt;
}

void apply_preferences(pairloom::SyncEngine& engine, const BinsOptions& options) {
  engine.gui_enabled = false;
  engine.cocoa_dialog.clear();  // tandrel starts no notification program
  engine.input_bin_file_name = options.input;
  engine.video_timecode_preference = timecode_texts().at(options.video_tc);
  engine.audio_timecode_preference = timecode_texts().at(options.audio_tc);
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

ExitStatus run_bins(const BinsOptions& options, const CommandContext& context) {
  check_paths(options);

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
  if (const auto stop = stop_when_refused(engine)) {
    return *stop;
  }

  engine.tandrel_bins();
  if (bar) {
    bar->finish();
  }
  if (!engine.report || !engine.new_xml) {
    CommandContext::error("the run left no result for " + options.input);
    return ExitStatus::internal_error;
  }
  const std::string report_text = engine.report->message + engine.report->text;

  if (const auto failure = engine.save_xml_file(options.output, *engine.new_xml)) {
    CommandContext::error(failure->message);
    return ExitStatus::file_error;
  }
  if (!options.ale.empty()) {
    if (const auto failure = write_exactly(options.ale, engine.report->ale.value_or(""))) {
      CommandContext::error(*failure);
      return ExitStatus::file_error;
    }
  }
  if (!options.report.empty()) {
    if (const auto failure = write_exactly(options.report, report_text)) {
      CommandContext::error(*failure);
      return ExitStatus::file_error;
    }
  }
  if (!context.quiet) {
    std::cout << report_text << std::flush;
  }
  return ExitStatus::done;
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
      "timecode), 4 the sequence holds multiclips that are not collapsed.");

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
                   "program (never the input file)")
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
      ->check(CLI::IsMember({"source", "aux1", "aux2"}))
      ->capture_default_str()
      ->group(matching);
  command
      ->add_option("--audio-tc", options->audio_tc,
                   "Which timecode of the sound clips to sync on: source, aux1, aux2, or sound "
                   "(the sound timecode field)")
      ->check(CLI::IsMember({"source", "aux1", "aux2", "sound"}))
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
