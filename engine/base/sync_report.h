#pragma once
// The result of a syncing run, for the user.

#include <cstdint>
#include <optional>
#include <string>

namespace pairloom {

struct SyncReport {
  std::int64_t fails = 0;          // clips without timecode plus clips that could not be synced
  std::string message;             // the summary, one line per list that is not empty
  std::string text;                // the lists themselves
  std::optional<std::string> ale;  // the clip log (Avid Log Exchange), after bin syncing
};

// Why the catalogue refused a file: the alert's title and text, and whether the
// text ends by suggesting to change the timecode preferences.
struct Refusal {
  std::string title;
  std::string text;
  bool suggests_preferences = false;
};

}  // namespace pairloom
