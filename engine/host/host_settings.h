#pragma once
// The host's texts read as the session's settings. A script layer sets its
// choices as texts ("Aux TC 1", "no", "all", "audio"); they are read here and
// in the field table, nowhere below.

#include "engine/session/sync_settings.h"

namespace pairloom {

class SyncEngine;

// The timecodes that opening checks: the two preference texts, a text that
// names no timecode read as Source TC. The engine's own timecode check then
// reads the texts (or the window's radio tags) as they are.
[[nodiscard]] session::TimecodeSettings opening_timecodes(const SyncEngine& engine);

}  // namespace pairloom
