#pragma once
// The result of choosing sound for one picture clip.

#include <cstddef>
#include <optional>
#include <string>

namespace pairloom::bins {

enum class MatchKind { none, chosen, ambiguous };

struct MatchOutcome {
  MatchKind kind = MatchKind::none;
  // The chosen sound record, as its position in `bin_audio_clips` (kind chosen
  // only). Valid until the sound catalogue changes again, that is until the
  // next choice that merges mono recordings.
  std::optional<std::size_t> record;
  // The line for the report's failure list (kinds none and ambiguous only).
  std::string line;
};

}  // namespace pairloom::bins
