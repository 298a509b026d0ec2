#pragma once
// The settings of a run as the options of the layer that does it: the one
// mapping of SyncSettings to what bins::sync_bins reads, used by the
// session's runs and by the host interface's.

#include "engine/bins/bin_sync_run.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/session/sync_settings.h"

namespace pairloom::session {

// The bin sync run's options: `settings` with the timecode check's `choice`
// (which names the record fields matched on) and whether the file was
// written by Premiere Pro. Numbers are passed on as they are.
[[nodiscard]] bins::BinSyncOptions bin_sync_options(const SyncSettings& settings,
                                                    const catalogue::TimecodeChoice& choice,
                                                    bool from_premiere);

}  // namespace pairloom::session
