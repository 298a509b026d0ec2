#pragma once
// The progress bar of tandrel on standard error: one line redrawn in place
// with the engine's current step and how far it has come. It only shows the
// run's progress (cli/run_progress.h) and changes nothing of the run.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tandrel {

class ProgressBar {
 public:
  // Draws on `out`, which should be a terminal.
  explicit ProgressBar(std::FILE* out) : out_(out) {}
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // True when standard error is a terminal: the only place a bar belongs.
  [[nodiscard]] static bool wanted_on_stderr();

  void progress_started(std::string_view message, std::int64_t maximum);
  void progress_advanced(std::int64_t by);
  void progress_message(std::string_view message);

  // Clears the line, so that what follows starts on a clean one.
  void finish();

 private:
  void draw(bool force);

  std::FILE* out_;
  std::string label_;
  std::int64_t maximum_ = 0;
  std::int64_t value_ = 0;
  int drawn_permille_ = -1;
  bool visible_ = false;
};

}  // namespace tandrel
