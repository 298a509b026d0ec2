/*
 * Joins the results table, its filter buttons and search field, and a details pane where a sound
 * can be picked by hand. Rows go into model_, pass through filter_ and reach the table, so an
 * index from the table belongs to the filter and must be mapped to the source before it is used to
 * read a row. A new current row rewrites the details as HTML. Its links lead to pick_candidate and
 * the typed field leads to pick_searched; both report the choice through on_pick and change no row
 * themselves.
 */
#include "shell/results_view.h"

#include <QButtonGroup>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStringListModel>
#include <QTableView>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

namespace tandrel::shell {
namespace {

using pairloom::session::ClipOutcome;

// Names and timecodes go into HTML, where "A<B" would be read as the start of a tag; it becomes
// "A&lt;B".
QString escaped(const std::string& text) {
  return QString::fromStdString(text).toHtmlEscaped();
}

QString timecode_or_none(const std::optional<std::string>& timecode) {
  return timecode ? escaped(*timecode) : QObject::tr("none");
}

// Returns HTML with its parts already escaped, so callers must not escape it again. All three
// values go in with one arg() call, which leaves a "%1" inside a clip's name alone.
QString named_sound(const pairloom::bins::SoundNamed& sound) {
  return QObject::tr("<b>%1</b> at %2, in %3")
      .arg(escaped(sound.name), timecode_or_none(sound.timecode),
           sound.bin_path.empty() ? QObject::tr("no bin") : escaped(sound.bin_path));
}

// The order here is the order of the buttons, and the enum value serves as the button's id. The
// names are only marked for translation, since this list is built before the program can install a
// translator; tr() is applied when a button's text is set.
const std::initializer_list<std::pair<OutcomeFilter, const char*>> filter_names = {
    {OutcomeFilter::all, QT_TRANSLATE_NOOP("ResultsView", "&All")},
    {OutcomeFilter::synced, QT_TRANSLATE_NOOP("ResultsView", "S&ynced")},
    {OutcomeFilter::not_synced, QT_TRANSLATE_NOOP("ResultsView", "&Not Synced")},
    {OutcomeFilter::look_again, QT_TRANSLATE_NOOP("ResultsView", "Look &Again")}};

}  // namespace

// Builds the details pane's HTML from the row alone, leaving out the paragraphs whose values are
// absent.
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
    html += QObject::tr("<p>Sound: %1%2</p>")
                .arg(named_sound(*outcome.chosen),
                     outcome.picked ? QObject::tr(" (picked by hand)") : QString());
  }
  if (outcome.sync_offset) {
    // An offset of -36 with a timebase of 24 reads "-36 frames (-00:00:01:12)"; without a timebase
    // only the frame count is shown.
    const QString timecode =
        row.timebase
            ? QStringLiteral(" (%1)").arg(offset_timecode(*outcome.sync_offset, *row.timebase))
            : QString();
    html += QObject::tr("<p>Offset: %1 frames%2</p>").arg(*outcome.sync_offset).arg(timecode);
  }
  if (!outcome.candidate_sounds.empty()) {
    html += QObject::tr("<p>Candidates over the picture\u2019s timecode:</p><ul>");
    // The link carries the candidate's position, such as "pick:2" for the third. pick_candidate
    // looks that number up in the same list, so the loop must neither skip nor reorder candidates
    // without changing the link too.
    for (std::size_t i = 0; i < outcome.candidate_sounds.size(); ++i) {
      const auto& candidate = outcome.candidate_sounds[i];
      const QString overlap = candidate.overlap
                                  ? QObject::tr(", overlap %1 frames").arg(*candidate.overlap)
                                  : QString();
      html += QStringLiteral("<li>") + named_sound(candidate) + overlap +
              QStringLiteral(" &mdash; <a href=\"pick:%1\">%2</a></li>")
                  .arg(i)
                  .arg(QObject::tr("Pick"));
    }
    html += QStringLiteral("</ul>");
  }
  if (outcome.reason) {
    html += QObject::tr("<p>Why not synced: %1</p>").arg(escaped(outcome.reason->text));
  }
  for (const std::string& warning : outcome.warnings) {
    html += QObject::tr("<p>Look again: %1</p>").arg(escaped(warning));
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
    // The enum value becomes the id, which the idClicked handler below casts back to a filter.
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
  // The signal also fires when the text is changed by code, so clearing or setting the field is
  // enough to update the filter.
  connect(search_, &QLineEdit::textChanged, filter_, &ResultsFilter::set_search);
  bar->addWidget(search_label);
  bar->addWidget(search_, 1);

  table_->setObjectName(QStringLiteral("resultsTable"));
  // Must come before the connection to selectionModel() below: setting a model gives the table a
  // new selection model, and a connection to the earlier one would not see the changes.
  table_->setModel(filter_);
  table_->setSortingEnabled(true);
  table_->sortByColumn(-1, Qt::AscendingOrder);  // the catalogue's order until asked
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setAlternatingRowColors(true);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  // One height for all rows, taken from the font, so that rows need not be measured one by one.
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Follows the row, not the cell, so moving sideways within a row does not rebuild the details.
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { show_details(); });

  details_->setObjectName(QStringLiteral("resultDetails"));
  // Otherwise the browser would try to open a "pick:" link as a document in place of the details.
  // anchorClicked is still sent.
  details_->setOpenLinks(false);
  empty_->setObjectName(QStringLiteral("resultsEmpty"));
  empty_->setWordWrap(true);
  empty_->setAlignment(Qt::AlignCenter);

  connect(details_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
    if (link.scheme() == QStringLiteral("pick")) {
      // Tells a real 0 from a path that is no number, for which toULongLong also returns 0.
      // "pick:2" has the scheme "pick" and the path "2"; the upper limit is checked in
      // pick_candidate.
      bool number = false;
      const qulonglong candidate = link.path().toULongLong(&number);
      if (number) {
        pick_candidate(static_cast<std::size_t>(candidate));
      }
    }
  });
  // Any sound clip of the file, searched by name, bin or id.
  pick_bar_ = new QWidget(this);
  auto* pick_layout = new QHBoxLayout(pick_bar_);
  pick_layout->setContentsMargins(0, 0, 0, 0);
  pick_search_ = new QLineEdit(pick_bar_);
  pick_search_->setObjectName(QStringLiteral("pickSearch"));
  pick_search_->setPlaceholderText(tr("Any sound clip: name, bin or id"));
  pick_search_->setClearButtonEnabled(true);
  // set_sound_choices casts the completer's model back to QStringListModel, so the two must change
  // together.
  pick_completer_ = new QCompleter(new QStringListModel(pick_search_), pick_search_);
  pick_completer_->setCaseSensitivity(Qt::CaseInsensitive);
  pick_completer_->setFilterMode(Qt::MatchContains);
  // The choices keep the order they are given in, so the completer must not assume a sorted list.
  pick_completer_->setModelSorting(QCompleter::UnsortedModel);
  pick_search_->setCompleter(pick_completer_);
  auto* pick_label = new QLabel(tr("Pic&k sound:"), pick_bar_);
  pick_label->setBuddy(pick_search_);
  auto* pick_button = new QPushButton(tr("Pick"), pick_bar_);
  pick_button->setObjectName(QStringLiteral("pickButton"));
  pick_button->setAutoDefault(false);
  // Shared by the button and Enter. When nothing was picked, the text is selected so that the next
  // typing replaces it.
  const auto pick_typed = [this] {
    if (!pick_searched(pick_search_->text())) {
      pick_search_->selectAll();
    }
  };
  connect(pick_button, &QPushButton::clicked, this, pick_typed);
  connect(pick_search_, &QLineEdit::returnPressed, this, pick_typed);
  pick_layout->addWidget(pick_label);
  pick_layout->addWidget(pick_search_, 1);
  pick_layout->addWidget(pick_button);
  auto* details_box = new QWidget(this);
  auto* details_layout = new QVBoxLayout(details_box);
  details_layout->setContentsMargins(0, 0, 0, 0);
  details_layout->addWidget(details_, 1);
  details_layout->addWidget(pick_bar_);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(table_);
  split->addWidget(details_box);
  // Extra height is shared three to one in favour of the table, and neither pane can be dragged
  // shut.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  split->setChildrenCollapsible(false);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(empty_);
  layout->addWidget(split, 1);
  // Has to come last, as it touches the buttons, the table, the details and the pick bar. The
  // returned rows are dropped because the model was still empty.
  static_cast<void>(clear(tr("Sync the bins to see every clip here.")));
}

// The search and filter are reset first, so that a new run opens with all its rows in view. The
// former rows are handed back for the caller to destroy.
std::vector<ResultRow> ResultsView::show_rows(std::vector<ResultRow> rows, RowsOf rows_of) {
  search_->clear();
  set_filter(OutcomeFilter::all);
  std::vector<ResultRow> shown_before = model_->set_rows(std::move(rows), rows_of);
  // Widths from the rows in view: measuring text is slow, and a big
  // project's table must open at once.
  table_->horizontalHeader()->setResizeContentsPrecision(0);
  table_->resizeColumnsToContents();
  // Every column before the note is held to 260 pixels, so one long name cannot push the others
  // out of view. The note is last and stretches over the rest.
  for (int column = 0; column < ResultsModel::note; ++column) {
    table_->setColumnWidth(column, std::min(table_->columnWidth(column), 260));
  }
  // Decided anew for each run: the column is hidden when no row has a confidence and returns when
  // one does.
  table_->setColumnHidden(ResultsModel::confidence, !model_->has_confidence());
  empty_->setVisible(model_->rowCount() == 0);
  empty_->setText(rows_of == RowsOf::clip_items ? tr("No clip items to list.")
                                                : tr("No picture clips to list."));
  show_counts();
  // Called directly because a model reset drops the current row without the selection model
  // sending a signal; the pane would keep describing a row that is gone.
  show_details();
  return shown_before;
}

// Unlike show_rows, leaves the search text and the chosen filter as they are.
std::vector<ResultRow> ResultsView::clear(const QString& why) {
  std::vector<ResultRow> shown_before = model_->set_rows({});
  empty_->setText(why);
  empty_->show();
  show_counts();
  show_details();
  return shown_before;
}

void ResultsView::set_filter(OutcomeFilter filter) {
  // Checking a button by code does not send idClicked, so the filter itself is set on the next
  // line.
  filters_->button(static_cast<int>(filter))->setChecked(true);
  filter_->set_filter(filter);
}

void ResultsView::set_search(const QString& text) {
  search_->setText(text);
}

QPushButton& ResultsView::filter_button(OutcomeFilter filter) const {
  // The cast holds because the constructor adds nothing but push buttons to the group, one for
  // each filter.
  return *static_cast<QPushButton*>(filters_->button(static_cast<int>(filter)));
}

QString ResultsView::details() const {
  return details_->toPlainText();
}

void ResultsView::set_sound_choices(std::vector<SoundChoice> sounds) {
  sounds_ = std::move(sounds);
  // The map holds positions in sounds_, so the two are rebuilt together; an entry left from a
  // longer list could point past the end of the new one.
  sound_by_shown_.clear();
  QStringList shown;
  shown.reserve(static_cast<qsizetype>(sounds_.size()));
  for (std::size_t i = 0; i < sounds_.size(); ++i) {
    sound_by_shown_.insert(sounds_[i].shown, i);
    shown.push_back(sounds_[i].shown);
  }
  static_cast<QStringListModel*>(pick_completer_->model())->setStringList(shown);
}

// Walks the source model, so a picture is found even when the filter hides it. When there is no
// match, the search, the filter and the current row stay untouched.
bool ResultsView::select_picture(std::size_t picture) {
  for (int row = 0; row < model_->rowCount(); ++row) {
    if (model_->row(row).outcome.picture != picture) {
      continue;
    }
    // The filters must be lifted before the mapping below, since a hidden row maps to an invalid
    // index and could not be selected.
    search_->clear();
    set_filter(OutcomeFilter::all);
    const QModelIndex index = filter_->mapFromSource(model_->index(row, 0));
    table_->setCurrentIndex(index);
    table_->scrollTo(index);
    return true;
  }
  return false;
}

bool ResultsView::pick_candidate(std::size_t candidate) {
  const QModelIndex current = table_->currentIndex();
  if (!current.isValid() || !on_pick) {
    return false;
  }
  const ClipOutcome& outcome = model_->row(filter_->mapToSource(current).row()).outcome;
  // The number comes from a link's text, so it is checked against the current row's list before
  // use.
  if (candidate >= outcome.candidate_sounds.size()) {
    return false;
  }
  const auto& sound = outcome.candidate_sounds[candidate];
  // The id is preferred, and the name stands in when the sound has none.
  on_pick(outcome.picture, sound.id.empty() ? sound.name : sound.id);
  return true;
}

// The text must equal a choice's shown text in full, capitals included, even though the completer
// suggests on any part in any case. Choosing a suggestion fills in the exact text.
bool ResultsView::pick_searched(const QString& shown) {
  const QModelIndex current = table_->currentIndex();
  const auto found = sound_by_shown_.constFind(shown);
  if (!current.isValid() || !on_pick || found == sound_by_shown_.constEnd()) {
    return false;
  }
  const ClipOutcome& outcome = model_->row(filter_->mapToSource(current).row()).outcome;
  on_pick(outcome.picture, sounds_[*found].pick_text);
  return true;
}

void ResultsView::show_counts() {
  for (const auto& [filter, name] : filter_names) {
    // The label is put together from the bare name each time, so an old count is replaced, not
    // added to: "S&ynced (12)".
    filter_button(filter).setText(
        QStringLiteral("%1 (%2)").arg(tr(name)).arg(model_->count(filter)));
  }
}

void ResultsView::show_details() {
  const QModelIndex current = table_->currentIndex();
  // pick_searched refuses to work without a current row, so the bar is disabled to match.
  pick_bar_->setEnabled(current.isValid());
  if (!current.isValid()) {
    details_->setHtml(tr("<p>Select a clip to see its timecodes and candidates.</p>"));
    return;
  }
  // After sorting or filtering, the table's row 0 may be row 57 of the model; without the mapping,
  // another clip's details would appear.
  details_->setHtml(details_of(model_->row(filter_->mapToSource(current).row())));
}

}  // namespace tandrel::shell
