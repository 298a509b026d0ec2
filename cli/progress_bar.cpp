#include "cli/progress_bar.h"

#include <unistd.h>

#include <algorithm>

namespace tandrel {
namespace {

constexpr int bar_width = 30;

// The heading of a progress message: up to its first line break, without the
// per-clip count that follows "..." (the bar shows the count).
std::string heading_of(std::string_view message) {
  message = message.substr(0, message.find('\n'));
  const std::size_t dots = message.find("...");
  if (dots != std::string_view::npos) {
    message = message.substr(0, dots + 3);
  }
  return std::string(message.substr(0, 60));
}

}  // namespace

ProgressBar::~ProgressBar() {
  finish();
}

bool ProgressBar::wanted_on_stderr() {
  return ::isatty(STDERR_FILENO) == 1;
}

void ProgressBar::progress_started(std::string_view message, std::int64_t maximum) {
  label_ = heading_of(message);
  maximum_ = std::max<std::int64_t>(maximum, 0);
  value_ = 0;
  draw(true);
}

void ProgressBar::progress_advanced(std::int64_t by) {
  value_ += by;
  draw(false);
}

void ProgressBar::progress_message(std::string_view /*message*/) {}

void ProgressBar::finish() {
  if (visible_) {
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
    visible_ = false;
  }
}

void ProgressBar::draw(bool force) {
  const std::int64_t value = std::clamp<std::int64_t>(value_, 0, maximum_);
  const int permille = maximum_ > 0 ? static_cast<int>(value * 1000 / maximum_) : 0;
  // Redrawing only when the bar moves keeps large runs from flooding the terminal.
  if (!force && permille == drawn_permille_) {
    return;
  }
  drawn_permille_ = permille;
  const int filled = permille * bar_width / 1000;
  std::string line = "\r\033[K" + label_ + " [";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(bar_width - filled), ' ');
  line += "] " + std::to_string(permille / 10) + "%";
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
  visible_ = true;
}

}  // namespace tandrel
