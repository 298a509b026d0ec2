#pragma once
// The user's choices for a sync run, as the engine uses them. The host gives
// them as texts; each is read once, at the engine's edge, through the tables
// of choices.cpp, so that the rest of the engine compares enums.

#include <optional>
#include <string_view>

namespace pairloom {

// How the merged clip is trimmed: to the span picture and sound share, not at
// all, or to the picture's full duration.
enum class TrimPreference { common_duration, no_trim, full_duration };

// Whether a picture clip keeps its own camera sound beside the synced sound.
enum class CameraAudio { keep, drop };

// Which clips' bins are marked for import into new " Synced" bins: only
// those of synced clips, or those of every picture clip.
enum class NewBins { synced_clips, all_clips };

// Whose log notes and comments the merged clip carries.
enum class LogNotesSource { picture, sound };

// "common duration", "no trim", "full duration"; none for any other text.
[[nodiscard]] std::optional<TrimPreference> trim_preference_from_text(std::string_view text);
[[nodiscard]] const char* trim_preference_text(TrimPreference trim);

// "no" drops the camera sound; any other text keeps it.
[[nodiscard]] CameraAudio camera_audio_from_text(std::string_view text);
// "all" marks the bins of every picture clip; any other text those of synced clips.
[[nodiscard]] NewBins new_bins_from_text(std::string_view text);
// "audio" takes the sound clip's log notes; any other text keeps the picture's.
[[nodiscard]] LogNotesSource lognotes_from_text(std::string_view text);

}  // namespace pairloom
