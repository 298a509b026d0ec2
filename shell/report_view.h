#pragma once
// The report of a syncing run: its summary (`message`) and its lines
// (`text`), wrapped to the window's width, with the actions that save the
// synced project and the clip log.

#include <QDialog>

class QAction;
class QLabel;
class QPlainTextEdit;

namespace tandrel::shell {

class ReportView final : public QDialog {
 public:
  // The two save actions are the main window's; their shortcuts work here too.
  ReportView(QWidget* parent, QAction* save_project, QAction* save_clip_log);

  // `file_name` is the input's name, for the title.
  void show_report(const QString& file_name, const QString& message, const QString& text);

  [[nodiscard]] QString message() const;
  [[nodiscard]] QString text() const;

 private:
  QLabel* message_;
  QPlainTextEdit* text_;
};

}  // namespace tandrel::shell
