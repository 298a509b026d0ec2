#include "shell/sequence_sync.h"

#include "engine/sync_engine.h"

namespace tandrel::shell {
namespace {

template <typename Engine>
concept SyncsSequences = requires(Engine& engine) {
  engine.tandrel_sequences();
};

// A template, so that the call is compiled only for an engine that has it.
template <typename Engine>
void run_tandrel_sequences(Engine& engine) {
  if constexpr (SyncsSequences<Engine>) {
    engine.tandrel_sequences();
  }
}

}  // namespace

bool sequence_syncing_available() {
  return SyncsSequences<pairloom::SyncEngine>;
}

void sync_sequence(pairloom::SyncEngine& engine) {
  run_tandrel_sequences(engine);
}

}  // namespace tandrel::shell
