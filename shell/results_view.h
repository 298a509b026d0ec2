#pragma once
// The results of the last sync as a table an editor works through: filter
// buttons (all, synced, not synced, look again) with their counts, a search
// over names and bins, the table, and the details of the selected clip (both
// timecodes, the sound chosen, the candidates with their bins).

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/results_model.h"

class QButtonGroup;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextBrowser;

namespace tandrel::shell {

// A sound clip the details pane offers to pick: as the search lists it, and
// the text a pick names it by (its id, else its name).
struct SoundChoice {
  QString shown;
  std::string pick_text;
};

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

  // The sound clips the pick search offers.
  void set_sound_choices(std::vector<SoundChoice> sounds);
  // Selects the row of the picture clip at `picture` (a ClipOutcome's
  // `picture`), showing every row; false when there is none.
  bool select_picture(std::size_t picture);
  // Picks the candidate at `candidate` of the selected row, or the sound the
  // pick search names as it lists it; false when there is none such.
  bool pick_candidate(std::size_t candidate);
  bool pick_searched(const QString& shown);
  // Told of a pick made in the pane: the picture clip's position and the
  // sound's pick text.
  std::function<void(std::size_t picture, const std::string& sound)> on_pick;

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
  QWidget* pick_bar_ = nullptr;
  QLineEdit* pick_search_ = nullptr;
  QCompleter* pick_completer_ = nullptr;
  std::vector<SoundChoice> sounds_;
  QHash<QString, std::size_t> sound_by_shown_;
};

// The details of one clip as the details pane shows them (rich text): each
// candidate with its bin, its overlap and a link "pick:N" to pick it, before
// the reason, so that an ambiguous clip's choices come first.
[[nodiscard]] QString details_of(const ResultRow& row);

}  // namespace tandrel::shell
