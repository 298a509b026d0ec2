#pragma once
// The command line's words for the timecodes ("source", "aux1", "aux2",
// "sound"), taken from the session's one table of timecode names.

#include <string>
#include <vector>

#include "engine/session/sync_settings.h"

namespace tandrel {

// The words --video-tc accepts (no "sound": picture has no sound timecode)
// and those --audio-tc accepts.
[[nodiscard]] std::vector<std::string> picture_timecode_words();
[[nodiscard]] std::vector<std::string> sound_timecode_words();

// The timecodes named by the words of --video-tc and --audio-tc (already
// checked against the lists above; Source TC for any other word).
[[nodiscard]] pairloom::session::TimecodeSettings timecode_settings(const std::string& picture,
                                                                    const std::string& sound);

}  // namespace tandrel
