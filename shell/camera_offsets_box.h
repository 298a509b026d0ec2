#pragma once
// The window's offsets by camera and day: a table of rules, one a row, each a
// camera ("B") or a day and camera ("Day 2/B") and its offset in frames of
// the sound or as a signed timecode ("-01:00:00:00"). Each row is read with
// the command line's parser; a row that is no rule is named under the table
// and left out.

#include <QGroupBox>
#include <string>
#include <vector>

class QLabel;
class QTableWidget;

namespace tandrel::shell {

class CameraOffsetsBox final : public QGroupBox {
  Q_OBJECT

 public:
  explicit CameraOffsetsBox(QWidget* parent = nullptr);

  // Shows `rules` (as rule texts, "Day 2/B=-01:00:00:00"), one a row, with no
  // signal.
  void show_rules(const std::vector<std::string>& rules);
  // The rows that are rules, as rule texts, in the table's order; names the
  // others under the table.
  [[nodiscard]] std::vector<std::string> read_rules();

 Q_SIGNALS:
  void rulesEdited();

 private:
  void add_row(const QString& camera, const QString& value);

  QTableWidget* table_ = nullptr;
  QLabel* problem_ = nullptr;
  bool showing_ = false;
};

}  // namespace tandrel::shell
