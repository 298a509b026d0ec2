/*
 * Turns sync outcomes into table rows and supplies their text, sort keys, counts and filtering.
 * Clip items of a sequence sync are first converted by row_of to the form of a bin sync's clips,
 * so the rest needs a single path. The status text, the counts and ResultsFilter go by filter_of,
 * which keeps them in agreement. ResultsFilter reads rows directly from its source model, not
 * through data().
 */
#include "shell/results_model.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>

namespace tandrel::shell {
namespace {

using pairloom::session::ClipOutcome;
using pairloom::session::ClipOutcomeKind;

QString text_of(const std::string& text) {
  return QString::fromStdString(text);
}

QString status_text(const ResultRow& row) {
  const ClipOutcome& outcome = row.outcome;
  // Tested first because filter_of knows nothing of this flag: such a row is counted and filtered
  // by its outcome like the others.
  if (row.already_synced) {
    return QObject::tr("Already synced");
  }
  switch (filter_of(outcome)) {
    case OutcomeFilter::synced:
      return QObject::tr("Synced");
    case OutcomeFilter::look_again:
      return QObject::tr("Look again");
    // filter_of does not return `all`; it is listed so that the switch names every enumerator.
    case OutcomeFilter::not_synced:
    case OutcomeFilter::all:
      break;
  }
  return QObject::tr("Not synced");
}

// The sound the run chose, or for a clip with several, how many it had.
QString sound_text(const ClipOutcome& outcome) {
  // A lone candidate that was not chosen leaves the cell empty; three of them give "3 candidates".
  if (outcome.chosen) {
    return text_of(outcome.chosen->name);
  }
  if (outcome.sound_name) {
    return text_of(*outcome.sound_name);
  }
  if (outcome.candidate_sounds.size() > 1) {
    return QObject::tr("%n candidates", nullptr, static_cast<int>(outcome.candidate_sounds.size()));
  }
  return {};
}

// Why it was not synced, or what is worth a second look.
QString note_text(const ClipOutcome& outcome) {
  // A reason hides the warnings here, though the details pane shows both. Without a reason,
  // warnings "a" and "b" give "a; b".
  if (outcome.reason) {
    return text_of(outcome.reason->text);
  }
  QStringList warnings;
  for (const std::string& warning : outcome.warnings) {
    warnings << text_of(warning);
  }
  return warnings.join(QStringLiteral("; "));
}

// How sure a match by sound was, when the outcome says (a match by
// timecode has none). Written for outcomes with and without the field.
template <typename Outcome>
std::optional<double> confidence_of(const Outcome& outcome) {
  // The test depends on the template parameter, so an outcome type without the field discards this
  // branch instead of failing to compile.
  if constexpr (requires { outcome.sound_confidence; }) {
    return outcome.sound_confidence;
  } else {
    return std::nullopt;
  }
}

}  // namespace

bool ResultsModel::has_confidence() const {
  return std::any_of(rows_.begin(), rows_.end(),
                     [](const ResultRow& row) { return confidence_of(row.outcome).has_value(); });
}

// The kind is tested before the warnings, so a clip that failed and also has warnings is not
// synced, never look again.
OutcomeFilter filter_of(const ClipOutcome& outcome) {
  if (outcome.kind != ClipOutcomeKind::synced) {
    return OutcomeFilter::not_synced;
  }
  return outcome.warnings.empty() ? OutcomeFilter::synced : OutcomeFilter::look_again;
}

// The check on the timebase also guards the divisions below. For -36 frames at 24, the magnitude
// is 36, which is 1 second and 12 frames: "-00:00:01:12". Two digits are a minimum, so hours may
// grow wider and do not wrap at 24.
QString offset_timecode(std::int64_t frames, std::int64_t timebase) {
  if (timebase <= 0) {
    return {};
  }
  const bool negative = frames < 0;
  // The magnitude, without overflow at the lowest value.
  const auto magnitude = negative ? static_cast<std::uint64_t>(-(frames + 1)) + 1U
                                  : static_cast<std::uint64_t>(frames);
  const auto rate = static_cast<std::uint64_t>(timebase);
  const std::uint64_t seconds = magnitude / rate;
  const auto pad = [](std::uint64_t value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
  };
  return (negative ? QStringLiteral("-") : QString()) + pad(seconds / 3600) + QLatin1Char(':') +
         pad(seconds / 60 % 60) + QLatin1Char(':') + pad(seconds % 60) + QLatin1Char(':') +
         pad(magnitude % rate);
}

// Takes the clip item by value so that its strings and lists can be moved into the row; each field
// must be read before it is moved away.
ResultRow row_of(pairloom::session::ClipitemOutcome clipitem) {
  using pairloom::session::ClipitemMatchKind;
  ResultRow row;
  row.already_synced = clipitem.kind == ClipitemMatchKind::previously_synced;
  row.timebase = clipitem.camera_timebase;
  ClipOutcome& outcome = row.outcome;
  outcome.picture_name = std::move(clipitem.name);
  switch (clipitem.kind) {
    case ClipitemMatchKind::previously_synced:
    case ClipitemMatchKind::synced:
      outcome.kind = ClipOutcomeKind::synced;
      break;
    // Both kinds leave the choice of sound open, so they become ambiguous, which filter_of counts
    // as not synced.
    case ClipitemMatchKind::several:
    case ClipitemMatchKind::multiple_monos:
      outcome.kind = ClipOutcomeKind::ambiguous;
      break;
    case ClipitemMatchKind::not_found:
      outcome.kind = ClipOutcomeKind::no_sound;
      break;
  }
  // A clip item with a reason got no sound: never counted as synced.
  if (clipitem.reason && outcome.kind == ClipOutcomeKind::synced) {
    outcome.kind = ClipOutcomeKind::no_sound;
    // Cleared along with the kind, or status_text would still say "Already synced" for a row
    // counted as not synced.
    row.already_synced = false;
  }
  // The place of a bin path is taken by the sequence and the timecode, so the search for bins
  // finds sequence names too. Both values are filled in by one arg() call, so a "%2" inside a
  // sequence name stays as it is.
  outcome.picture_bin_path = QObject::tr("\u201c%1\u201d at %2")
                                 .arg(text_of(clipitem.sequence), text_of(clipitem.timecode))
                                 .toStdString();
  outcome.picture_timecode = std::move(clipitem.camera_timecode);
  if (clipitem.sound) {
    // Copied here because the next step moves the whole sound, name included, into `chosen`.
    outcome.sound_name = clipitem.sound->name;
  }
  outcome.chosen = std::move(clipitem.sound);
  outcome.candidate_sounds = std::move(clipitem.candidates);
  outcome.sync_offset = clipitem.sync_offset;
  outcome.reason = std::move(clipitem.reason);
  outcome.line = std::move(clipitem.line);
  return row;
}

// After the swap the parameter holds the former rows, which are returned without being copied or
// destroyed here. The swap must stay between the begin and end calls, so that views and the filter
// drop their indexes to the old rows. The header change is announced because two titles depend on
// rows_of_.
std::vector<ResultRow> ResultsModel::set_rows(std::vector<ResultRow> rows, RowsOf rows_of) {
  beginResetModel();
  std::swap(rows_, rows);
  rows_of_ = rows_of;
  endResetModel();
  headerDataChanged(Qt::Horizontal, 0, column_count - 1);
  return rows;
}

// Counts the model's own rows, so neither the search text nor the active filter changes the
// numbers.
int ResultsModel::count(OutcomeFilter filter) const {
  if (filter == OutcomeFilter::all) {
    return static_cast<int>(rows_.size());
  }
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [filter](const ResultRow& row) {
    return filter_of(row.outcome) == filter;
  }));
}

// The table is flat: a valid parent is a cell, and cells have no children. columnCount follows the
// same rule.
int ResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : column_count;
}

QVariant ResultsModel::text(const ResultRow& row, int column) const {
  const ClipOutcome& outcome = row.outcome;
  switch (column) {
    case status:
      return status_text(row);
    case name:
      return text_of(outcome.picture_name);
    case bin:
      return text_of(outcome.picture_bin_path);
    case sound:
      return sound_text(outcome);
    case offset_frames:
      return outcome.sync_offset ? QVariant(QString::number(*outcome.sync_offset)) : QVariant();
    case offset_tc:
      // Needs both the offset and the frame rate; otherwise an empty variant leaves the cell
      // blank.
      return outcome.sync_offset && row.timebase
                 ? QVariant(offset_timecode(*outcome.sync_offset, *row.timebase))
                 : QVariant();
    case confidence:
      if (const std::optional<double> sure = confidence_of(outcome)) {
        // A confidence of 0.873 becomes 87.3, rounded to "87%".
        return QStringLiteral("%1%").arg(qRound(*sure * 100));
      }
      return {};
    case note:
      return note_text(outcome);
    default:
      return {};
  }
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
  // row() indexes the vector unchecked, so the range must be tested before it is called.
  if (!index.isValid() || index.row() >= rowCount()) {
    return {};
  }
  const ResultRow& shown = row(index.row());
  const int column = index.column();
  if (role == Qt::DisplayRole) {
    return text(shown, column);
  }
  if (role == Qt::ToolTipRole && column == note) {
    return text(shown, column);
  }
  if (role == Qt::TextAlignmentRole && (column == offset_frames || column == offset_tc)) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  if (role == sort_role) {
    // Both offset columns sort by the frame count; as text, "10" would come before "9". A row
    // without an offset falls through to text(), whose empty variant the proxy puts last in
    // ascending order.
    if ((column == offset_frames || column == offset_tc) && shown.outcome.sync_offset) {
      return QVariant::fromValue<qlonglong>(*shown.outcome.sync_offset);
    }
    if (column == confidence) {
      // Stands for no confidence, and sorts below a confidence of zero.
      return confidence_of(shown.outcome).value_or(-1.0);
    }
    if (column == status) {
      // Sorts in the order of the enum, not by the translated words, so "Already synced" rows rank
      // level with synced ones.
      return static_cast<int>(filter_of(shown.outcome));
    }
    return text(shown, column);
  }
  return {};
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  switch (section) {
    case status:
      return tr("Status");
    case name:
      return rows_of_ == RowsOf::clip_items ? tr("Clip item") : tr("Clip");
    case bin:
      return rows_of_ == RowsOf::clip_items ? tr("In sequence") : tr("Bin");
    case sound:
      return tr("Sound");
    case offset_frames:
      return tr("Offset (frames)");
    case offset_tc:
      return tr("Offset (TC)");
    case confidence:
      return tr("Confidence");
    case note:
      return tr("Reason or warning");
    default:
      return {};
  }
}

ResultsFilter::ResultsFilter(QObject* parent) : QSortFilterProxyModel(parent) {
  setSortRole(ResultsModel::sort_role);
  setSortCaseSensitivity(Qt::CaseInsensitive);
}

void ResultsFilter::set_filter(OutcomeFilter filter) {
  filter_ = filter;
  invalidateFilter();
}

void ResultsFilter::set_search(const QString& text) {
  // A search of blanks becomes empty and so keeps every row.
  search_ = text.trimmed();
  invalidateFilter();
}

bool ResultsFilter::filterAcceptsRow(int source_row, const QModelIndex& parent) const {
  // The cast is unchecked: the source must be a ResultsModel, as row() is not part of the general
  // model interface.
  const auto* model = static_cast<const ResultsModel*>(sourceModel());
  if (parent.isValid() || model == nullptr) {
    return false;
  }
  const ClipOutcome& outcome = model->row(source_row).outcome;
  // The cheap test goes first, sparing rejected rows the string conversions below.
  if (filter_ != OutcomeFilter::all && filter_of(outcome) != filter_) {
    return false;
  }
  if (search_.isEmpty()) {
    return true;
  }
  const auto holds = [this](const std::string& text) {
    return QString::fromStdString(text).contains(search_, Qt::CaseInsensitive);
  };
  // Only a chosen sound is looked into, so a clip with several open candidates is not found by
  // their names.
  return holds(outcome.picture_name) || holds(outcome.picture_bin_path) ||
         (outcome.chosen && (holds(outcome.chosen->name) || holds(outcome.chosen->bin_path)));
}

}  // namespace tandrel::shell
