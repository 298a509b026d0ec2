#pragma once
// The preferences the window offers, in the window's own terms, remembered
// between runs, and how they become the settings of a run. The defaults and
// ranges are the session's (those of the command line), as far as a spin box
// holds them.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/session/sync_settings.h"

class QSettings;

namespace tandrel::shell {

// The tags of the timecode radio groups.
enum class PictureTimecode { source = 0, aux1 = 1, aux2 = 2 };
enum class SoundTimecode { source = 0, aux1 = 1, aux2 = 2, sound = 3 };
enum class Trim { common_duration, no_trim, full_duration };
enum class NewBins { synced_clips, all_clips };
enum class TakeFrom { picture_clip, sound_clip };

struct Preferences {
  PictureTimecode picture_timecode = PictureTimecode::source;
  SoundTimecode sound_timecode = SoundTimecode::source;
  std::int64_t offset_frames = 0;
  // Offsets by camera and day, as rule texts ("B=-01:00:00:00",
  // "Day 2/C=750"), over offset_frames.
  std::vector<std::string> offset_rules;
  Trim trim = Trim::common_duration;
  bool keep_camera_audio = true;
  TakeFrom name_after = TakeFrom::picture_clip;
  bool add_synced_to_names = true;
  TakeFrom log_notes_from = TakeFrom::picture_clip;
  NewBins new_bins = NewBins::synced_clips;
  bool make_multiclips = false;
  std::int64_t multiclip_angles = 2;
  std::int64_t camera_audio_tracks = pairloom::session::SyncSettings{}.camera_audio_tracks;
  // Sync by sound: when, below what confidence no match is claimed, and the
  // media roots ("OLD=NEW") that map the project's media paths to this
  // machine's.
  pairloom::session::BySound by_sound = pairloom::session::BySound::off;
  double sound_threshold = pairloom::session::default_sound_threshold;
  std::vector<std::string> media_roots;

  friend bool operator==(const Preferences&, const Preferences&) = default;
};

// The session's ranges, within what a spin box holds.
[[nodiscard]] pairloom::session::Range offset_frames_range();
[[nodiscard]] pairloom::session::Range multiclip_angles_range();
[[nodiscard]] pairloom::session::Range camera_audio_tracks_range();

// The preferences stored in `settings`, each one that is missing or out of
// range replaced by its default. Camera audio tracks stored as 0 (the old
// window's "unset") read as the default.
[[nodiscard]] Preferences load_preferences(QSettings& settings);
void save_preferences(QSettings& settings, const Preferences& preferences);

// The settings of a run: every choice of `preferences`.
[[nodiscard]] pairloom::session::SyncSettings sync_settings_of(const Preferences& preferences);
[[nodiscard]] pairloom::session::TimecodeSettings timecode_settings_of(
    const Preferences& preferences);
// `preferences` with the timecodes of `timecodes`.
[[nodiscard]] Preferences with_timecodes(Preferences preferences,
                                         const pairloom::session::TimecodeSettings& timecodes);

}  // namespace tandrel::shell
