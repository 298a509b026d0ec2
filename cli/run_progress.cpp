#include "cli/run_progress.h"

#include <cstdio>

namespace tandrel {

RunProgress::RunProgress(pairloom::SyncEngine& engine, const CommandContext& context)
    : engine_(engine) {
  if (!context.quiet && !context.verbose && ProgressBar::wanted_on_stderr()) {
    bar_ = std::make_unique<ProgressBar>(stderr);
    engine_.progress_observer = bar_.get();
  }
}

RunProgress::~RunProgress() {
  engine_.progress_observer = nullptr;
}

void RunProgress::finish() {
  if (bar_) {
    bar_->finish();
  }
}

}  // namespace tandrel
