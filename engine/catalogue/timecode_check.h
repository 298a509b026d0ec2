#pragma once
// The timecode availability check: which timecode the clips are matched on,
// which clips carry it, and the refusal of a file that cannot be synced.
// SyncEngine::check_for_timecode is implemented in timecode_check.cpp.

#include <optional>
#include <string>
#include <string_view>

#include "engine/sync_report.h"

namespace pairloom::catalogue {

// The preference text of a radio button tag: 0 "Source TC", 1 "Aux TC 1",
// 2 "Aux TC 2", and for sound 3 "Sound TC"; none for any other tag.
[[nodiscard]] std::optional<std::string> picture_preference_from_tag(int tag);
[[nodiscard]] std::optional<std::string> sound_preference_from_tag(int tag);

struct CatalogueSummary {
  std::string_view root_name;
  bool has_sound_clips = false;
  bool has_useable_video = false;
  bool has_useable_audio = false;
  std::string_view video_preference;  // empty when none
  std::string_view audio_preference;  // empty when none
};

// Why a catalogue cannot be synced, first matching reason wins: not an xmeml
// file, no sound clips, neither picture nor sound clips with the chosen
// timecodes, no such sound clips, no such picture clips. None when syncing
// can go on.
[[nodiscard]] std::optional<Refusal> timecode_refusal(const CatalogueSummary& summary);

}  // namespace pairloom::catalogue
