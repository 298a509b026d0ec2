/*
 * Declares on a CLI11 command the options shared between commands, then turns what was parsed into
 * engine settings. Each add_ function binds options to fields of one SyncOptions by reference, so
 * that object must stay alive and in place until parsing ends. Values are checked as text during
 * the parse; sync_settings and opening_settings convert them afterwards and count on those checks
 * having run. Once the outputs are written, status_after_writing applies the strict flag to the
 * exit status.
 */
#include "cli/sync_options.h"

#include <vector>

#include "cli/spelling.h"
#include "cli/timecode_words.h"

namespace tandrel {
namespace {

// A timecode option taking one of `words`, shown with its default.
void add_timecode_word_option(CLI::App& command, const std::string& name, std::string& word,
                              const std::string& help, const std::vector<std::string>& words) {
  // transform rather than check, because one_of rewrites the text to the listed word and check
  // would discard the rewrite. capture_default_str copies what `word` holds at this moment, so the
  // field needs its default before this call for the help to show it.
  command.add_option(name, word, help)
      ->transform(one_of(words))
      ->capture_default_str()
      ->group(kMatchingGroup);
}

}  // namespace

void add_input_and_output_options(CLI::App& command, SyncOptions& options,
                                  const std::string& input_holds, const std::string& output_is) {
  command
      .add_option("INPUT", options.input,
                  "The project exported from the editing program (Final Cut Pro 7 XML, "
                  "xmeml), with " +
                      input_holds)
      ->required()
      ->type_name("FILE")
      ->group(kFilesGroup);
  command
      .add_option("-o,--output", options.outputs.project,
                  "Where to write " + output_is +
                      ", ready to import back into the editing program (never the input file); "
                      "- for standard output, the report then going only to --report")
      ->required()
      ->type_name("FILE")
      ->group(kFilesGroup);
}

void add_json_option(CLI::App& command, SyncOptions& options) {
  command
      .add_option("--json", options.outputs.json,
                  "Also write the report for programs, as JSON (docs/report.schema.json); - for "
                  "standard output")
      ->type_name("FILE")
      ->group(kFilesGroup);
}

void add_report_option(CLI::App& command, SyncOptions& options) {
  command
      .add_option("--report", options.outputs.report,
                  "Also write the report to this file; - for standard output")
      ->type_name("FILE")
      ->group(kFilesGroup);
  command
      .add_flag("--strict", options.strict,
                "End with exit status 6 when the report counts clips that were not synced "
                "(no timecode, no sound or no single sound)")
      ->group(kFilesGroup);
}

ExitStatus status_after_writing(const SyncOptions& options, ExitStatus written,
                                std::int64_t fails) {
  // Any status other than done is kept, so --strict cannot hide a failed write. With 3 fails, done
  // becomes unsynced_clips under --strict and stays done without it.
  if (written == ExitStatus::done && options.strict && fails > 0) {
    return ExitStatus::unsynced_clips;
  }
  return written;
}

void add_timecode_options(CLI::App& command, SyncOptions& options, const std::string& pictures) {
  add_timecode_word_option(command, "--video-tc", options.video_tc,
                           "Which timecode of the " + pictures +
                               " to sync on: source (the camera's own timecode), aux1 or aux2 "
                               "(auxiliary timecode 1 or 2)",
                           picture_timecode_words());
  add_timecode_word_option(command, "--audio-tc", options.audio_tc,
                           "Which timecode of the sound clips to sync on: source, aux1, aux2, or "
                           "sound (the sound timecode field)",
                           sound_timecode_words());
  // default_str only changes the help: the vector stays empty when the option is not given. An
  // option bound to a vector would go on taking the words after it, so allow_extra_args(false)
  // holds each --offset to one value and leaves a file name that follows for INPUT.
  command
      .add_option("--offset", options.offsets,
                  "Slip the sound clips by VALUE before syncing (negative: earlier), when a "
                  "clock drifted or was jammed off: VALUE alone for every clip, CAMERA=VALUE for "
                  "one camera's picture clips, DAY/CAMERA=VALUE for its clips of one day; the "
                  "most specific holds. VALUE is frames of the sound or a timecode as a "
                  "duration, HH:MM:SS:FF (HH:MM:SS;FF drop frame), e.g. --offset=B=-01:00:00:00. "
                  "A camera is a clip's reel name, else its name up to the first digit "
                  "(\"B012_C003\" is camera B); a day is the bin around its innermost bin. "
                  "Repeatable")
      ->type_name("[[DAY/]CAMERA=]VALUE")
      ->default_str("0")
      ->allow_extra_args(false)
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            const auto rule = pairloom::session::parse_offset_rule(text);
            if (const auto* why = std::get_if<std::string>(&rule)) {
              return *why;
            }
            return "";
          },
          ""))
      ->group(kMatchingGroup);
}

CLI::Validator whole_number_at_least(std::int64_t minimum, const std::string& counted) {
  const std::string at_least = "at least " + std::to_string(minimum);
  // The validator outlives this call, so the lambda captures copies. Text that does not convert
  // and a number below the minimum get the same sentence: with a minimum of 1, both "two" and "0"
  // are refused.
  return CLI::Validator(
      [minimum, counted, at_least](std::string& text) -> std::string {
        std::int64_t number = 0;
        if (!CLI::detail::lexical_cast(text, number) || number < minimum) {
          return "the number of " + counted + " must be a whole number, " + at_least + ": " + text;
        }
        return "";
      },
      "(" + at_least + ")");
}

pairloom::session::OpeningSettings opening_settings(const SyncOptions& options) {
  pairloom::session::OpeningSettings opening;
  // The same conversion as in sync_settings, so the input is opened on the timecodes the run will
  // sync on.
  opening.timecodes = timecode_settings(options.video_tc, options.audio_tc);
  opening.shown_name = options.input;
  return opening;
}

pairloom::session::SyncSettings sync_settings(const SyncOptions& options) {
  pairloom::session::SyncSettings settings;
  settings.timecodes = timecode_settings(options.video_tc, options.audio_tc);
  for (const std::string& text : options.offsets) {
    auto rule = pairloom::session::parse_offset_rule(text);
    auto* parsed = std::get_if<pairloom::session::OffsetRule>(&rule);
    if (!parsed) {
      continue;  // the option's check refused it
    }
    const auto* frames = std::get_if<std::int64_t>(&parsed->value);
    // Rules are taken in the order given. A plain frame count replaces the one before it: 10, B=5,
    // 20 ends with offset_frames at 20 and one rule, for camera B.
    if (!parsed->camera && frames) {
      // Frames for every clip, as the settings have always held them.
      settings.offset_frames = *frames;
      // A timecode for every clip was pushed as a rule without a camera. A later frame count
      // supersedes it, so such rules go, while those naming a camera stay.
      std::erase_if(settings.offset_rules, [](const auto& held) { return !held.camera; });
    } else {
      settings.offset_rules.push_back(std::move(*parsed));
    }
  }
  return settings;
}

}  // namespace tandrel
