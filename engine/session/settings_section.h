#pragma once
// The report's last section: the settings a run was made with, so that a
// report read later says how it was made.

#include <string>

#include "engine/session/sync_settings.h"

namespace pairloom::session {

// Which run the settings made: bin syncing reads every setting, sequence
// syncing the timecodes, the offset and the camera audio tracks.
enum class RunKind { bins, sequence };

// The heading line "Settings:", then one line per setting that `kind` reads
// ("Video timecode: Source TC", "Offset: 0 frames", ...), then an empty line.
[[nodiscard]] std::string settings_section(const SyncSettings& settings, RunKind kind);

}  // namespace pairloom::session
