// The results of a sync as an editor works through them, on a generated
// project whose every clip's fate is known: the table's rows, its filters and
// counts, the search, the details of a clip; the report's tab with find and
// Save Report; saving the project on the worker thread; a result that failed
// its check is never saved; the choice of sequence; a sequence sync's rows,
// one per clip item. Screenshots of the table,
// a filtered table and the details go under the build folder (CTest runs
// this program at scale 1 and 2).
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <initializer_list>
#include <limits>
#include <string>
#include <tuple>

#include "bench/project_generator.h"
#include "engine/trace/trace.h"
#include "shell/progress_sheet.h"
#include "shell/report_view.h"
#include "shell/results_view.h"
#include "tests/shell/shell_test_support.h"

namespace tandrel::shell::testing {

// Works through one window that the tests share, in the order the slots are declared. initTestCase
// generates, opens and syncs a project of 60 pictures and 40 sounds, and the tests up to the
// failed check read or repeat that sync. The last two open other projects in the same window. A
// test that sets a filter, a search, a sort order or a tab puts it back where later ones depend on
// it.
class ResultsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void everyPictureClipHasItsRow();
  void filtersCountAndKeepTheirRows();
  void searchKeepsNamesAndBinsThatHoldTheText();
  void detailsShowBothTimecodesAndTheSound();
  void offsetsReadAsTimecode();
  void reportTabFindsAndSaves();
  void savesOnTheWorkerWithTheSheet();
  void aResultThatFailedItsCheckIsNotSaved();
  void offersTheChoiceOfSequence();
  void aSequenceSyncListsItsClipItems();

 private:
  static void save_screenshot(QWidget& widget, const QString& what);
  QString write_project(const bench::ProjectOptions& options, const QString& name);
  QString write_text(const std::string& text, const QString& name);

  // Declared before window_ and so destroyed after it: the files the window opened outlive it.
  QTemporaryDir folder_;
  std::unique_ptr<WindowController> window_;
  // The expected counts for the project that write_project wrote last. everyPictureClipHasItsRow
  // needs them to be those of initTestCase's project, so it has to run before another call
  // replaces them.
  bench::ProjectSummary summary_;
};

void ResultsTest::save_screenshot(QWidget& widget, const QString& what) {
  const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                            ? qEnvironmentVariable("QT_SCALE_FACTOR")
                            : QStringLiteral("1");
  // Lets posted layout and paint events run before the window is grabbed.
  QTest::qWait(50);
  QVERIFY(QDir().mkpath(QStringLiteral(TANDREL_SCREENSHOT_DIR)));
  QVERIFY(
      widget.grab().save(QStringLiteral(TANDREL_SCREENSHOT_DIR "/%1@%2x.png").arg(what, scale)));
}

// Replaces summary_ as well as writing the file. offersTheChoiceOfSequence generates its text
// itself and goes straight to write_text, which leaves the summary alone.
QString ResultsTest::write_project(const bench::ProjectOptions& options, const QString& name) {
  const bench::GeneratedProject project = bench::generate_project(options);
  summary_ = project.layout.summary;
  return write_text(project.text, name);
}

// Returns the full path, or an empty string if the file cannot be opened or takes fewer bytes than
// asked. The file is closed when the function returns, so the window then reads it complete.
QString ResultsTest::write_text(const std::string& text, const QString& name) {
  const QString path = folder_.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size())) {
    return {};
  }
  return path;
}

void ResultsTest::initTestCase() {
  pairloom::trace::set_sink({});
  QVERIFY(folder_.isValid());
  bench::ProjectOptions options;
  options.pictures = 60;
  options.sounds = 40;
  const QString path = write_project(options, QStringLiteral("generated.xml"));
  QVERIFY(!path.isEmpty());
  window_ = make_window(folder_);
  window_->set_preferences(Preferences{});
  QVERIFY(window_->open_file(path));
  QVERIFY(wait_until_idle(*window_));
  QVERIFY(window_->sync_bins());
  QVERIFY(wait_until_idle(*window_));
  // A finished sync brings the results to the front without the test choosing the tab.
  QCOMPARE(window_->result_tabs().currentWidget(), &window_->results_view());
  save_screenshot(*window_, QStringLiteral("results-after-sync"));
}

// Checks the table against what the generator says it built, then checks row by row that the
// columns agree with the outcome behind them and with the report.
void ResultsTest::everyPictureClipHasItsRow() {
  const ResultsModel& model = window_->results_view().model();
  QCOMPARE(static_cast<std::size_t>(model.rowCount()), summary_.picture_clips);
  // A clip to look at again does have a sound, so it counts as matched. With 60 pictures of which,
  // say, 50 are matched, synced and look_again must add up to 50 and not_synced must be 10.
  QCOMPARE(static_cast<std::size_t>(model.count(OutcomeFilter::synced) +
                                    model.count(OutcomeFilter::look_again)),
           summary_.matched_pictures);
  QCOMPARE(static_cast<std::size_t>(model.count(OutcomeFilter::not_synced)),
           summary_.picture_clips - summary_.matched_pictures);
  // A synced row names its sound and its offset; the report says the same.
  for (int row = 0; row < model.rowCount(); ++row) {
    const auto& outcome = model.row(row).outcome;
    const QString name = model.index(row, ResultsModel::name).data().toString();
    QCOMPARE(name, QString::fromStdString(outcome.picture_name));
    // A clip without sound must give a reason in its note and leave the offset empty rather than
    // show 0, which would read as a real offset.
    if (filter_of(outcome) == OutcomeFilter::not_synced) {
      QVERIFY(!model.index(row, ResultsModel::note).data().toString().isEmpty());
      QVERIFY(model.index(row, ResultsModel::offset_frames).data().isNull());
      continue;
    }
    // Rows that are not synced have already left through continue, so the offset is expected to be
    // present when it is dereferenced here.
    QCOMPARE(model.index(row, ResultsModel::offset_frames).data().toString(),
             QString::number(*outcome.sync_offset));
    QVERIFY(!model.index(row, ResultsModel::sound).data().toString().isEmpty());
    QVERIFY(window_->report_view().text().contains(name));
  }
}

void ResultsTest::filtersCountAndKeepTheirRows() {
  ResultsView& view = window_->results_view();
  const ResultsModel& model = view.model();
  // Ends with the filter for all clips, which the sorting check below and the later tests start
  // from.
  for (const OutcomeFilter filter : {OutcomeFilter::synced, OutcomeFilter::not_synced,
                                     OutcomeFilter::look_again, OutcomeFilter::all}) {
    QPushButton& button = view.filter_button(filter);
    button.click();
    QVERIFY(button.isChecked());
    // The button carries its own count at the end, such as "(12)", and it must agree with the rows
    // shown.
    QVERIFY2(button.text().endsWith(QStringLiteral("(%1)").arg(model.count(filter))),
             qPrintable(button.text()));
    QCOMPARE(view.shown().rowCount(), model.count(filter));
    for (int row = 0; row < view.shown().rowCount(); ++row) {
      // Row numbers in the filtered table are not those of the model. The proxy has to translate
      // them before the outcome is looked up.
      const int source = view.shown().mapToSource(view.shown().index(row, 0)).row();
      QVERIFY(filter == OutcomeFilter::all || filter_of(model.row(source).outcome) == filter);
    }
    if (filter == OutcomeFilter::not_synced) {
      save_screenshot(*window_, QStringLiteral("results-not-synced"));
    }
  }
  // Sorting by offset puts the rows in the order of their numbers.
  view.table().sortByColumn(ResultsModel::offset_frames, Qt::AscendingOrder);
  // Starts at the smallest value there is, so the first offset always passes.
  qlonglong previous = std::numeric_limits<qlonglong>::min();
  for (int row = 0; row < view.shown().rowCount(); ++row) {
    // The sort role gives the number behind the cell. Sorted as text, "10" would come before "9".
    const QVariant offset =
        view.shown().index(row, ResultsModel::offset_frames).data(ResultsModel::sort_role);
    // Rows without an offset hold no number here and are skipped, so the check does not say where
    // they end up.
    if (offset.typeId() == QMetaType::LongLong) {
      QVERIFY(offset.toLongLong() >= previous);
      previous = offset.toLongLong();
    }
  }
  // Column -1 removes the sorting and brings back the model's own order for the tests that follow.
  view.table().sortByColumn(-1, Qt::AscendingOrder);
}

void ResultsTest::searchKeepsNamesAndBinsThatHoldTheText() {
  ResultsView& view = window_->results_view();
  const ResultsModel& model = view.model();
  const QString name = model.index(3, ResultsModel::name).data().toString();
  // Searching in lower case shows that the search ignores case.
  view.set_search(name.toLower());
  QVERIFY(view.shown().rowCount() >= 1);
  for (int row = 0; row < view.shown().rowCount(); ++row) {
    const int source = view.shown().mapToSource(view.shown().index(row, 0)).row();
    const auto& outcome = model.row(source).outcome;
    // A row may be kept for its picture's name or for the name of the sound chosen for it; a clip
    // without sound has just the first.
    QVERIFY(QString::fromStdString(outcome.picture_name).contains(name, Qt::CaseInsensitive) ||
            (outcome.chosen &&
             QString::fromStdString(outcome.chosen->name).contains(name, Qt::CaseInsensitive)));
  }
  // A bin's name keeps the clips of that bin and no other.
  const QString bin = model.index(0, ResultsModel::bin).data().toString();
  view.set_search(bin);
  int in_bin = 0;
  for (int row = 0; row < model.rowCount(); ++row) {
    in_bin += model.index(row, ResultsModel::bin).data().toString().contains(bin) ? 1 : 0;
  }
  // Not an exact count: the bin's text may also occur in a clip's name or elsewhere, so more rows
  // than those in the bin may be kept. The next check makes sure that some rows were dropped.
  QVERIFY(view.shown().rowCount() >= in_bin);
  QVERIFY(view.shown().rowCount() < model.rowCount());
  view.set_search(QStringLiteral("no clip is called this"));
  QCOMPARE(view.shown().rowCount(), 0);
  // An empty search matches everything. Later tests rely on the full table being back.
  view.set_search(QString());
  QCOMPARE(view.shown().rowCount(), model.rowCount());
}

// Compares the details pane with the outcome of the first clip that has a sound, then looks at one
// that has none.
void ResultsTest::detailsShowBothTimecodesAndTheSound() {
  ResultsView& view = window_->results_view();
  const ResultsModel& model = view.model();
  int synced = -1;
  // Stops at the first row with a chosen sound; synced stays at -1 if there is none, which the
  // check after the loop catches.
  for (int row = 0; row < model.rowCount() && synced < 0; ++row) {
    synced = model.row(row).outcome.chosen ? row : -1;
  }
  QVERIFY(synced >= 0);
  // The table selects by its own row numbers, so the model's row is mapped through the proxy
  // first. That works because no filter or search hides the row at this point.
  view.table().selectRow(view.shown().mapFromSource(model.index(synced, 0)).row());
  const auto& outcome = model.row(synced).outcome;
  const QString details = view.details();
  QVERIFY2(details.contains(QStringLiteral("Picture timecode: ") +
                            QString::fromStdString(*outcome.picture_timecode)),
           qPrintable(details));
  QVERIFY2(details.contains(QStringLiteral("Sound timecode: ") +
                            QString::fromStdString(*outcome.chosen->timecode)),
           qPrintable(details));
  QVERIFY(details.contains(QString::fromStdString(outcome.chosen->bin_path)));
  QVERIFY(details.contains(QStringLiteral("Offset: %1 frames").arg(*outcome.sync_offset)));
  save_screenshot(*window_, QStringLiteral("results-details"));

  // A clip without sound says why.
  view.set_filter(OutcomeFilter::not_synced);
  // With this filter on, the first row shown is a clip without sound, whichever it is in the
  // model.
  view.table().selectRow(0);
  QVERIFY(view.details().contains(QStringLiteral("Why not synced: ")));
  view.set_filter(OutcomeFilter::all);
}

// The values are worked out by hand: 24 * 61 + 3 = 1467 frames at 24 are 61 seconds and 3 frames,
// so 00:01:01:03. The smallest 64-bit number has no positive counterpart in its own type, so
// simply negating it would overflow. A timebase of 0 must give an empty text and not a division by
// zero.
void ResultsTest::offsetsReadAsTimecode() {
  const std::initializer_list<std::tuple<std::int64_t, std::int64_t, QString>> cases = {
      {0, 24, QStringLiteral("00:00:00:00")},
      {-7, 24, QStringLiteral("-00:00:00:07")},
      {24 * 61 + 3, 24, QStringLiteral("00:01:01:03")},
      {-(30 * 3600), 30, QStringLiteral("-01:00:00:00")},
      {std::numeric_limits<std::int64_t>::min(), 25, QStringLiteral("-102481911520608:37:12:08")},
      {5, 0, QString()}};
  for (const auto& [frames, timebase, expected] : cases) {
    QCOMPARE(offset_timecode(frames, timebase), expected);
  }
}

// Drives the find field by keyboard as a user would, then saves the report. Return has to go to
// the next match and Shift+Return back to the one before, so the report needs at least two places
// that hold the text.
void ResultsTest::reportTabFindsAndSaves() {
  ReportView& report = window_->report_view();
  window_->result_tabs().setCurrentWidget(&report);
  window_->activateWindow();
  // Keyboard focus belongs to the active window, so hasFocus() below would fail if the window were
  // not active yet.
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  report.text_view().setFocus();
  QTest::keyClick(&report.text_view(), Qt::Key_F, Qt::ControlModifier);
  QVERIFY(report.find_field().hasFocus());
  const QString wanted = QStringLiteral("was synced with");
  QTest::keyClicks(&report.find_field(), wanted);
  QTest::keyClick(&report.find_field(), Qt::Key_Return);
  // textCursor() returns a copy, so first keeps the position of the first match while later
  // searches move the caret in the view.
  const QTextCursor first = report.text_view().textCursor();
  QCOMPARE(first.selectedText(), wanted);
  QTest::keyClick(&report.find_field(), Qt::Key_Return);
  QVERIFY(report.text_view().textCursor().position() > first.position());
  QTest::keyClick(&report.find_field(), Qt::Key_Return, Qt::ShiftModifier);
  QCOMPARE(report.text_view().textCursor().position(), first.position());
  // A search that finds nothing must report it and leave the caret where it was, as the next line
  // checks.
  QVERIFY(!report.find(QStringLiteral("no report holds this")));
  QCOMPARE(report.text_view().textCursor().position(), first.position());

  // Ctrl+End and Ctrl+Home take the caret to the report's ends.
  report.text_view().setFocus();
  QTest::keyClick(&report.text_view(), Qt::Key_End, Qt::ControlModifier);
  // Qt counts the closing paragraph mark as a character, so the last place for the caret is one
  // less than the count: a text of 10 letters counts 11 and ends at position 10.
  QCOMPARE(report.text_view().textCursor().position(),
           report.text_view().document()->characterCount() - 1);
  QTest::keyClick(&report.text_view(), Qt::Key_Home, Qt::ControlModifier);
  QCOMPARE(report.text_view().textCursor().position(), 0);

  // Save Report writes the summary and the lines as the command line does.
  const QString saved = folder_.filePath(QStringLiteral("report.txt"));
  QString proposed;
  // Takes the place of the save dialog: it notes the path the window proposes and answers with the
  // test's own file.
  window_->choose_save_path = [&](const QString& path, const QString&) {
    proposed = path;
    return saved;
  };
  // The report is written within the click, unlike the project, so the file can be read below
  // without waiting.
  report.findChild<QPushButton*>(QStringLiteral("saveReportButton"))->click();
  QVERIFY(proposed.endsWith(QStringLiteral("generated Report.txt")));
  const pairloom::SyncReport& result = *window_->result_report();
  QCOMPARE(read_all(saved), QByteArray::fromStdString(result.message + result.text));
  // Leaves the results in front for the tests that follow.
  window_->result_tabs().setCurrentWidget(&window_->results_view());
}

// Saves once to a good path and once to an impossible one. In both cases the call returns true
// because the work has begun; how it ended is seen after the wait.
void ResultsTest::savesOnTheWorkerWithTheSheet() {
  const QString saved = folder_.filePath(QStringLiteral("saved.xml"));
  window_->choose_save_path = [&](const QString&, const QString&) { return saved; };
  // The event loop keeps turning while the project is written.
  int ticks = 0;
  QTimer ticker;
  // The timer belongs to the window's thread, so it counts only while that thread's event loop is
  // turning.
  connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(1);
  QVERIFY(window_->save_synced_project());
  // Looked at straight after the call, before events run again, so the window has to be busy with
  // its sheet up from the moment saving starts.
  QVERIFY(window_->busy());
  QVERIFY(window_->progress_sheet().isVisible());
  QVERIFY(window_->windowTitle().contains(QStringLiteral("Saving")));
  QVERIFY(wait_until_idle(*window_));
  QVERIFY(ticks > 0);
  QVERIFY(!window_->progress_sheet().isVisible());
  QCOMPARE(window_->statusBar()->currentMessage(), QStringLiteral("Saved \u201csaved.xml\u201d."));
  QVERIFY(read_all(saved).startsWith("<?xml"));

  // A folder that cannot be written: an alert, and nothing said saved.
  window_->choose_save_path = [&](const QString&, const QString&) {
    return folder_.filePath(QStringLiteral("no such folder/saved.xml"));
  };
  // True even though the folder does not exist: the path is tried on the worker, and the failure
  // comes back later as an alert.
  QVERIFY(window_->save_synced_project());
  QVERIFY(wait_until_idle(*window_));
  QMessageBox* alert = wait_for_message_box(QStringLiteral("errorAlert"));
  QVERIFY(alert != nullptr);
  QCOMPARE(alert->text(), QStringLiteral("The synced project could not be saved"));
  alert->accept();
}

// Slips a finding into the check of an otherwise good sync, then tries both kinds of save. Each
// must be refused with an alert before a path is asked for, and a new sync that passes must lift
// the refusal.
void ResultsTest::aResultThatFailedItsCheckIsNotSaved() {
  // Called with the findings of the check during the sync. The four strings are what was checked,
  // which property, the expected value and the found one, and they reappear in the alert as
  // "expected -7, found -6".
  window_->review_findings = [](pairloom::proof::Findings& findings) {
    findings.push_back({"clip \"A001C001\"", "sync offset", "-7", "-6"});
  };
  QVERIFY(window_->sync_bins());
  QVERIFY(wait_until_idle(*window_));
  // Taken away after the sync has ended, so the finding stays with this result and the next sync
  // is judged on its own.
  window_->review_findings = nullptr;
  int dialogs = 0;
  window_->choose_save_path = [&](const QString&, const QString&) {
    // Counts how often a path is asked for; it is still 0 after both refused saves.
    ++dialogs;
    return folder_.filePath(QStringLiteral("never.xml"));
  };
  QVERIFY(!window_->save_synced_project());
  QMessageBox* alert = wait_for_message_box(QStringLiteral("errorAlert"));
  QVERIFY(alert != nullptr);
  QCOMPARE(alert->text(), QStringLiteral("The synced project failed its check and was not saved"));
  QVERIFY(alert->informativeText().contains(
      QStringLiteral("clip \"A001C001\": sync offset: expected -7, found -6")));
  alert->accept();
  QVERIFY(!window_->save_clip_log());
  // The first alert was accepted above, so this one belongs to the clip log.
  alert = wait_for_message_box(QStringLiteral("errorAlert"));
  QVERIFY(alert != nullptr);
  alert->accept();
  QCOMPARE(dialogs, 0);
  // Has to come before the last save, which uses the same path and does write the file.
  QVERIFY(!QFile::exists(folder_.filePath(QStringLiteral("never.xml"))));
  // A run that passes its check may be saved again.
  QVERIFY(window_->sync_bins());
  QVERIFY(wait_until_idle(*window_));
  QVERIFY(window_->save_synced_project());
  QVERIFY(wait_until_idle(*window_));
  // The one question belongs to the save that was allowed.
  QCOMPARE(dialogs, 1);
}

void ResultsTest::offersTheChoiceOfSequence() {
  // A cut and two copies of it under other names.
  bench::ProjectOptions options;
  options.pictures = 12;
  options.sounds = 8;
  options.sequence_clipitems = 6;
  std::string text = bench::generate_project(options).text;
  const std::string head = "<sequence id=\"sequence-1\">";
  const std::size_t begin = text.find(head);
  const std::size_t end = text.find("</sequence>", begin);
  QVERIFY(begin != std::string::npos && end != std::string::npos);
  // 11 is the length of "</sequence>", so the piece runs from the opening tag to the end of the
  // closing one.
  const std::string cut = text.substr(begin, end + 11 - begin);
  for (const char* other : {"2", "3"}) {
    std::string copy = cut;
    // The piece begins with the head, so replacing from 0 gives the copy an id of its own.
    copy.replace(0, head.size(), "<sequence id=\"sequence-" + std::string(other) + "\">");
    const std::size_t named = copy.find("<name>Cut</name>");
    // 16 is the length of "<name>Cut</name>". Only the first name that matches is changed, giving
    // "Cut 2" and "Cut 3".
    copy.replace(named, 16, "<name>Cut " + std::string(other) + "</name>");
    // Inserting behind the first sequence leaves begin and end valid for the next round. Both
    // copies go in at the same place, so the file holds the cut, then copy 3, then copy 2.
    text.insert(end + 11, "\n" + copy);
  }
  const QString path = write_text(text, QStringLiteral("sequences.xml"));
  QVERIFY(!path.isEmpty());
  QVERIFY(window_->open_file(path));
  QVERIFY(wait_until_idle(*window_));
  QComboBox& choice = window_->sequence_choice();
  QVERIFY(choice.isVisible());
  QCOMPARE(choice.count(), 3);
  QVERIFY(window_->count_text().contains(QStringLiteral("Sequence")));
  const int first = choice.currentIndex();
  QVERIFY(first >= 0);
  // Takes the next entry and wraps round: with three entries, 2 leads to 0. It differs from the
  // current one as long as there are at least two.
  const int other = (first + 1) % choice.count();
  // The item's data, and not its visible text, is what choose_sequence takes. The project is then
  // loaded again from the same path with the other sequence selected.
  QVERIFY(window_->choose_sequence(choice.itemData(other).toString()));
  QVERIFY(wait_until_idle(*window_));
  QCOMPARE(window_->loaded_path(), path);
  QCOMPARE(choice.currentIndex(), other);
  QVERIFY(window_->sync_sequence());
  QVERIFY(wait_until_idle(*window_));
  QVERIFY(window_->report_view().has_report());
  // The chosen sequence may be named in the summary or in the lines; either shows that the sync
  // used it.
  QVERIFY2(window_->report_view().message().contains(choice.itemText(other)) ||
               window_->report_view().text().contains(choice.itemText(other)),
           qPrintable(window_->report_view().message() + window_->report_view().text()));

  // One sequence: no choice to offer.
  QVERIFY(window_->open_file(example_project()));
  QVERIFY(wait_until_idle(*window_));
  QVERIFY(!choice.isVisible());
}

// Generates a cut of 10 clip items from 24 pictures. After a sequence sync the table must hold the
// 10 items, and after a bin sync the 24 pictures, both in the same model.
void ResultsTest::aSequenceSyncListsItsClipItems() {
  bench::ProjectOptions options;
  options.pictures = 24;
  options.sounds = 12;
  options.sequence_clipitems = 10;
  // This also replaces summary_, so it no longer describes the project from initTestCase.
  const QString path = write_project(options, QStringLiteral("cut.xml"));
  QVERIFY(window_->open_file(path));
  QVERIFY(wait_until_idle(*window_));
  QVERIFY(window_->sync_sequence());
  QVERIFY(wait_until_idle(*window_));
  QCOMPARE(window_->result_tabs().currentWidget(), &window_->results_view());
  const ResultsModel& model = window_->results_view().model();
  // The model keeps what its rows stand for, and the heading of the name column follows from it.
  QCOMPARE(model.rows_of(), RowsOf::clip_items);
  QCOMPARE(model.headerData(ResultsModel::name, Qt::Horizontal, Qt::DisplayRole).toString(),
           QStringLiteral("Clip item"));
  // Each clip item of the cut (one camera track of them) has its row, in
  // the sequence's order, placed by its sequence timecode.
  QCOMPARE(model.rowCount(), 10);
  QVERIFY(model.count(OutcomeFilter::synced) > 0);
  const QString report = window_->report_view().saved_text();
  for (int row = 0; row < model.rowCount(); ++row) {
    // Reads a cell of the current row as the text the table shows.
    const auto at = [&](int column) { return model.index(row, column).data().toString(); };
    QVERIFY(report.contains(at(ResultsModel::name)));
    // For a clip item the bin column holds its place in the sequence instead, beginning with the
    // sequence's name.
    QVERIFY2(at(ResultsModel::bin).startsWith(QStringLiteral("\u201cCut\u201d at ")),
             qPrintable(at(ResultsModel::bin)));
    if (filter_of(model.row(row).outcome) == OutcomeFilter::not_synced) {
      QVERIFY(!at(ResultsModel::note).isEmpty());
      QVERIFY(at(ResultsModel::offset_frames).isEmpty());
      continue;
    }
    QVERIFY(!at(ResultsModel::sound).isEmpty());
    QVERIFY(report.contains(at(ResultsModel::sound)));
    // The offset is dereferenced for rows with a sound only; the others have left through
    // continue.
    QCOMPARE(at(ResultsModel::offset_frames), QString::number(*model.row(row).outcome.sync_offset));
    QVERIFY(!at(ResultsModel::offset_tc).isEmpty());
  }
  window_->results_view().table().selectRow(0);
  QVERIFY(window_->results_view().details().contains(
      QString::fromStdString(model.row(0).outcome.picture_name)));
  save_screenshot(*window_, QStringLiteral("results-sequence"));

  // A bin sync after it lists picture clips again.
  QVERIFY(window_->sync_bins());
  QVERIFY(wait_until_idle(*window_));
  // model still refers to the same object, which the new sync has filled again, so no new
  // reference is needed.
  QCOMPARE(model.rows_of(), RowsOf::picture_clips);
  QCOMPARE(model.rowCount(), 24);
}

}  // namespace tandrel::shell::testing

// The tests show windows, press keys and use message boxes, which need the full application
// object.
QTEST_MAIN(tandrel::shell::testing::ResultsTest)
#include "results_test.moc"
