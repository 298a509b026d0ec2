// tandrel check: checks a project that tandrel (any version) wrote earlier,
// or that was edited since: every merged clip, multiclip and synced sequence
// it holds must have its sound at the picture's timecode, marks that hold
// together, ids and links that name the right clips and files described in
// full. Lists what does not hold; the file is never changed.
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/command.h"
#include "cli/timecode_words.h"
#include "engine/session/project_check.h"

namespace tandrel {
namespace {

// An empty optional means the option was not given, which is different from a given default:
// --offset 0 holds the value 0, while leaving the option out holds nothing.
struct CheckOptions {
  std::string input;
  std::optional<std::string> video_tc;
  std::optional<std::string> audio_tc;
  std::optional<std::int64_t> offset;
};

namespace session = pairloom::session;

// Fills in just the settings given on the command line. The others stay as ProjectCheckSettings
// makes them, so the check can tell an override from a setting it has to take from the project.
// The words are expected to have passed the validators set in add_check_command.
session::ProjectCheckSettings settings_of(const CheckOptions& options) {
  session::ProjectCheckSettings given;
  if (options.video_tc) {
    given.picture = session::timecode_from_word(*options.video_tc);
  }
  if (options.audio_tc) {
    given.sound = session::timecode_from_word(*options.audio_tc);
  }
  given.offset_frames = options.offset;
  return given;
}

// Everything printed here comes from the check's result and not from the options, so the line
// shows the timecodes and offset the check reports even when none was given. The remark about own
// offsets appears when own_offsets is above 0.
void print_checked(std::ostream& out, const session::ProjectCheck& check) {
  out << "Checked " << check.merged_clips << " merged clips, " << check.multiclips
      << " multiclips and " << check.sequences << " synced sequences, on picture timecode "
      << session::timecode_word(check.picture) << ", sound timecode "
      << session::timecode_word(check.sound) << ", offset " << check.offset_frames
      << (check.own_offsets > 0 ? " (" + std::to_string(check.own_offsets) +
                                      " clips or camera files at their camera's or day's own)"
                                : "")
      << (check.recorded ? " (the settings the project records, unless given)" : "") << "\n";
}

// Runs the check, then deals with the two kinds that end it before anything goes to standard
// output. Findings are results and go to standard output; the two failures go to standard error.
ExitStatus run_check(const CheckOptions& options, const CommandContext& context) {
  const session::ProjectCheck check =
      session::check_written_project(options.input, settings_of(options));
  // The check may come back without an error of its own, so a message naming the input stands in
  // for it.
  if (check.kind == session::ProjectCheck::Kind::unreadable) {
    CommandContext::error(check.error ? check.error->message : "cannot read " + options.input);
    return ExitStatus::file_error;
  }
  if (check.kind == session::ProjectCheck::Kind::not_interchange) {
    CommandContext::error(options.input + " is not a Final Cut Pro XML file (xmeml)");
    return ExitStatus::refused;
  }
  if (!context.quiet) {
    print_checked(std::cout, check);
  }
  // Findings are written even with --quiet, which drops just the line on what was checked and the
  // closing line. A quiet run that prints nothing and returns done therefore found nothing.
  for (const pairloom::proof::Finding& finding : check.findings) {
    std::cout << pairloom::proof::finding_line(finding) << '\n';
  }
  if (!context.quiet) {
    std::cout << (check.findings.empty() ? "All holds.\n"
                                         : std::to_string(check.findings.size()) + " findings.\n");
  }
  // Pushes the findings out before the status is handed back, so that they do not wait in the
  // buffer for the process to end.
  std::cout << std::flush;
  // One finding is enough for refused, the same status as for a file that is not xmeml. A script
  // that must tell the two apart has to look at where the text went.
  return check.findings.empty() ? ExitStatus::done : ExitStatus::refused;
}

}  // namespace

void add_check_command(CLI::App& app, CommandContext& context) {
  // CLI11 keeps references to these fields and fills them while parsing, after this function has
  // returned. The callback below holds a copy of the shared pointer, which keeps the fields alive
  // until then; a local struct would leave the references dangling.
  auto options = std::make_shared<CheckOptions>();
  CLI::App* command = context.add_command(
      app, "check",
      "Check a project tandrel wrote: every synced clip's sound at its picture's timecode");
  command->footer(
      "Finds the merged clips, multiclips and synced sequences of the project and checks that "
      "each sound is at its picture's timecode (within half a picture frame, after the offset), "
      "each multiclip angle's media delay agrees with its picture and the multiclip's sound, "
      "in, out, start, end and durations hold together, no merged clip shares its id with "
      "another clip, every link names a clip item of its own clip or sequence and every file "
      "is described in full. The timecodes and the offset default to those the project records "
      "(tandrel writes them into every project); the options override them.\n"
      "Exit status: 0 all holds, 1 the file could not be read, 2 wrong usage, 3 something does "
      "not hold (each finding is listed) or the file is not xmeml.");
  command->add_option("PROJECT", options->input, "The project to check (xmeml)")
      ->required()
      ->type_name("FILE");
  // A word outside the list is a parse error, so it never reaches settings_of. Picture and sound
  // have separate lists, and a word added to one is not accepted by the other.
  command
      ->add_option("--video-tc", options->video_tc,
                   "Which timecode of the pictures the project was synced on: source, aux1 or "
                   "aux2")
      ->check(CLI::IsMember(picture_timecode_words()));
  command
      ->add_option("--audio-tc", options->audio_tc,
                   "Which timecode of the sound the project was synced on: source, aux1, aux2 "
                   "or sound")
      ->check(CLI::IsMember(sound_timecode_words()));
  command
      ->add_option("--offset", options->offset,
                   "The offset the project was synced with, in frames of the sound; given, it "
                   "holds for every clip, over the offsets of cameras and days the project "
                   "records")
      ->type_name("FRAMES");
  // The options are captured by value, as a shared pointer, but the context by reference, so the
  // context must outlive the parsing of the command line.
  context.on_run(command, [options, &context] { return run_check(*options, context); });
}

}  // namespace tandrel
