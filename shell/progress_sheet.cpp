/*
 * Shows the message and bar of a running operation, with a Cancel button that passes the request
 * on once. A button that is visible but disabled marks a cancel under way: show_progress then
 * leaves the message alone, and reject does nothing. begin resets this state for the next
 * operation.
 */
#include "shell/progress_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tandrel::shell {
namespace {

// Clamped before the cast, which is undefined for a double outside int: 2.5 gives 3, -4 gives 0
// and 3e9 gives 2147483647.
int bar_units(double value) {
  constexpr double top = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(std::round(value), 0.0, top));
}

}  // namespace

ProgressSheet::ProgressSheet(QWidget* parent)
    : QDialog(parent),
      message_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton(tr("Cancel"), this)) {
  setObjectName(QStringLiteral("progressSheet"));
  setWindowTitle(tr("Working"));
  message_->setObjectName(QStringLiteral("progressMessage"));
  message_->setWordWrap(true);
  message_->setMinimumWidth(420);
  bar_->setObjectName(QStringLiteral("progressIndicator"));
  bar_->setTextVisible(false);
  cancel_->setObjectName(QStringLiteral("cancelButton"));
  // Otherwise Enter in the dialog could press Cancel.
  cancel_->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message_);
  layout->addWidget(bar_);
  layout->addLayout(buttons);

  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (on_cancel_) {
      cancel_->setEnabled(false);
      message_->setText(tr("Cancelling\u2026"));
      on_cancel_();
    }
  });
}

void ProgressSheet::begin(const QString& message, bool cancellable) {
  message_->setText(message);
  bar_->setRange(0, 0);
  bar_->setValue(0);
  cancel_->setVisible(cancellable);
  cancel_->setEnabled(cancellable);
}

void ProgressSheet::show_progress(const ProgressState& state) {
  if (!cancel_->isVisible() || cancel_->isEnabled()) {
    message_->setText(state.message);
  }
  if (state.indeterminate || state.maximum <= 0) {
    bar_->setRange(0, 0);
  } else {
    bar_->setRange(0, bar_units(state.maximum));
    // Set after the range, since QProgressBar ignores a value outside it; for the same reason 13
    // of 12 is shown as 12.
    bar_->setValue(std::min(bar_units(state.value), bar_->maximum()));
  }
}

QString ProgressSheet::message() const {
  return message_->text();
}

// Escape and the window's close button end up here. The base version is not called, so the sheet
// stays open while the operation winds down.
void ProgressSheet::reject() {
  if (cancel_->isVisible() && cancel_->isEnabled()) {
    cancel_->click();
  }
}

}  // namespace tandrel::shell
