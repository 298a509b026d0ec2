#include "shell/report_view.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tandrel::shell {
namespace {

QPushButton* button_for(QAction* action, QWidget* parent) {
  auto* button = new QPushButton(action->text(), parent);
  button->setObjectName(action->objectName() + QStringLiteral("Button"));
  button->setEnabled(action->isEnabled());
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
  QObject::connect(action, &QAction::changed, button,
                   [button, action] { button->setEnabled(action->isEnabled()); });
  return button;
}

}  // namespace

ReportView::ReportView(QWidget* parent, QAction* save_project, QAction* save_clip_log)
    : QDialog(parent), message_(new QLabel(this)), text_(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("reportView"));
  message_->setObjectName(QStringLiteral("reportMessage"));
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont summary = message_->font();
  summary.setBold(true);
  message_->setFont(summary);
  text_->setObjectName(QStringLiteral("reportText"));
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(button_for(save_project, this), QDialogButtonBox::ActionRole);
  buttons->addButton(button_for(save_clip_log, this), QDialogButtonBox::ActionRole);
  QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
  close->setObjectName(QStringLiteral("closeReportButton"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  addAction(save_project);
  addAction(save_clip_log);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message_);
  layout->addWidget(text_, 1);
  layout->addWidget(buttons);
  resize(860, 560);
}

void ReportView::show_report(const QString& file_name, const QString& message,
                             const QString& text) {
  setWindowTitle(tr("Sync Report \u2014 %1").arg(file_name));
  message_->setText(message.trimmed());
  text_->setPlainText(text.trimmed().isEmpty() ? tr("Nothing more to report.") : text);
  show();
  raise();
  activateWindow();
}

QString ReportView::message() const {
  return message_->text();
}

QString ReportView::text() const {
  return text_->toPlainText();
}

}  // namespace tandrel::shell
