#pragma once
// The host's texts read as the engine's choices. A script layer sets its
// choices as texts ("Aux TC 1", "common duration", "no", "all", "audio") and
// the window's timecode radio groups give tags; they are read here, and
// nowhere below the host interface. The session's settings are made from
// them here too.

#include <optional>
#include <string_view>

#include "engine/base/choices.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/session/sync_settings.h"

namespace pairloom {

class SyncEngine;

// The timecode preference texts: "Source TC", "Aux TC 1", "Aux TC 2" and, for
// sound only, "Sound TC". Anything else gives none.
[[nodiscard]] std::optional<catalogue::TimecodeField> picture_timecode_from_preference(
    std::string_view text);
[[nodiscard]] std::optional<catalogue::TimecodeField> sound_timecode_from_preference(
    std::string_view text);

// The tags of the window's radio buttons: 0 Source TC, 1 Aux TC 1, 2 Aux TC 2
// and, for sound only, 3 Sound TC. Any other tag gives none.
[[nodiscard]] std::optional<catalogue::TimecodeField> picture_timecode_from_tag(int tag);
[[nodiscard]] std::optional<catalogue::TimecodeField> sound_timecode_from_tag(int tag);

// "common duration", "no trim", "full duration"; none for any other text.
[[nodiscard]] std::optional<TrimPreference> trim_preference_from_text(std::string_view text);
// "no" drops the camera sound; any other text keeps it.
[[nodiscard]] CameraAudio camera_audio_from_text(std::string_view text);
// "all" marks the bins of every picture clip; any other text those of synced clips.
[[nodiscard]] NewBins new_bins_from_text(std::string_view text);
// "audio" takes the sound clip's log notes; any other text keeps the picture's.
[[nodiscard]] LogNotesSource lognotes_from_text(std::string_view text);

// The timecodes that opening checks: the two preference texts, a text that
// names no timecode read as Source TC. The engine's own timecode check then
// reads the texts (or the window's radio tags) as they are.
[[nodiscard]] session::TimecodeSettings opening_timecodes(const SyncEngine& engine);

// The engine's input fields as the session's settings of a run: the
// timecodes as opening_timecodes reads them, every other choice from its text
// or value. The numbers are taken as the host set them (a run reads them
// within its own limits).
[[nodiscard]] session::SyncSettings sync_settings(const SyncEngine& engine);

}  // namespace pairloom
