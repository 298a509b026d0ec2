#pragma once
// Sequence syncing as the window reaches it. The engine's sequence syncing
// operation (SyncEngine::tandrel_sequences) is found at compile time: with an
// engine that lacks it, the window offers "Sync Sequence" disabled.

namespace pairloom {
class SyncEngine;
}

namespace tandrel::shell {

// True when this build's engine can sync a sequence.
[[nodiscard]] bool sequence_syncing_available();

// Runs the engine's sequence syncing on `engine`; does nothing when
// sequence_syncing_available() is false.
void sync_sequence(pairloom::SyncEngine& engine);

}  // namespace tandrel::shell
