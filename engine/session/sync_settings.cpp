/*
 * Brings settings into range and translates between settings and their text. within_ranges
 * corrects values without reporting it, while the parsing functions tell the caller about bad
 * input through their return value. The offset rule, word and name functions pass straight on to
 * the catalogue, which decides the wording.
 */
#include "engine/session/sync_settings.h"

#include <array>
#include <cmath>

#include "engine/media/media_location.h"
#include "engine/soundbins/sound_matcher.h"

namespace pairloom::session {
namespace {

constexpr std::array all_timecodes = {Timecode::source, Timecode::aux1, Timecode::aux2,
                                      Timecode::sound};

}  // namespace

SyncSettings within_ranges(SyncSettings settings) {
  settings.offset_frames = offset_frames_range.clamp(settings.offset_frames);
  settings.multiclip_angles = multiclip_angles_range.clamp(settings.multiclip_angles);
  settings.camera_audio_tracks = camera_audio_tracks_range.clamp(settings.camera_audio_tracks);
  // A picture can't be matched on the sound timecode, which picture_timecode_words doesn't offer
  // either, so it falls back to source.
  if (settings.timecodes.picture == Timecode::sound) {
    settings.timecodes.picture = Timecode::source;
  }
  // Must come before the clamp: fmax ignores a NaN, which would turn into a threshold of 0. Finite
  // values are only clamped, so 1.7 becomes 1.
  if (!std::isfinite(settings.sound_threshold)) {
    settings.sound_threshold = default_sound_threshold;
  }
  settings.sound_threshold = std::fmin(1.0, std::fmax(0.0, settings.sound_threshold));
  return settings;
}

std::variant<OffsetRule, std::string> parse_offset_rule(std::string_view text) {
  return catalogue::parse_offset_rule(text);
}

std::string offset_rule_text(const OffsetRule& rule) {
  return catalogue::offset_rule_text(rule);
}

std::optional<std::string> media_root_problem(std::string_view text) {
  // No value means the text is usable. Otherwise a missing equals sign gets its own message, and
  // other failures share the one about paths.
  if (media::parse_media_root(text)) {
    return std::nullopt;
  }
  if (text.find('=') == std::string_view::npos) {
    return "\"" + std::string(text) + "\" is not OLD=NEW";
  }
  return "\"" + std::string(text) +
         "\" is not a media root: both sides must be paths, without \"..\" steps";
}

bool sound_sync_available() {
  return soundbins::sound_sync_available();
}

std::optional<Timecode> timecode_from_word(std::string_view word) {
  return catalogue::timecode_from_word(word);
}

std::string_view timecode_word(Timecode timecode) {
  return catalogue::timecode_word(timecode);
}

std::vector<std::string> picture_timecode_words() {
  std::vector<std::string> words;
  for (const Timecode timecode : all_timecodes) {
    if (timecode != Timecode::sound) {
      words.emplace_back(catalogue::timecode_word(timecode));
    }
  }
  return words;
}

std::vector<std::string> sound_timecode_words() {
  std::vector<std::string> words;
  for (const Timecode timecode : all_timecodes) {
    words.emplace_back(catalogue::timecode_word(timecode));
  }
  return words;
}

std::string_view timecode_name(Timecode timecode) {
  return catalogue::preference_text(timecode);
}

}  // namespace pairloom::session
