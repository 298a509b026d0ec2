// tandrel info: loads an interchange file without a window and describes what
// the catalogue found in it, for a person.
#include <cstddef>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/catalogue_outcome.h"
#include "cli/command.h"
#include "cli/json_report.h"
#include "cli/spelling.h"
#include "cli/timecode_words.h"
#include "engine/session/session.h"

namespace tandrel {
namespace {

// The initial values hold when an option is left out. With json set, clips changes nothing, as the
// JSON lists the catalogued clips anyway.
struct InfoOptions {
  std::string input;
  std::string video_tc = "source";
  std::string audio_tc = "source";
  bool clips = false;  // list every catalogued clip
  bool json = false;   // the list as JSON, in place of the text
};

// Joins the entries in the order they come: the words source and aux1 with counts 12 and 3 give
// "source 12, aux1 3". No entries give an empty text, and the summary line then ends after its
// colon.
std::string timecode_counts(
    const std::vector<std::pair<pairloom::session::Timecode, std::size_t>>& counts) {
  std::string text;
  for (const auto& [timecode, count] : counts) {
    // The separator goes before an entry and is left out while the text is still empty, so none
    // trails at the end. The std::string is needed because the conditional yields a plain char
    // pointer, which + cannot join to another one.
    text += (text.empty() ? "" : ", ") + std::string(pairloom::session::timecode_word(timecode)) +
            " " + std::to_string(count);
  }
  return text;
}

// An empty list prints nothing, not even its heading, so the summary shows these sections just for
// inputs that have such clips.
void print_lines(std::ostream& out, const char* heading, const std::vector<std::string>& lines) {
  if (lines.empty()) {
    return;
  }
  out << heading << " (" << lines.size() << "):\n";
  for (const std::string& line : lines) {
    out << "  " << line << '\n';
  }
}

void print_summary(std::ostream& out, const pairloom::session::Session& session,
                   const InfoOptions& options) {
  const pairloom::session::CatalogueSummary summary = session.summary();
  // The timecodes are asked of the session and not read from the options, so "Matching on" names
  // what the session itself holds.
  const pairloom::session::TimecodeSettings timecodes = session.timecodes();
  out << "File: " << options.input << '\n';
  out << "From Premiere Pro: " << (summary.from_premiere ? "yes" : "no") << '\n';
  out << "Bins: " << summary.bins << '\n';
  out << "Clips: " << summary.clips << '\n';
  out << "Picture clips: " << summary.picture_clips << '\n';
  out << "Sound clips: " << summary.sound_clips << '\n';
  out << "Sequences: " << summary.sequences << '\n';
  out << "Picture clips with timecode: " << timecode_counts(summary.pictures_with_timecode) << '\n';
  out << "Sound clips with timecode: " << timecode_counts(summary.sounds_with_timecode) << '\n';
  out << "Matching on: " << pairloom::session::timecode_name(timecodes.picture) << " (picture), "
      << pairloom::session::timecode_name(timecodes.sound) << " (sound)\n";
  if (!summary.chosen_sequence) {
    out << "Chosen sequence: none\n";
  } else {
    const auto& sequence = *summary.chosen_sequence;
    out << "Chosen sequence: \"" << sequence.name << "\" (" << sequence.audio_tracks
        << " audio tracks, " << sequence.audio_files << " audio files)\n";
  }
  print_lines(out, "Clips whose media file has no timecode", summary.clips_without_file_timecode);
  print_lines(out, "Picture clips without the chosen timecode", summary.pictures_without_timecode);
  print_lines(out, "Sound clips without the chosen timecode", summary.sounds_without_timecode);
}

// One line per catalogued clip: its kind, name, bin path, rate and timecodes.
void print_clips(std::ostream& out, const std::vector<pairloom::session::CataloguedClip>& clips) {
  out << "Catalogued clips (" << clips.size() << "):\n";
  for (const pairloom::session::CataloguedClip& clip : clips) {
    out << "  " << (clip.kind == pairloom::session::ClipKind::picture ? "picture" : "sound")
        << " \"" << clip.name << "\" in bin \"" << clip.bin_path << "\": ";
    // The fps text wins over the timebase when a clip has both: fps 23.976 with timebase 24 prints
    // "23.976 fps". The timebase is labelled as such, so that it is not taken for the exact rate.
    if (clip.fps) {
      out << *clip.fps << " fps";
    } else if (clip.timebase) {
      out << "timebase " << *clip.timebase;
    } else {
      out << "no rate";
    }
    out << ", " << clip.duration << " frames";
    if (clip.timecodes.empty()) {
      out << ", no timecode";
    }
    for (const auto& [timecode, text] : clip.timecodes) {
      out << ", " << pairloom::session::timecode_name(timecode) << " " << text;
    }
    out << '\n';
  }
}

// Opens the input, stops if there is no usable session, describes what was found, and only then
// looks at whether the catalogue refused the file. A refused input is thus still described before
// the command ends with refused.
ExitStatus run_info(const InfoOptions& options, const CommandContext& context) {
  pairloom::OperationHost silent;
  pairloom::session::OpeningSettings opening;
  opening.timecodes = timecode_settings(options.video_tc, options.audio_tc);
  opening.shown_name = options.input;
  pairloom::session::OpenOutcome opened = pairloom::session::open(options.input, opening, silent);

  // This has to come before any use of opened.session, as getting past it is what guarantees that
  // the pointer is set.
  if (const auto stop = stop_after_loading(opened, options.input)) {
    return *stop;
  }
  // Tested before quiet, so --json writes its report even with --quiet, which silences just the
  // text form.
  if (options.json) {
    std::cout << clips_json_report(options.input, opened.session->catalogued_clips()) << std::flush;
  } else if (!context.quiet) {
    print_summary(std::cout, *opened.session, options);
    if (options.clips) {
      print_clips(std::cout, opened.session->catalogued_clips());
    }
  }
  const std::optional<ExitStatus> stop = stop_when_refused(opened);
  // Moves the session out of the local outcome, which would otherwise free its documents on
  // return. opened.session is null from here on, so anything that prints from it must stay above.
  process_hold().session = std::move(opened.session);
  return stop.value_or(ExitStatus::done);
}

}  // namespace

void add_info_command(CLI::App& app, CommandContext& context) {
  // Shared with the callback below, because CLI11 writes into these fields during parsing, when
  // this function has already returned.
  auto options = std::make_shared<InfoOptions>();
  CLI::App* command =
      context.add_command(app, "info", "Load an interchange file and describe what it holds");
  command->add_option("INPUT", options->input, "The interchange file (xmeml)")->required();
  // Unlike a check, transform lets the validator replace the value, so run_info gets the word as
  // one_of hands it on, which may differ from what was typed. capture_default_str reads the field
  // at this moment for the help text, so the default must already be in place.
  command->add_option("--video-tc", options->video_tc, "Timecode of the picture clips to match on")
      ->transform(one_of(picture_timecode_words()))
      ->capture_default_str();
  command->add_option("--audio-tc", options->audio_tc, "Timecode of the sound clips to match on")
      ->transform(one_of(sound_timecode_words()))
      ->capture_default_str();
  command->add_flag("--clips", options->clips,
                    "Also list every catalogued clip: its kind, bin path, rate and the timecodes "
                    "it carries");
  command->add_flag("--json", options->json,
                    "Write the list of catalogued clips as JSON (docs/report.schema.json) on "
                    "standard output, in place of the text");
  context.on_run(command, [options, &context] { return run_info(*options, context); });
}

}  // namespace tandrel
