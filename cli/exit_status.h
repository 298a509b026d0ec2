#pragma once
// Exit statuses of tandrel, the same for every command.

namespace tandrel {

enum class ExitStatus : int {
  done = 0,                    // the command did its work
  file_error = 1,              // a file could not be read or written
  wrong_usage = 2,             // unknown option, missing or extra argument, bad value
  refused = 3,                 // the input cannot be synced (e.g. no clip carries the timecode)
  uncollapsed_multiclips = 4,  // the sequence holds multiclips that are not collapsed
  out_of_memory = 5,           // not enough memory to sync the input
  unsynced_clips = 6,          // --strict: the report counts clips that were not synced
  internal_error = 70,         // an unexpected failure inside tandrel (a bug to report)
  // Stopped by a signal: 128 + its number (SIGINT 130, SIGTERM 143, SIGHUP
  // 129), after the temporary files of the outputs were removed.
};

[[nodiscard]] constexpr int exit_code(ExitStatus status) {
  return static_cast<int>(status);
}

}  // namespace tandrel
