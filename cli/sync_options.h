#pragma once
// The options tandrel bins and tandrel sequence share: the input, the output
// and the report in the "Files" group, the timecodes and the offset in the
// "Matching" group, and what they set of a run's settings.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/output_files.h"
#include "engine/session/session.h"

namespace tandrel {

struct SyncOptions {
  std::string input;
  SyncOutputs outputs;
  std::string video_tc = "source";
  std::string audio_tc = "source";
  // --offset, as given: "VALUE", "CAMERA=VALUE" or "DAY/CAMERA=VALUE".
  std::vector<std::string> offsets;
  // --strict: a report that counts clips not synced ends the run with
  // unsynced_clips.
  bool strict = false;
};

inline const std::string kFilesGroup = "Files";
inline const std::string kMatchingGroup = "Matching";

// INPUT, "The project exported from the editing program (...), with " +
// `input_holds`, and -o/--output, "Where to write " + `output_is` + ", ready
// to import ...".
void add_input_and_output_options(CLI::App& command, SyncOptions& options,
                                  const std::string& input_holds, const std::string& output_is);

// --report and --strict.
void add_report_option(CLI::App& command, SyncOptions& options);

// --json, the report for programs.
void add_json_option(CLI::App& command, SyncOptions& options);

// The status of a run whose outputs were written with `written`: under
// --strict, unsynced_clips when `fails` is above 0.
[[nodiscard]] ExitStatus status_after_writing(const SyncOptions& options, ExitStatus written,
                                              std::int64_t fails);

// --video-tc ("Which timecode of the " + `pictures` + " to sync on"),
// --audio-tc and --offset.
void add_timecode_options(CLI::App& command, SyncOptions& options, const std::string& pictures);

// A check of a count option: a whole number, at least `minimum`; otherwise
// "the number of " + `counted` + " must be a whole number, at least N: TEXT".
[[nodiscard]] CLI::Validator whole_number_at_least(std::int64_t minimum,
                                                   const std::string& counted);

// What opening the input reads of the options: the timecodes, the input as
// given.
[[nodiscard]] pairloom::session::OpeningSettings opening_settings(const SyncOptions& options);
// The run's settings from the shared options: the timecodes and the offset;
// every other setting its default.
[[nodiscard]] pairloom::session::SyncSettings sync_settings(const SyncOptions& options);

}  // namespace tandrel
