#pragma once
// The report of the last syncing run, in its own tab: its summary (`message`)
// and its lines (`text`) exactly as the run wrote them, wrapped to the tab's
// width; find (Ctrl+F, then Enter and Shift+Enter, F3 and Shift+F3), the
// caret keys (Ctrl+Home, Ctrl+End) and Save Report.

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tandrel::shell {

class ReportView final : public QWidget {
 public:
  explicit ReportView(QWidget* parent = nullptr);

  void show_report(const QString& message, const QString& text);
  void clear();
  // True from show_report until clear. A long report's lines arrive in the
  // view over a few turns of the event loop (`shown_whole`).
  [[nodiscard]] bool has_report() const { return has_report_; }
  [[nodiscard]] bool shown_whole() const { return shown_up_to_ >= raw_text_.size(); }

  [[nodiscard]] QString message() const;
  [[nodiscard]] QString text() const;
  // The report as it is saved: the summary, then the lines (as the command
  // line writes its report file).
  [[nodiscard]] QString saved_text() const;

  // Finds `wanted` after the selection (before it, `backwards`), going round
  // the end; false, selecting nothing new, when the report does not hold it.
  bool find(const QString& wanted, bool backwards = false);
  // Puts the caret in the find field.
  void start_finding();

  // Called by Save Report (the window asks where and writes).
  std::function<void()> save_requested;

  [[nodiscard]] QPlainTextEdit& text_view() const { return *text_; }
  [[nodiscard]] QLineEdit& find_field() const { return *find_; }

 private:
  void find_from_field(bool backwards);
  void show_next_piece();

  QLabel* message_;
  QLineEdit* find_;
  QLabel* not_found_;
  QPushButton* save_;
  QPlainTextEdit* text_;
  QString raw_message_;
  QString raw_text_;
  bool has_report_ = false;
  // How much of `raw_text_` the view holds; a new report or clear() stops the
  // pieces of the one before (their generation is over).
  qsizetype shown_up_to_ = 0;
  int generation_ = 0;
};

}  // namespace tandrel::shell
