#pragma once
// The command line's words for the timecodes ("source", "aux1", "aux2",
// "sound"), taken from the engine's one table of timecode names.

#include <string>
#include <vector>

namespace tandrel {

// The words --video-tc accepts (no "sound": picture has no sound timecode)
// and those --audio-tc accepts.
[[nodiscard]] std::vector<std::string> picture_timecode_words();
[[nodiscard]] std::vector<std::string> sound_timecode_words();

// The engine's preference text of a word ("aux1" gives "Aux TC 1"); empty for
// a word that names no timecode.
[[nodiscard]] std::string timecode_preference_of_word(const std::string& word);

}  // namespace tandrel
