#include "shell/preferences.h"

#include <QSettings>
#include <QString>
#include <algorithm>

#include "engine/sync_engine.h"

namespace tandrel::shell {
namespace {

std::int64_t integer_in(QSettings& settings, const QString& key, std::int64_t low,
                        std::int64_t high, std::int64_t fallback) {
  bool ok = false;
  const qlonglong value = settings.value(key).toLongLong(&ok);
  if (!ok || value < low || value > high) {
    return fallback;
  }
  return value;
}

// An enum stored as its number; `count` values from 0.
template <typename Choice>
Choice choice_in(QSettings& settings, const QString& key, int count, Choice fallback) {
  return static_cast<Choice>(
      integer_in(settings, key, 0, count - 1, static_cast<std::int64_t>(fallback)));
}

bool flag_in(QSettings& settings, const QString& key, bool fallback) {
  const QVariant value = settings.value(key);
  return value.isValid() ? value.toBool() : fallback;
}

}  // namespace

Preferences load_preferences(QSettings& settings) {
  const Preferences defaults;
  Preferences p;
  settings.beginGroup(QStringLiteral("preferences"));
  p.picture_timecode =
      choice_in(settings, QStringLiteral("pictureTimecode"), 3, defaults.picture_timecode);
  p.sound_timecode =
      choice_in(settings, QStringLiteral("soundTimecode"), 4, defaults.sound_timecode);
  p.offset_frames = integer_in(settings, QStringLiteral("offsetFrames"), -max_offset_frames,
                               max_offset_frames, defaults.offset_frames);
  p.trim = choice_in(settings, QStringLiteral("trim"), 3, defaults.trim);
  p.keep_camera_audio =
      flag_in(settings, QStringLiteral("keepCameraAudio"), defaults.keep_camera_audio);
  p.name_after = choice_in(settings, QStringLiteral("nameAfter"), 2, defaults.name_after);
  p.add_synced_to_names =
      flag_in(settings, QStringLiteral("addSyncedToNames"), defaults.add_synced_to_names);
  p.log_notes_from =
      choice_in(settings, QStringLiteral("logNotesFrom"), 2, defaults.log_notes_from);
  p.new_bins = choice_in(settings, QStringLiteral("newBins"), 2, defaults.new_bins);
  p.make_multiclips = flag_in(settings, QStringLiteral("makeMulticlips"), defaults.make_multiclips);
  p.multiclip_angles = integer_in(settings, QStringLiteral("multiclipAngles"), min_multiclip_angles,
                                  max_multiclip_angles, defaults.multiclip_angles);
  p.camera_audio_tracks = integer_in(settings, QStringLiteral("cameraAudioTracks"), 0,
                                     max_camera_audio_tracks, defaults.camera_audio_tracks);
  settings.endGroup();
  return p;
}

void save_preferences(QSettings& settings, const Preferences& p) {
  settings.beginGroup(QStringLiteral("preferences"));
  settings.setValue(QStringLiteral("pictureTimecode"), static_cast<int>(p.picture_timecode));
  settings.setValue(QStringLiteral("soundTimecode"), static_cast<int>(p.sound_timecode));
  settings.setValue(QStringLiteral("offsetFrames"), static_cast<qlonglong>(p.offset_frames));
  settings.setValue(QStringLiteral("trim"), static_cast<int>(p.trim));
  settings.setValue(QStringLiteral("keepCameraAudio"), p.keep_camera_audio);
  settings.setValue(QStringLiteral("nameAfter"), static_cast<int>(p.name_after));
  settings.setValue(QStringLiteral("addSyncedToNames"), p.add_synced_to_names);
  settings.setValue(QStringLiteral("logNotesFrom"), static_cast<int>(p.log_notes_from));
  settings.setValue(QStringLiteral("newBins"), static_cast<int>(p.new_bins));
  settings.setValue(QStringLiteral("makeMulticlips"), p.make_multiclips);
  settings.setValue(QStringLiteral("multiclipAngles"), static_cast<qlonglong>(p.multiclip_angles));
  settings.setValue(QStringLiteral("cameraAudioTracks"),
                    static_cast<qlonglong>(p.camera_audio_tracks));
  settings.endGroup();
}

void apply_preferences(const Preferences& p, pairloom::SyncEngine& engine) {
  switch (p.trim) {
    case Trim::common_duration:
      engine.trim_preference = pairloom::TrimPreference::common_duration;
      break;
    case Trim::no_trim:
      engine.trim_preference = pairloom::TrimPreference::no_trim;
      break;
    case Trim::full_duration:
      engine.trim_preference = pairloom::TrimPreference::full_duration;
      break;
  }
  engine.camera_audio_choice = p.keep_camera_audio ? "yes" : "no";
  engine.make_multiclips = p.make_multiclips;
  engine.number_of_multiclip_angles = std::max(p.multiclip_angles, min_multiclip_angles);
  engine.offset_adjustment = p.offset_frames;
  engine.add_to_new_bins_pref = p.new_bins == NewBins::all_clips ? "all" : "synced";
  engine.use_video_clip_name = p.name_after == TakeFrom::picture_clip;
  engine.add_synced_to_clip_name = p.add_synced_to_names;
  engine.lognotes_choice = p.log_notes_from == TakeFrom::sound_clip ? "audio" : "video";
  engine.camera_audio_tracks = p.camera_audio_tracks;
}

}  // namespace tandrel::shell
