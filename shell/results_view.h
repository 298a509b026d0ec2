#pragma once
// The results of the last sync as a table an editor works through: filter
// buttons (all, synced, not synced, look again) with their counts, a search
// over names and bins, the table, and the details of the selected clip (both
// timecodes, the sound chosen, the candidates with their bins).

#include <QWidget>
#include <vector>

#include "shell/results_model.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextBrowser;

namespace tandrel::shell {

class ResultsView final : public QWidget {
 public:
  explicit ResultsView(QWidget* parent = nullptr);

  // Shows `rows` with every filter off. Both return the rows shown before,
  // for the caller to destroy away from the window's thread.
  [[nodiscard]] std::vector<ResultRow> show_rows(std::vector<ResultRow> rows,
                                                 RowsOf rows_of = RowsOf::picture_clips);
  // Empties the table, saying why in its place.
  [[nodiscard]] std::vector<ResultRow> clear(const QString& why);

  void set_filter(OutcomeFilter filter);
  void set_search(const QString& text);

  [[nodiscard]] const ResultsModel& model() const { return *model_; }
  [[nodiscard]] const ResultsFilter& shown() const { return *filter_; }
  [[nodiscard]] QTableView& table() const { return *table_; }
  [[nodiscard]] QPushButton& filter_button(OutcomeFilter filter) const;
  // The details of the selected row; empty when none is selected.
  [[nodiscard]] QString details() const;

 private:
  void show_counts();
  void show_details();

  ResultsModel* model_;
  ResultsFilter* filter_;
  QButtonGroup* filters_;
  QLineEdit* search_ = nullptr;
  QTableView* table_ = nullptr;
  QTextBrowser* details_ = nullptr;
  QLabel* empty_ = nullptr;
};

// The details of one clip as the details pane shows them (rich text).
[[nodiscard]] QString details_of(const ResultRow& row);

}  // namespace tandrel::shell
