#pragma once
// The preferences the window offers, in the window's own terms, remembered
// between runs, and how they become the engine's input fields.

#include <cstdint>

class QSettings;

namespace pairloom {
class SyncEngine;
}

namespace tandrel::shell {

// The tags of the timecode radio groups, as the engine reads them.
enum class PictureTimecode { source = 0, aux1 = 1, aux2 = 2 };
enum class SoundTimecode { source = 0, aux1 = 1, aux2 = 2, sound = 3 };
enum class Trim { common_duration, no_trim, full_duration };
enum class NewBins { synced_clips, all_clips };
enum class TakeFrom { picture_clip, sound_clip };

struct Preferences {
  PictureTimecode picture_timecode = PictureTimecode::source;
  SoundTimecode sound_timecode = SoundTimecode::source;
  std::int64_t offset_frames = 0;
  Trim trim = Trim::common_duration;
  bool keep_camera_audio = true;
  TakeFrom name_after = TakeFrom::picture_clip;
  bool add_synced_to_names = true;
  TakeFrom log_notes_from = TakeFrom::picture_clip;
  NewBins new_bins = NewBins::synced_clips;
  bool make_multiclips = false;
  std::int64_t multiclip_angles = 2;
  std::int64_t camera_audio_tracks = 0;

  friend bool operator==(const Preferences&, const Preferences&) = default;
};

inline constexpr std::int64_t min_multiclip_angles = 2;
inline constexpr std::int64_t max_multiclip_angles = 16;
inline constexpr std::int64_t max_offset_frames = 100000;
inline constexpr std::int64_t max_camera_audio_tracks = 24;

// The preferences stored in `settings`, each one that is missing or out of
// range replaced by its default.
[[nodiscard]] Preferences load_preferences(QSettings& settings);
void save_preferences(QSettings& settings, const Preferences& preferences);

// Sets the engine's input fields. The two timecode choices are not set here:
// with a window the engine reads them from the radio groups.
void apply_preferences(const Preferences& preferences, pairloom::SyncEngine& engine);

}  // namespace tandrel::shell
