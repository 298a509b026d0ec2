#pragma once
// The progress bar of a command's run, watching the process engine: drawn on
// standard error when it is a terminal and the command is neither quiet nor
// verbose (the trace then takes standard error), and taken off the engine when
// the run ends, since the engine outlives it.

#include <memory>

#include "cli/command.h"
#include "cli/progress_bar.h"
#include "engine/sync_engine.h"

namespace tandrel {

class RunProgress {
 public:
  RunProgress(pairloom::SyncEngine& engine, const CommandContext& context);
  ~RunProgress();
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  // Clears the bar's line after a step of the run, if there is a bar.
  void finish();

 private:
  pairloom::SyncEngine& engine_;
  std::unique_ptr<ProgressBar> bar_;
};

}  // namespace tandrel
