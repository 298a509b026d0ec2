/*
 * Moves the window's choices between QSettings, the Preferences struct and the settings of a run.
 * Loading judges each value by itself, falling back to its default or, in a list, leaving the
 * entry out, so one bad entry does not spoil the rest. Saving writes the same keys in the same
 * group, without checks. sync_settings_of turns a Preferences into the engine's terms, parsing the
 * offset rules again from their text and passing the result through within_ranges.
 */
#include "shell/preferences.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <utility>
#include <variant>

namespace tandrel::shell {
namespace {

// A missing key gives an invalid QVariant, whose conversion fails, so it takes the same way out as
// text that is no number. Both ends of the range are allowed. A value outside it is replaced, not
// clamped: with 0 to 2, a stored 5 gives the fallback, not 2.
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
  // A count of 3 admits 0, 1 and 2. It has to grow with the enum, or a new last choice would be
  // saved but read back as the fallback.
  return static_cast<Choice>(
      integer_in(settings, key, 0, count - 1, static_cast<std::int64_t>(fallback)));
}

// Only a missing key gives the fallback; a stored value of another type goes through QVariant's
// own conversion to bool.
bool flag_in(QSettings& settings, const QString& key, bool fallback) {
  const QVariant value = settings.value(key);
  return value.isValid() ? value.toBool() : fallback;
}

// Held in 64 bits to be compared with the ranges. Its negative, -2147483647, serves as the lower
// bound.
constexpr std::int64_t spin_box_maximum = std::numeric_limits<int>::max();

// Narrows and never widens: 1 to 5000000000 becomes 1 to 2147483647, while 1 to 99 stays as it is.
pairloom::session::Range within_spin_box(pairloom::session::Range range) {
  return {std::max(range.minimum, -spin_box_maximum), std::min(range.maximum, spin_box_maximum)};
}

}  // namespace

pairloom::session::Range offset_frames_range() {
  return within_spin_box(pairloom::session::offset_frames_range);
}

pairloom::session::Range multiclip_angles_range() {
  return within_spin_box(pairloom::session::multiclip_angles_range);
}

pairloom::session::Range camera_audio_tracks_range() {
  return within_spin_box(pairloom::session::camera_audio_tracks_range);
}

Preferences load_preferences(QSettings& settings) {
  const Preferences defaults;
  Preferences p;
  // The keys below are read inside this group until endGroup; a return between the two would leave
  // the caller's settings in it.
  settings.beginGroup(QStringLiteral("preferences"));
  p.picture_timecode =
      choice_in(settings, QStringLiteral("pictureTimecode"), 3, defaults.picture_timecode);
  p.sound_timecode =
      choice_in(settings, QStringLiteral("soundTimecode"), 4, defaults.sound_timecode);
  p.offset_frames =
      integer_in(settings, QStringLiteral("offsetFrames"), offset_frames_range().minimum,
                 offset_frames_range().maximum, defaults.offset_frames);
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
  p.multiclip_angles =
      integer_in(settings, QStringLiteral("multiclipAngles"), multiclip_angles_range().minimum,
                 multiclip_angles_range().maximum, defaults.multiclip_angles);
  p.camera_audio_tracks =
      integer_in(settings, QStringLiteral("cameraAudioTracks"), camera_audio_tracks_range().minimum,
                 camera_audio_tracks_range().maximum, defaults.camera_audio_tracks);
  // A list of one entry can come back from an ini file as a plain string; toStringList makes it a
  // list again.
  for (const QString& text : settings.value(QStringLiteral("offsetRules")).toStringList()) {
    const auto rule = pairloom::session::parse_offset_rule(text.toStdString());
    if (const auto* read = std::get_if<pairloom::session::OffsetRule>(&rule);
        read && read->camera) {
      // The rule is kept as the text written from its parsed form, not as it was stored. Texts
      // that do not parse, and rules that name no camera, are dropped.
      p.offset_rules.push_back(pairloom::session::offset_rule_text(*read));
    }
  }
  p.by_sound = choice_in(settings, QStringLiteral("bySound"), 3, defaults.by_sound);
  bool threshold_read = false;
  const double threshold =
      settings.value(QStringLiteral("soundThreshold")).toDouble(&threshold_read);
  // Both ends are allowed. A NaN fails the comparisons and so gives the default as well.
  p.sound_threshold =
      threshold_read && threshold >= 0.0 && threshold <= 1.0 ? threshold : defaults.sound_threshold;
  for (const QString& root : settings.value(QStringLiteral("mediaRoots")).toStringList()) {
    if (!pairloom::session::media_root_problem(root.toStdString())) {
      p.media_roots.push_back(root.toStdString());
    }
  }
  settings.endGroup();
  return p;
}

void save_preferences(QSettings& settings, const Preferences& p) {
  settings.beginGroup(QStringLiteral("preferences"));
  // Enums are stored as numbers, so reordering their values or inserting one would change the
  // meaning of preferences already saved.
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
  QStringList rules;
  for (const std::string& rule : p.offset_rules) {
    rules.push_back(QString::fromStdString(rule));
  }
  settings.setValue(QStringLiteral("offsetRules"), rules);
  settings.setValue(QStringLiteral("bySound"), static_cast<int>(p.by_sound));
  settings.setValue(QStringLiteral("soundThreshold"), p.sound_threshold);
  QStringList roots;
  for (const std::string& root : p.media_roots) {
    roots.push_back(QString::fromStdString(root));
  }
  settings.setValue(QStringLiteral("mediaRoots"), roots);
  settings.endGroup();
}

pairloom::session::TimecodeSettings timecode_settings_of(const Preferences& p) {
  // The radio buttons' tags are the session's timecodes in order.
  return {static_cast<pairloom::session::Timecode>(static_cast<int>(p.picture_timecode)),
          static_cast<pairloom::session::Timecode>(static_cast<int>(p.sound_timecode))};
}

// `p` is the function's own copy: the caller's preferences stay as they were, and the choices
// other than the two timecodes pass through.
Preferences with_timecodes(Preferences p, const pairloom::session::TimecodeSettings& timecodes) {
  p.picture_timecode = static_cast<PictureTimecode>(static_cast<int>(timecodes.picture));
  p.sound_timecode = static_cast<SoundTimecode>(static_cast<int>(timecodes.sound));
  return p;
}

pairloom::session::SyncSettings sync_settings_of(const Preferences& p) {
  using pairloom::session::ClipName;
  pairloom::session::SyncSettings settings;
  settings.timecodes = timecode_settings_of(p);
  settings.offset_frames = p.offset_frames;
  for (const std::string& text : p.offset_rules) {
    auto rule = pairloom::session::parse_offset_rule(text);
    // The same test as on loading, since a Preferences can also be filled by other means; what
    // fails it is left out without a message. The parsed rule can be moved, as the variant ends
    // with this turn of the loop.
    if (auto* read = std::get_if<pairloom::session::OffsetRule>(&rule); read && read->camera) {
      settings.offset_rules.push_back(std::move(*read));
    }
  }
  // There is no default case: a value outside the three would leave the trim that SyncSettings
  // starts with.
  switch (p.trim) {
    case Trim::common_duration:
      settings.trim = pairloom::TrimPreference::common_duration;
      break;
    case Trim::no_trim:
      settings.trim = pairloom::TrimPreference::no_trim;
      break;
    case Trim::full_duration:
      settings.trim = pairloom::TrimPreference::full_duration;
      break;
  }
  settings.camera_audio =
      p.keep_camera_audio ? pairloom::CameraAudio::keep : pairloom::CameraAudio::drop;
  settings.name_after =
      p.name_after == TakeFrom::picture_clip ? ClipName::picture : ClipName::sound;
  settings.add_synced_to_names = p.add_synced_to_names;
  settings.log_notes = p.log_notes_from == TakeFrom::sound_clip ? pairloom::LogNotesSource::sound
                                                                : pairloom::LogNotesSource::picture;
  settings.new_bins = p.new_bins == NewBins::all_clips ? pairloom::NewBins::all_clips
                                                       : pairloom::NewBins::synced_clips;
  // Multiclips are grouped by timecode: not with sync by sound (the command
  // line refuses the two together).
  settings.make_multiclips = p.make_multiclips && p.by_sound == pairloom::session::BySound::off;
  settings.multiclip_angles = p.multiclip_angles;
  settings.camera_audio_tracks = p.camera_audio_tracks;
  settings.by_sound = p.by_sound;
  settings.sound_threshold = p.sound_threshold;
  settings.media_roots = p.media_roots;
  // Comes last so that it gets every field; one set after this would go past it.
  return pairloom::session::within_ranges(settings);
}

}  // namespace tandrel::shell
