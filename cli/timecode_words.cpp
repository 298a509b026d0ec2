/*
 * Hands the session's timecode words to the command line and turns the chosen words back into
 * settings.
 */
#include "cli/timecode_words.h"

namespace tandrel {

std::vector<std::string> picture_timecode_words() {
  return pairloom::session::picture_timecode_words();
}

std::vector<std::string> sound_timecode_words() {
  return pairloom::session::sound_timecode_words();
}

pairloom::session::TimecodeSettings timecode_settings(const std::string& picture,
                                                      const std::string& sound) {
  using pairloom::session::Timecode;
  pairloom::session::TimecodeSettings timecodes;
  // Both words go through the same lookup, so nothing here refuses "sound" for the picture; that
  // rests on the option's check.
  timecodes.picture = pairloom::session::timecode_from_word(picture).value_or(Timecode::source);
  timecodes.sound = pairloom::session::timecode_from_word(sound).value_or(Timecode::source);
  return timecodes;
}

}  // namespace tandrel
