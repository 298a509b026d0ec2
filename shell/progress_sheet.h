#pragma once
// The progress sheet: the engine's progress message and bar while an
// operation runs, and a Cancel button when the operation can be stopped.

#include <QDialog>
#include <functional>

#include "shell/worker_host.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tandrel::shell {

class ProgressSheet final : public QDialog {
 public:
  explicit ProgressSheet(QWidget* parent);

  // Starts a new operation: the message, an indeterminate bar, and Cancel
  // shown when `cancellable`.
  void begin(const QString& message, bool cancellable);
  void show_progress(const ProgressState& state);
  // Called when the user presses Cancel (or Escape) on a cancellable operation.
  void set_cancel_handler(std::function<void()> handler) { on_cancel_ = std::move(handler); }

  [[nodiscard]] QString message() const;
  [[nodiscard]] QPushButton* cancel_button() const { return cancel_; }

  // Escape asks to cancel; the sheet stays until the operation ends.
  void reject() override;

 private:
  QLabel* message_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  std::function<void()> on_cancel_;
};

}  // namespace tandrel::shell
