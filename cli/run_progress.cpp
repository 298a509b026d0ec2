/*
 * Passes the engine's progress calls on to a bar that exists only if the constructor made one;
 * without it they do nothing.
 */
#include "cli/run_progress.h"

#include <cstdio>

namespace tandrel {

RunProgress::RunProgress(const CommandContext& context) {
  if (!context.quiet && !context.verbose && ProgressBar::wanted_on_stderr()) {
    bar_ = std::make_unique<ProgressBar>(stderr);
  }
}

void RunProgress::finish() {
  if (bar_) {
    bar_->finish();
  }
}

void RunProgress::progress_start(std::string_view heading, std::int64_t maximum) {
  if (bar_) {
    bar_->progress_started(heading, maximum);
  }
}

// Takes the path of a plain message, which the bar ignores, so waiting leaves the drawn line as it
// is.
void RunProgress::progress_wait(std::string_view text) {
  progress_message(text);
}

void RunProgress::progress_advance() {
  if (bar_) {
    bar_->progress_advanced(1);
  }
}

void RunProgress::progress_message(std::string_view text) {
  if (bar_) {
    bar_->progress_message(text);
  }
}

}  // namespace tandrel
