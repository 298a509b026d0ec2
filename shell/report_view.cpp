/*
 * Shows a run's summary and lines in a read-only view and lets the user search them or ask for a
 * save. The report is held twice: the raw strings keep it unchanged for saving, while the label
 * and the text view hold what is displayed. Long text enters the view in pieces, each queued by
 * the one before, and a search covers just the pieces that have arrived. show_report and clear
 * both advance the generation, which is how a queued piece learns that its report is gone.
 */
#include "shell/report_view.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace tandrel::shell {

ReportView::ReportView(QWidget* parent)
    : QWidget(parent),
      message_(new QLabel(this)),
      find_(new QLineEdit(this)),
      not_found_(new QLabel(this)),
      save_(new QPushButton(tr("Sa&ve Report\u2026"), this)),
      text_(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("reportView"));
  message_->setObjectName(QStringLiteral("reportMessage"));
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont summary = message_->font();
  summary.setBold(true);
  message_->setFont(summary);

  auto* find_label = new QLabel(tr("&Find:"), this);
  find_label->setBuddy(find_);
  find_->setObjectName(QStringLiteral("reportFind"));
  find_->setClearButtonEnabled(true);
  find_->setPlaceholderText(tr("Enter: next, Shift+Enter: previous"));
  connect(find_, &QLineEdit::returnPressed, this, [this] { find_from_field(false); });
  // Bound to the field alone, so Shift+Return searches backwards only while the field has the
  // focus. The shortcut takes the key before the field can report it as a plain Enter.
  auto* previous = new QShortcut(QKeySequence(QStringLiteral("Shift+Return")), find_);
  previous->setContext(Qt::WidgetShortcut);
  connect(previous, &QShortcut::activated, this, [this] { find_from_field(true); });
  not_found_->setObjectName(QStringLiteral("reportNotFound"));
  save_->setObjectName(QStringLiteral("saveReportButton"));
  save_->setAutoDefault(false);
  save_->setEnabled(false);
  // The callback is looked up at each click, so it may be set after construction; until then a
  // click does nothing.
  connect(save_, &QPushButton::clicked, this, [this] {
    if (save_requested) {
      save_requested();
    }
  });

  text_->setObjectName(QStringLiteral("reportText"));
  text_->setReadOnly(true);
  // Read-only, yet the caret moves by keyboard: Ctrl+Home and Ctrl+End work.
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // With no horizontal bar, an overlong word such as a path would run out of reach if the wrap
  // mode above could not break it anywhere.
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  // These keys work while the focus is in this view or in one of its children, and stay free for
  // other parts of the window.
  const auto add_shortcut = [this](const QKeySequence& keys, auto call) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, call);
  };
  add_shortcut(QKeySequence::Find, [this] { start_finding(); });
  add_shortcut(QKeySequence::FindNext, [this] { find_from_field(false); });
  add_shortcut(QKeySequence::FindPrevious, [this] { find_from_field(true); });

  auto* bar = new QHBoxLayout;
  bar->addWidget(find_label);
  bar->addWidget(find_, 1);
  bar->addWidget(not_found_);
  bar->addStretch(1);
  bar->addWidget(save_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message_);
  layout->addLayout(bar);
  layout->addWidget(text_, 1);
  clear();
}

void ReportView::show_report(const QString& message, const QString& text) {
  raw_message_ = message;
  raw_text_ = text;
  has_report_ = true;
  message_->setText(message.trimmed());
  not_found_->clear();
  save_->setEnabled(true);
  // Ends any chain of pieces still queued for the previous report, before the position is reset
  // for this one.
  ++generation_;
  text_->clear();
  shown_up_to_ = 0;
  if (text.trimmed().isEmpty()) {
    text_->setPlainText(tr("Nothing more to report."));
    // Marks the report as whole, so shown_whole() holds even though the view shows a substitute
    // sentence; saved_text() still returns the original blanks.
    shown_up_to_ = raw_text_.size();
    return;
  }
  show_next_piece();
}

// A long report goes in by pieces of whole lines, the window's events running
// between them.
void ReportView::show_next_piece() {
  constexpr qsizetype piece = 16 * 1024;
  const bool first = shown_up_to_ == 0;
  qsizetype end = raw_text_.size();
  // With 40000 characters and a line end at 16400, the first piece is 0 to 16400 without that line
  // end, which then opens the second piece. If no line end follows the limit, the whole rest goes
  // in at once.
  if (end - shown_up_to_ > piece) {
    const qsizetype line_end = raw_text_.indexOf(QLatin1Char('\n'), shown_up_to_ + piece);
    end = line_end < 0 ? raw_text_.size() : line_end;
  }
  const QString lines = raw_text_.mid(shown_up_to_, end - shown_up_to_);
  if (first) {
    text_->setPlainText(lines);
  } else {
    // A separate cursor leaves the view's own selection from being replaced. The piece brings its
    // own leading line end, so appending it as a new paragraph would add a blank line.
    QTextCursor at_end(text_->document());
    at_end.movePosition(QTextCursor::End);
    at_end.insertText(lines);
  }
  shown_up_to_ = end;
  if (shown_up_to_ < raw_text_.size()) {
    // A zero timer runs after control returns to the event loop, and is dropped if the view is
    // destroyed. Without the generation check, a stale call would start a second chain on the new
    // report.
    QTimer::singleShot(0, this, [this, generation = generation_] {
      if (generation == generation_) {
        show_next_piece();
      }
    });
  }
}

void ReportView::clear() {
  ++generation_;
  shown_up_to_ = 0;
  raw_message_.clear();
  raw_text_.clear();
  has_report_ = false;
  message_->setText(tr("The report of the next sync shows here."));
  text_->clear();
  not_found_->clear();
  save_->setEnabled(false);
}

QString ReportView::message() const {
  return message_->text();
}

QString ReportView::text() const {
  return text_->toPlainText();
}

// Built from the raw strings, so it is complete even while pieces are still arriving.
QString ReportView::saved_text() const {
  return raw_message_ + raw_text_;
}

// Starts at the view's caret and ignores case, as no case flag is given. A match becomes the new
// selection, so repeating the call moves on to the next one.
bool ReportView::find(const QString& wanted, bool backwards) {
  if (wanted.isEmpty()) {
    return false;
  }
  const QTextDocument::FindFlags flags =
      backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  if (text_->find(wanted, flags)) {
    not_found_->clear();
    return true;
  }
  // Round the end: from the other end of the report.
  const QTextCursor kept = text_->textCursor();
  QTextCursor from(text_->document());
  from.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
  text_->setTextCursor(from);
  if (text_->find(wanted, flags)) {
    not_found_->clear();
    return true;
  }
  // Both tries failed: the caret and selection go back to where the user had them.
  text_->setTextCursor(kept);
  not_found_->setText(tr("Not found"));
  return false;
}

void ReportView::start_finding() {
  find_->setFocus(Qt::ShortcutFocusReason);
  find_->selectAll();
}

// With nothing to search for, F3 leads to the field instead.
void ReportView::find_from_field(bool backwards) {
  if (find_->text().isEmpty()) {
    start_finding();
    return;
  }
  find(find_->text(), backwards);
}

}  // namespace tandrel::shell
