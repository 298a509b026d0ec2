#pragma once
// The table of a run's results: one row per picture clip of a bin sync, from
// what the run says became of it (session::ClipOutcome), or one per clip item
// of a sequence sync (session::ClipitemOutcome, shown in the same form).
// ResultsModel holds the rows;
// ResultsFilter sorts them and keeps those of one kind whose names or bins
// hold the searched text.

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/session/sync_results.h"

namespace tandrel::shell {

// What a row counts as, for the filter buttons: every clip is one of the
// three; `all` shows them all.
enum class OutcomeFilter { all, synced, not_synced, look_again };

// What the rows are: a bin sync's picture clips or a sequence sync's clip
// items.
enum class RowsOf { picture_clips, clip_items };

// A clip's row: what the run says, and the picture's frame rate under the
// run's timecode (none when the picture has none), for its offset as timecode.
// A clip item's row names its sequence and place in `outcome.picture_bin_path`
// and its camera file's timecode in `outcome.picture_timecode`;
// `already_synced` marks one that played its sound before the run.
struct ResultRow {
  pairloom::session::ClipOutcome outcome;
  std::optional<std::int64_t> timebase;
  bool already_synced = false;
};

// The row of a sequence sync's clip item.
[[nodiscard]] ResultRow row_of(pairloom::session::ClipitemOutcome clipitem);

// `frames` at `timebase` frames a second as a signed timecode: "-00:00:01:12".
[[nodiscard]] QString offset_timecode(std::int64_t frames, std::int64_t timebase);
[[nodiscard]] OutcomeFilter filter_of(const pairloom::session::ClipOutcome& outcome);

class ResultsModel final : public QAbstractTableModel {
 public:
  enum Column {
    status,
    name,
    bin,
    sound,
    offset_frames,
    offset_tc,
    // How sure the match by sound was, when the run matched by sound.
    confidence,
    note,
    column_count
  };
  // The role whose values the table sorts by: numbers for the offsets.
  static constexpr int sort_role = Qt::UserRole;

  using QAbstractTableModel::QAbstractTableModel;

  // Shows `rows`; returns the rows shown before, for the caller to destroy
  // away from the window's thread (a big project's rows take a while).
  [[nodiscard]] std::vector<ResultRow> set_rows(std::vector<ResultRow> rows,
                                                RowsOf rows_of = RowsOf::picture_clips);
  [[nodiscard]] RowsOf rows_of() const { return rows_of_; }
  [[nodiscard]] const ResultRow& row(int index) const {
    return rows_[static_cast<std::size_t>(index)];
  }
  // Whether any row was matched by sound (and so has a confidence).
  [[nodiscard]] bool has_confidence() const;
  // How many rows each filter keeps, `all` included.
  [[nodiscard]] int count(OutcomeFilter filter) const;

  [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                    int role) const override;

 private:
  [[nodiscard]] QVariant text(const ResultRow& row, int column) const;
  std::vector<ResultRow> rows_;
  RowsOf rows_of_ = RowsOf::picture_clips;
};

class ResultsFilter final : public QSortFilterProxyModel {
 public:
  explicit ResultsFilter(QObject* parent);
  void set_filter(OutcomeFilter filter);
  // Kept: rows whose picture name, sound name or bin path holds `text`, in
  // any case; the empty text keeps every row.
  void set_search(const QString& text);
  [[nodiscard]] OutcomeFilter filter() const { return filter_; }

 protected:
  [[nodiscard]] bool filterAcceptsRow(int source_row, const QModelIndex& parent) const override;

 private:
  OutcomeFilter filter_ = OutcomeFilter::all;
  QString search_;
};

}  // namespace tandrel::shell
