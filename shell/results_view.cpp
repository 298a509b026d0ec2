#include "shell/results_view.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

namespace tandrel::shell {
namespace {

using pairloom::session::ClipOutcome;

QString escaped(const std::string& text) {
  return QString::fromStdString(text).toHtmlEscaped();
}

QString timecode_or_none(const std::optional<std::string>& timecode) {
  return timecode ? escaped(*timecode) : QObject::tr("none");
}

QString named_sound(const pairloom::bins::SoundNamed& sound) {
  return QObject::tr("<b>%1</b> at %2, in %3")
      .arg(escaped(sound.name), timecode_or_none(sound.timecode),
           sound.bin_path.empty() ? QObject::tr("no bin") : escaped(sound.bin_path));
}

const std::initializer_list<std::pair<OutcomeFilter, const char*>> filter_names = {
    {OutcomeFilter::all, QT_TRANSLATE_NOOP("ResultsView", "&All")},
    {OutcomeFilter::synced, QT_TRANSLATE_NOOP("ResultsView", "S&ynced")},
    {OutcomeFilter::not_synced, QT_TRANSLATE_NOOP("ResultsView", "&Not Synced")},
    {OutcomeFilter::look_again, QT_TRANSLATE_NOOP("ResultsView", "Look &Again")}};

}  // namespace

QString details_of(const ResultRow& row) {
  const ClipOutcome& outcome = row.outcome;
  QString html = QObject::tr("<p><b>%1</b> in %2</p>")
                     .arg(escaped(outcome.picture_name), outcome.picture_bin_path.empty()
                                                             ? QObject::tr("no bin")
                                                             : escaped(outcome.picture_bin_path));
  html +=
      QObject::tr("<p>Picture timecode: %1<br>").arg(timecode_or_none(outcome.picture_timecode));
  html += QObject::tr("Sound timecode: %1</p>")
              .arg(outcome.chosen ? timecode_or_none(outcome.chosen->timecode)
                                  : QObject::tr("none chosen"));
  if (outcome.chosen) {
    html += QObject::tr("<p>Sound: %1</p>").arg(named_sound(*outcome.chosen));
  }
  if (outcome.sync_offset) {
    const QString timecode =
        row.timebase
            ? QStringLiteral(" (%1)").arg(offset_timecode(*outcome.sync_offset, *row.timebase))
            : QString();
    html += QObject::tr("<p>Offset: %1 frames%2</p>").arg(*outcome.sync_offset).arg(timecode);
  }
  if (outcome.reason) {
    html += QObject::tr("<p>Why not synced: %1</p>").arg(escaped(outcome.reason->text));
  }
  for (const std::string& warning : outcome.warnings) {
    html += QObject::tr("<p>Look again: %1</p>").arg(escaped(warning));
  }
  if (!outcome.candidate_sounds.empty()) {
    html += QObject::tr("<p>Candidates over the picture\u2019s timecode:</p><ul>");
    for (const auto& candidate : outcome.candidate_sounds) {
      html += QStringLiteral("<li>") + named_sound(candidate) + QStringLiteral("</li>");
    }
    html += QStringLiteral("</ul>");
  }
  return html;
}

ResultsView::ResultsView(QWidget* parent)
    : QWidget(parent),
      model_(new ResultsModel(this)),
      filter_(new ResultsFilter(this)),
      filters_(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("resultsView"));
  filter_->setSourceModel(model_);

  auto* bar = new QHBoxLayout;
  for (const auto& [filter, name] : filter_names) {
    auto* button = new QPushButton(tr(name), this);
    button->setObjectName(QStringLiteral("filter%1").arg(static_cast<int>(filter)));
    button->setCheckable(true);
    button->setAutoDefault(false);
    filters_->addButton(button, static_cast<int>(filter));
    bar->addWidget(button);
  }
  filters_->button(static_cast<int>(OutcomeFilter::all))->setChecked(true);
  connect(filters_, &QButtonGroup::idClicked, this,
          [this](int id) { filter_->set_filter(static_cast<OutcomeFilter>(id)); });
  bar->addStretch(1);
  // Made in reading order, which the keyboard follows.
  search_ = new QLineEdit(this);
  table_ = new QTableView(this);
  details_ = new QTextBrowser(this);
  empty_ = new QLabel(this);
  auto* search_label = new QLabel(tr("Sea&rch:"), this);
  search_label->setBuddy(search_);
  search_->setObjectName(QStringLiteral("resultsSearch"));
  search_->setPlaceholderText(tr("Clip, sound or bin"));
  search_->setClearButtonEnabled(true);
  search_->setMinimumWidth(search_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 24);
  connect(search_, &QLineEdit::textChanged, filter_, &ResultsFilter::set_search);
  bar->addWidget(search_label);
  bar->addWidget(search_, 1);

  table_->setObjectName(QStringLiteral("resultsTable"));
  table_->setModel(filter_);
  table_->setSortingEnabled(true);
  table_->sortByColumn(-1, Qt::AscendingOrder);  // the catalogue's order until asked
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setAlternatingRowColors(true);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { show_details(); });

  details_->setObjectName(QStringLiteral("resultDetails"));
  details_->setOpenLinks(false);
  empty_->setObjectName(QStringLiteral("resultsEmpty"));
  empty_->setWordWrap(true);
  empty_->setAlignment(Qt::AlignCenter);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(table_);
  split->addWidget(details_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  split->setChildrenCollapsible(false);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(empty_);
  layout->addWidget(split, 1);
  static_cast<void>(clear(tr("Sync the bins to see every clip here.")));
}

std::vector<ResultRow> ResultsView::show_rows(std::vector<ResultRow> rows, RowsOf rows_of) {
  search_->clear();
  set_filter(OutcomeFilter::all);
  std::vector<ResultRow> shown_before = model_->set_rows(std::move(rows), rows_of);
  // Widths from the rows in view: measuring text is slow, and a big
  // project's table must open at once.
  table_->horizontalHeader()->setResizeContentsPrecision(0);
  table_->resizeColumnsToContents();
  for (int column = 0; column < ResultsModel::note; ++column) {
    table_->setColumnWidth(column, std::min(table_->columnWidth(column), 260));
  }
  table_->setColumnHidden(ResultsModel::confidence, !model_->has_confidence());
  empty_->setVisible(model_->rowCount() == 0);
  empty_->setText(rows_of == RowsOf::clip_items ? tr("No clip items to list.")
                                                : tr("No picture clips to list."));
  show_counts();
  show_details();
  return shown_before;
}

std::vector<ResultRow> ResultsView::clear(const QString& why) {
  std::vector<ResultRow> shown_before = model_->set_rows({});
  empty_->setText(why);
  empty_->show();
  show_counts();
  show_details();
  return shown_before;
}

void ResultsView::set_filter(OutcomeFilter filter) {
  filters_->button(static_cast<int>(filter))->setChecked(true);
  filter_->set_filter(filter);
}

void ResultsView::set_search(const QString& text) {
  search_->setText(text);
}

QPushButton& ResultsView::filter_button(OutcomeFilter filter) const {
  return *static_cast<QPushButton*>(filters_->button(static_cast<int>(filter)));
}

QString ResultsView::details() const {
  return details_->toPlainText();
}

void ResultsView::show_counts() {
  for (const auto& [filter, name] : filter_names) {
    filter_button(filter).setText(
        QStringLiteral("%1 (%2)").arg(tr(name)).arg(model_->count(filter)));
  }
}

void ResultsView::show_details() {
  const QModelIndex current = table_->currentIndex();
  if (!current.isValid()) {
    details_->setHtml(tr("<p>Select a clip to see its timecodes and candidates.</p>"));
    return;
  }
  details_->setHtml(details_of(model_->row(filter_->mapToSource(current).row())));
}

}  // namespace tandrel::shell
