#pragma once
// The user's choices for a sync run, as the engine uses them: enums that the
// programs fill from their own words and controls, and the host interface
// from its texts (engine/host/host_settings.h), each at its own edge.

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

// "common duration", "no trim", "full duration": the trim as the report's
// settings section and the output's settings comment name it.
[[nodiscard]] const char* trim_preference_text(TrimPreference trim);

}  // namespace pairloom
