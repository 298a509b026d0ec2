/*
 * Turns the host's texts and radio tags into the engine's enumerations and gathers them, with the
 * plain number and flag fields, into the settings of a run. The sound readers do the lookup, and
 * the picture readers pass that result through one filter that takes out the sound timecode.
 * Timecode and trim lookups can give none, while the two-way choices always give a value.
 * sync_settings builds on opening_timecodes, which puts source in place of none. The engine is
 * only read here.
 */
#include "engine/host/host_settings.h"

#include <array>
#include <utility>

#include "engine/host/sync_engine.h"

namespace pairloom {
namespace {

using catalogue::TimecodeField;

// The radio button tags, in tag order.
constexpr std::array tagged_timecodes = {TimecodeField::source, TimecodeField::aux1,
                                         TimecodeField::aux2, TimecodeField::sound};

// trim_preference_from_text searches this list, so a preference left out of it cannot be chosen by
// text.
constexpr std::array trim_preferences = {TrimPreference::common_duration, TrimPreference::no_trim,
                                         TrimPreference::full_duration};

// The one text of each two-way choice that selects its second value.
constexpr std::string_view drop_camera_audio_text = "no";
constexpr std::string_view all_clips_text = "all";
constexpr std::string_view sound_lognotes_text = "audio";

// Picture clips have no sound timecode; only sound may be matched on it.
std::optional<TimecodeField> for_picture(std::optional<TimecodeField> field) {
  // An empty optional never equals sound, so none passes through unchanged.
  return field == TimecodeField::sound ? std::nullopt : field;
}

}  // namespace

std::optional<TimecodeField> sound_timecode_from_preference(std::string_view text) {
  for (const TimecodeField field : tagged_timecodes) {
    // The comparison is exact: "aux tc 1" or a trailing space gives none.
    if (text == catalogue::preference_text(field)) {
      return field;
    }
  }
  return std::nullopt;
}

std::optional<TimecodeField> picture_timecode_from_preference(std::string_view text) {
  return for_picture(sound_timecode_from_preference(text));
}

std::optional<TimecodeField> sound_timecode_from_tag(int tag) {
  // The tag is an index into tagged_timecodes, so 3 gives sound, while -1 and 4 give none before
  // the array is touched.
  if (tag < 0 || static_cast<std::size_t>(tag) >= tagged_timecodes.size()) {
    return std::nullopt;
  }
  return tagged_timecodes[static_cast<std::size_t>(tag)];
}

std::optional<TimecodeField> picture_timecode_from_tag(int tag) {
  return for_picture(sound_timecode_from_tag(tag));
}

std::optional<TrimPreference> trim_preference_from_text(std::string_view text) {
  for (const TrimPreference trim : trim_preferences) {
    if (text == trim_preference_text(trim)) {
      return trim;
    }
  }
  return std::nullopt;
}

CameraAudio camera_audio_from_text(std::string_view text) {
  return text == drop_camera_audio_text ? CameraAudio::drop : CameraAudio::keep;
}

NewBins new_bins_from_text(std::string_view text) {
  return text == all_clips_text ? NewBins::all_clips : NewBins::synced_clips;
}

LogNotesSource lognotes_from_text(std::string_view text) {
  return text == sound_lognotes_text ? LogNotesSource::sound : LogNotesSource::picture;
}

session::TimecodeSettings opening_timecodes(const SyncEngine& engine) {
  session::TimecodeSettings timecodes;
  // An unset preference leaves the default of TimecodeSettings in place; a set one that cannot be
  // read gives source, and so does "Sound TC" for the picture.
  if (engine.video_timecode_preference) {
    timecodes.picture = picture_timecode_from_preference(*engine.video_timecode_preference)
                            .value_or(session::Timecode::source);
  }
  if (engine.audio_timecode_preference) {
    timecodes.sound = sound_timecode_from_preference(*engine.audio_timecode_preference)
                          .value_or(session::Timecode::source);
  }
  return timecodes;
}

session::SyncSettings sync_settings(const SyncEngine& engine) {
  session::SyncSettings settings;
  settings.timecodes = opening_timecodes(engine);
  settings.offset_frames = engine.offset_adjustment;
  settings.trim = engine.trim_preference;
  settings.name_after =
      engine.use_video_clip_name ? session::ClipName::picture : session::ClipName::sound;
  settings.add_synced_to_names = engine.add_synced_to_clip_name;
  settings.log_notes = lognotes_from_text(engine.lognotes_choice);
  settings.camera_audio = camera_audio_from_text(engine.camera_audio_choice);
  settings.new_bins = new_bins_from_text(engine.add_to_new_bins_pref);
  settings.make_multiclips = engine.make_multiclips;
  settings.multiclip_angles = engine.number_of_multiclip_angles;
  settings.camera_audio_tracks = engine.camera_audio_tracks;
  return settings;
}

}  // namespace pairloom
