// The main window driving the session: opening, refusals, the multiclip
// alert, syncing the bins, Cancel, saving what the command line writes, and
// the settings a result was made with, the trace preference.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "bench/project_generator.h"
#include "engine/trace/trace.h"
#include "shell/host_layer.h"
#include "shell/progress_sheet.h"
#include "shell/report_view.h"
#include "tests/shell/shell_test_support.h"

namespace tandrel::shell::testing {

// QTest runs the private slots in the order they are declared, on one object. Windows made on
// folder_ share one settings.ini, so preferences set by one test can reach the next; tests that
// depend on particular ones call set_preferences first. Tests of defaults or of remembered values
// use a temporary folder of their own instead.
class WindowControllerTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The trace sink is set by a free function and belongs to the process, not to a window, so it is
  // emptied before the first test.
  void initTestCase() { pairloom::trace::set_sink({}); }
  void syncsBinsAndSavesWhatTheCommandLineWrites();
  void refusesAFileWithoutSoundClips();
  void timecodeAlertLeadsToThePreferences();
  void cancelAtTheMulticlipAlertKeepsThePreviousFile();
  void cancelStopsASyncAndLeavesTheFileAsItWas();
  void cancelWhileOpeningKeepsThePreviousFile();
  void aFileDroppedOnTheWindowIsOpened();
  void closingWhileAnAlertWaitsEndsCleanly();
  void syncsTheSequence();
  void startsWithTheDefaultsOfTheCommandLine();
  void syncBySoundIsASettingOfTheRun();
  void offsetsByCameraAreASettingOfTheRun();
  void aRefusedTimecodeChoiceShowsTheChoiceInForce();
  void savingAfterASettingChangedAsksToSyncAgain();
  void warnsOfAFileCutShort();
  void aMissingFileNamedOnTheCommandLineIsAnError();
  void theTraceGoesToTheFileTheUserChose();

 private:
  // A generated project of several hundred clips, written once.
  QString large_project();

  // Opens `path` and waits; true when it became the loaded file.
  static bool open_and_wait(WindowController& window, const QString& path) {
    // The path has to be compared as well, because the window also becomes idle after a refusal or
    // a cancel, and then still reports the earlier file. The && chain skips the wait when
    // open_file would not start at all.
    return window.open_file(path) && wait_until_idle(window) && window.loaded_path() == path;
  }

  // Holds the shared settings.ini, the generated project and the files the tests save; it is
  // removed with the test object.
  QTemporaryDir folder_;
  // Stays empty until the project has been written in full, so it serves both as the cached path
  // and as the success flag.
  QString large_project_;
};

// Gives the path of the generated project, or an empty string when it could not be written;
// callers check for that. A failed attempt is not remembered, so the next call tries again.
QString WindowControllerTest::large_project() {
  if (!large_project_.isEmpty()) {
    return large_project_;
  }
  bench::ProjectOptions options;
  // 600 pictures and 300 sounds make 900 clips, enough work for Cancel to arrive before the run is
  // over.
  options.pictures = 600;
  options.sounds = 300;
  const QString path = folder_.filePath(QStringLiteral("large.xml"));
  QFile file(path);
  const std::string text = bench::generate_project(options).text;
  // Only a write that took every byte counts. The file object is local, so it is flushed and
  // closed on return, before a caller can open the path.
  if (file.open(QIODevice::WriteOnly) &&
      file.write(text.data(), static_cast<qint64>(text.size())) ==
          static_cast<qint64>(text.size())) {
    large_project_ = path;
  }
  return large_project_;
}

void WindowControllerTest::syncsBinsAndSavesWhatTheCommandLineWrites() {
  QVERIFY(folder_.isValid());
  auto window = make_window(folder_);
  // These choices mirror the options given to run_cli further down, one for one: no_trim is
  // "--trim none", keep_camera_audio false is "--camera-audio drop", and three angles are
  // "--multiclips 3". Change one side and the other has to follow, or the two outputs no longer
  // describe the same run.
  Preferences preferences;
  preferences.trim = Trim::no_trim;
  preferences.keep_camera_audio = false;
  preferences.name_after = TakeFrom::sound_clip;
  preferences.add_synced_to_names = false;
  preferences.log_notes_from = TakeFrom::sound_clip;
  preferences.new_bins = NewBins::all_clips;
  preferences.make_multiclips = true;
  preferences.multiclip_angles = 3;
  window->set_preferences(preferences);

  QVERIFY(open_and_wait(*window, example_project()));
  QCOMPARE(window->findChild<QLabel*>(QStringLiteral("fileName"))->text(),
           QStringLiteral("dailies.xml"));
  QVERIFY2(window->count_text().contains(QStringLiteral(" Clips\n0 Sequences")),
           qPrintable(window->count_text()));
  // make_window has already shown the window, so isVisible() tells something about the button
  // itself: with no sequence in the file it is hidden.
  QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("syncSequenceButton"))->isVisible());

  QVERIFY(window->sync_bins());
  // sync_bins() returns true once the run has started, not when it has ended; the result may be
  // read only after the wait.
  QVERIFY(window->busy());
  QVERIFY(wait_until_idle(*window));
  const ReportView& report = window->report_view();
  QVERIFY(report.has_report());
  QCOMPARE(report.message(), QString::fromStdString(window->result_report()->message).trimmed());
  QVERIFY(!report.message().isEmpty());
  QVERIFY(report.text().contains(QStringLiteral("was synced with")));

  QString proposed_project;
  QString proposed_log;
  const QString saved = folder_.filePath(QStringLiteral("window.xml"));
  const QString saved_log = folder_.filePath(QStringLiteral("window.ale"));
  // Stands in for the save dialog. The project and the log share this one callback, so the filter
  // tells which of them is asking, and the proposed path is kept for the checks below.
  window->choose_save_path = [&](const QString& proposed, const QString& filter) {
    if (filter.contains(QStringLiteral("*.ale"))) {
      proposed_log = proposed;
      return saved_log;
    }
    proposed_project = proposed;
    return saved;
  };
  QVERIFY(window->save_synced_project());
  // Saving the project also goes on after the call returns, so the test waits before it asks for
  // the log.
  QVERIFY(window->busy());
  QVERIFY(wait_until_idle(*window));
  QVERIFY(window->save_clip_log());
  const QFileInfo input(example_project());
  // The proposal lies beside the input and puts " Synced" before the extension: dailies.xml
  // becomes "dailies Synced.xml".
  QCOMPARE(proposed_project, input.absoluteDir().filePath(QStringLiteral("dailies Synced.xml")));
  // The next dialog starts in the folder saved to last.
  QCOMPARE(proposed_log, QDir(folder_.path()).filePath(QStringLiteral("dailies.ale")));

  // Never over the input.
  window->choose_save_path = [](const QString&, const QString&) { return example_project(); };
  // The chooser now returns the input's own path; the save gives false and the reason comes in an
  // alert.
  QVERIFY(!window->save_synced_project());
  QMessageBox* refusal = wait_for_message_box(QStringLiteral("errorAlert"));
  QVERIFY(refusal != nullptr);
  QCOMPARE(refusal->text(), QStringLiteral("Choose another name"));
  refusal->accept();

  const QString cli = folder_.filePath(QStringLiteral("cli.xml"));
  const QString cli_log = folder_.filePath(QStringLiteral("cli.ale"));
  QCOMPARE(
      run_cli({QStringLiteral("bins"), example_project(), QStringLiteral("-o"), cli,
               QStringLiteral("--ale"), cli_log, QStringLiteral("--trim"), QStringLiteral("none"),
               QStringLiteral("--camera-audio"), QStringLiteral("drop"), QStringLiteral("--name"),
               QStringLiteral("sound"), QStringLiteral("--no-synced-suffix"),
               QStringLiteral("--lognotes"), QStringLiteral("sound"), QStringLiteral("--new-bins"),
               QStringLiteral("all"), QStringLiteral("--multiclips"), QStringLiteral("3")}),
      0);
  const QByteArray written = read_all(saved);
  // read_all gives an empty array for a file it cannot open, so without this check two missing
  // projects would compare as equal.
  QVERIFY(!written.isEmpty());
  QVERIFY(written == read_all(cli));
  QVERIFY(read_all(saved_log) == read_all(cli_log));
}

void WindowControllerTest::refusesAFileWithoutSoundClips() {
  auto window = make_window(folder_);
  window->set_preferences(Preferences{});
  QVERIFY(open_and_wait(*window, example_project()));

  // A true result means only that opening has begun. That the file has no sound clips is found
  // while it is read, and the test learns of it from the alert.
  QVERIFY(window->open_file(shell_data(QStringLiteral("pictures_only.xml"))));
  QMessageBox* alert = wait_for_message_box(QStringLiteral("timecodeAlert"));
  QVERIFY(alert != nullptr);
  QVERIFY(!window->progress_sheet().isVisible());
  QCOMPARE(alert->text(), QStringLiteral("No Audio Clips in the Bins"));
  QCOMPARE(alert->informativeText(),
           QStringLiteral("There are no Audio clips in the Bins.\n\nPlease choose another XML "
                          "file of Clips exported from Final Cut Pro."));
  QCOMPARE(button_texts(*alert), QStringList{QStringLiteral("OK")});
  QVERIFY(click_button(*alert, QStringLiteral("OK")));
  QVERIFY(wait_until_idle(*window));

  // The refused file must not have displaced the earlier one, neither in the path nor in the
  // label, and the sync that follows shows that the earlier session can still be used.
  QCOMPARE(window->loaded_path(), example_project());
  QCOMPARE(window->findChild<QLabel*>(QStringLiteral("fileName"))->text(),
           QStringLiteral("dailies.xml"));
  QVERIFY(window->sync_bins());
  QVERIFY(wait_until_idle(*window));
  QVERIFY(window->report_view().has_report());
}

void WindowControllerTest::timecodeAlertLeadsToThePreferences() {
  auto window = make_window(folder_);
  Preferences preferences;
  // The example has no picture clips with this timecode, so a file that opens with default
  // preferences is refused here.
  preferences.picture_timecode = PictureTimecode::aux2;
  window->set_preferences(preferences);

  QVERIFY(window->open_file(example_project()));
  QMessageBox* alert = wait_for_message_box(QStringLiteral("timecodeAlert"));
  QVERIFY(alert != nullptr);
  QCOMPARE(alert->text(), QStringLiteral("No Video Clips with Timecode"));
  QVERIFY(alert->informativeText().startsWith(
      QStringLiteral("There are no Video clips with Aux TC 2 timecode.")));
  QVERIFY(button_texts(*alert).contains(QStringLiteral("Change Timecode Preferences")));
  QVERIFY(click_button(*alert, QStringLiteral("Change Timecode Preferences")));
  QVERIFY(wait_until_idle(*window));
  // This window had no earlier file to fall back on, so after the refusal none is loaded.
  QVERIFY(window->loaded_path().isEmpty());
  // Focus may move only after the alert has closed, hence the wait; focusWidget() can be null
  // until then. The button expected is the one for aux2, the choice that caused the refusal.
  QVERIFY(QTest::qWaitFor([&] {
    return window->focusWidget() != nullptr &&
           window->focusWidget()->objectName() == QStringLiteral("pictureTimecode2");
  }));

  // A new choice checks the refused file again, without reading it again.
  auto* source = window->findChild<QAbstractButton*>(QStringLiteral("pictureTimecode0"));
  QVERIFY(source != nullptr);
  // Choosing the source timecode is enough to finish the opening: the test does not call open_file
  // again, yet the example ends up as the loaded file.
  source->click();
  QVERIFY(wait_until_idle(*window));
  QCOMPARE(window->loaded_path(), example_project());
  QCOMPARE(window->preferences().picture_timecode, PictureTimecode::source);
}

void WindowControllerTest::cancelAtTheMulticlipAlertKeepsThePreviousFile() {
  auto window = make_window(folder_);
  window->set_preferences(Preferences{});
  QVERIFY(open_and_wait(*window, example_project()));
  // Kept only to compare addresses later. An equal path would not show whether the session was
  // replaced by a new one read from the same file; the same pointer does.
  const pairloom::session::Session* first = window->loaded_session();

  QVERIFY(window->open_file(shell_data(QStringLiteral("uncollapsed_multiclips.xml"))));
  QMessageBox* alert = wait_for_message_box(QStringLiteral("multiclipAlert"));
  QVERIFY(alert != nullptr);
  QCOMPARE(alert->text(), QStringLiteral("The Sequence Edit & Cut has Multiclips"));
  QCOMPARE(alert->informativeText(),
           QStringLiteral("Make sure the Multiclips have been collapsed before continuing."));
  // button_texts goes from left to right, so this fixes the position of the buttons as well as
  // their texts. The expected list needs its parentheses because the comma inside the braces would
  // otherwise split the macro's arguments.
  QCOMPARE(button_texts(*alert),
           (QStringList{QStringLiteral("Continue"), QStringLiteral("Cancel")}));
  QVERIFY(click_button(*alert, QStringLiteral("Cancel")));
  QVERIFY(wait_until_idle(*window));

  QCOMPARE(window->loaded_path(), example_project());
  // Cancel has to leave the very same session object in place, and the sync below has to work on
  // it.
  QCOMPARE(window->loaded_session(), first);
  QVERIFY(!window->progress_sheet().isVisible());
  QVERIFY(window->sync_bins());
  QVERIFY(wait_until_idle(*window));
  QVERIFY(window->report_view().has_report());
  QVERIFY(window->result_report() != nullptr);

  // "Continue" loads the file with its sequence.
  QVERIFY(window->open_file(shell_data(QStringLiteral("uncollapsed_multiclips.xml"))));
  // The first alert was answered, so the pointer is fetched anew for the box of this second
  // opening.
  alert = wait_for_message_box(QStringLiteral("multiclipAlert"));
  QVERIFY(alert != nullptr);
  QVERIFY(click_button(*alert, QStringLiteral("Continue")));
  QVERIFY(wait_until_idle(*window));
  QCOMPARE(window->loaded_path(), shell_data(QStringLiteral("uncollapsed_multiclips.xml")));
  QVERIFY(window->loaded_session()->has_sequence());
  QVERIFY(window->findChild<QPushButton*>(QStringLiteral("syncSequenceButton"))->isVisible());
}

void WindowControllerTest::cancelStopsASyncAndLeavesTheFileAsItWas() {
  // Large enough that the run is still copying when Cancel comes.
  const QString project = large_project();
  // An empty path means that the project could not be written.
  QVERIFY(!project.isEmpty());
  auto window = make_window(folder_);
  window->set_preferences(Preferences{});
  QVERIFY(open_and_wait(*window, project));

  // No wait follows on purpose: the checks up to the click describe the window while the run is
  // going on.
  QVERIFY(window->sync_bins());
  // While the run goes on: the sheet with Cancel, the badge, no other action.
  QVERIFY(window->progress_sheet().isVisible());
  QVERIFY(window->progress_sheet().cancel_button()->isVisible());
  QCOMPARE(window->windowTitle(), QStringLiteral("large.xml \u2014 Syncing \u2014 Tandrel"));
  // The name is also the message of QVERIFY2, so a failure tells which of the three actions was
  // still enabled.
  for (const char* name : {"openAction", "syncBinsAction", "saveProjectAction"}) {
    QVERIFY2(!window->findChild<QAction*>(QLatin1String(name))->isEnabled(), name);
  }
  // While one operation runs, a further sync or opening is turned down with false. The run in
  // progress stays the only one, and large.xml stays the open file.
  QVERIFY(!window->sync_bins());
  QVERIFY(!window->open_file(example_project()));
  // The click asks the run to stop; the window counts as idle only when it has really ended, so
  // the results are checked after the wait.
  window->progress_sheet().cancel_button()->click();
  QVERIFY(wait_until_idle(*window));
  QVERIFY(!window->progress_sheet().isVisible());
  QVERIFY(!window->report_view().has_report());
  QCOMPARE(window->windowTitle(), QStringLiteral("large.xml \u2014 Tandrel"));
  QCOMPARE(window->statusBar()->currentMessage(),
           QStringLiteral("Syncing was cancelled; \u201clarge.xml\u201d is as it was."));
  // A cancelled run leaves no partial result: there is no report to show and nothing that could be
  // saved.
  QVERIFY(window->result_report() == nullptr);
  QVERIFY(!window->findChild<QAction*>(QStringLiteral("saveProjectAction"))->isEnabled());

  // The next run gives what a run on a fresh file gives.
  QVERIFY(window->sync_bins());
  QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Syncing the bins\u2026"));
  QVERIFY(wait_until_idle(*window));
  QVERIFY(window->report_view().has_report());
  const QString saved = folder_.filePath(QStringLiteral("large synced.xml"));
  window->choose_save_path = [&](const QString&, const QString&) { return saved; };
  QVERIFY(window->save_synced_project());
  QVERIFY(wait_until_idle(*window));
  const QString cli = folder_.filePath(QStringLiteral("large cli.xml"));
  // No options are needed, because the window runs with Preferences{}, whose sync settings equal
  // the command line's defaults, as startsWithTheDefaultsOfTheCommandLine checks.
  QCOMPARE(run_cli({QStringLiteral("bins"), project, QStringLiteral("-o"), cli}), 0);
  // Anything the cancelled run had left behind in the open session would show up here as a
  // difference from the command line's fresh run.
  QVERIFY(read_all(saved) == read_all(cli));
}

void WindowControllerTest::cancelWhileOpeningKeepsThePreviousFile() {
  auto window = make_window(folder_);
  window->set_preferences(Preferences{});
  QVERIFY(open_and_wait(*window, example_project()));
  const pairloom::session::Session* first = window->loaded_session();
  // The project is made before the opening starts, so the time spent generating it does not fall
  // between open_file and Cancel.
  const QString project = large_project();
  QVERIFY(!project.isEmpty());

  QVERIFY(window->open_file(project));
  QVERIFY(window->progress_sheet().isVisible());
  // Cancel comes straight after open_file, with no wait between them, so that the opening is still
  // under way.
  window->progress_sheet().cancel_button()->click();
  QVERIFY(wait_until_idle(*window));
  QCOMPARE(window->loaded_path(), example_project());
  // The half-read project must not have replaced the session: the pointer is the old one, and the
  // counts and the sync below still belong to the example.
  QCOMPARE(window->loaded_session(), first);
  QVERIFY(window->count_text().contains(QStringLiteral("0 Sequences")));
  QVERIFY(window->sync_bins());
  QVERIFY(wait_until_idle(*window));
  QVERIFY(window->report_view().has_report());
}

void WindowControllerTest::aFileDroppedOnTheWindowIsOpened() {
  auto window = make_window(folder_);
  // Both events only point to this data, so it has to outlive them; as a local declared first, it
  // does.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(example_project())});
  const QPoint where = window->rect().center();
  QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window.get(), &enter);
  // In a real drag Qt sends a drop only where the drag was accepted. sendEvent passes that rule
  // by, so the acceptance is checked here.
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window.get(), &drop);
  // sendEvent returns after the handler has run, so the opening must have begun by now.
  QVERIFY(window->busy());
  QVERIFY(wait_until_idle(*window));
  QCOMPARE(window->loaded_path(), example_project());
}

void WindowControllerTest::closingWhileAnAlertWaitsEndsCleanly() {
  auto window = make_window(folder_);
  QVERIFY(window->open_file(shell_data(QStringLiteral("uncollapsed_multiclips.xml"))));
  // Waiting for the box makes sure that the opening has reached its question before the window is
  // destroyed.
  QVERIFY(wait_for_message_box(QStringLiteral("multiclipAlert")) != nullptr);
  // The alert holds the half-opened session; the window goes away without an answer.
  window.reset();
}

void WindowControllerTest::syncsTheSequence() {
  auto window = make_window(folder_);
  window->set_preferences(Preferences{});
  // This file brings a sequence with it, which sync_sequence() needs; the price is the multiclip
  // alert, which has to be answered with Continue before the file is loaded.
  const QString path = shell_data(QStringLiteral("uncollapsed_multiclips.xml"));
  QVERIFY(window->open_file(path));
  QMessageBox* alert = wait_for_message_box(QStringLiteral("multiclipAlert"));
  QVERIFY(alert != nullptr);
  QVERIFY(click_button(*alert, QStringLiteral("Continue")));
  QVERIFY(wait_until_idle(*window));
  QCOMPARE(window->loaded_path(), path);
  auto* button = window->findChild<QPushButton*>(QStringLiteral("syncSequenceButton"));
  QVERIFY(button->isVisible());
  QVERIFY(button->isEnabled());
  QVERIFY(window->sync_sequence());
  QVERIFY(wait_until_idle(*window));
  QVERIFY(window->report_view().has_report());
  QVERIFY(window->result_report() != nullptr);
  const QString first = folder_.filePath(QStringLiteral("sequence once.xml"));
  window->choose_save_path = [&](const QString&, const QString&) { return first; };
  QVERIFY(window->save_synced_project());
  QVERIFY(wait_until_idle(*window));

  // The run changed nothing of the open file: a second one gives the same.
  QVERIFY(window->sync_sequence());
  QVERIFY(wait_until_idle(*window));
  const QString second = folder_.filePath(QStringLiteral("sequence twice.xml"));
  window->choose_save_path = [&](const QString&, const QString&) { return second; };
  QVERIFY(window->save_synced_project());
  QVERIFY(wait_until_idle(*window));
  // Two files that could not be read would also be equal, so the first must have content.
  QVERIFY(!read_all(first).isEmpty());
  QVERIFY(read_all(first) == read_all(second));
}

void WindowControllerTest::startsWithTheDefaultsOfTheCommandLine() {
  // A folder of its own, since the shared settings.ini may already hold what earlier tests chose.
  QTemporaryDir fresh;
  auto window = make_window(fresh);
  // Compares the whole settings object with a default-constructed one, so a default that differs
  // in a single compared field fails here.
  QVERIFY(sync_settings_of(window->preferences()) == pairloom::session::SyncSettings{});
  QCOMPARE(window->findChild<QSpinBox*>(QStringLiteral("cameraAudioTracks"))->value(), 2);
  QCOMPARE(window->findChild<QSpinBox*>(QStringLiteral("cameraAudioTracks"))->minimum(), 1);
  // A QSpinBox ends at 99 unless its range is set, so this catches an offset field left with the
  // stock range.
  QVERIFY(window->findChild<QSpinBox*>(QStringLiteral("offsetAdjustment"))->maximum() > 10'000'000);
  // The window was given its QSettings object and goes first, so that the file is not in use by a
  // live window when the test edits it.
  window.reset();

  // A stored 0, the old window's default, reads as the default.
  QSettings stored(fresh.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
  // The spin box starts at 1, so a stored 0 has no place in it; reading it must give 2, the same
  // value a new window shows.
  stored.setValue(QStringLiteral("preferences/cameraAudioTracks"), 0);
  stored.sync();
  QCOMPARE(load_preferences(stored).camera_audio_tracks, 2);
}

// The controls of sync by sound reach the run's settings and are remembered;
// a media root that is not one is named and left out, and multiclips (grouped
// by timecode) are not made with sync by sound.
void WindowControllerTest::syncBySoundIsASettingOfTheRun() {
  if (!pairloom::session::sound_sync_available()) {
    QSKIP("built without sync by sound");
  }
  QTemporaryDir fresh;
  auto window = make_window(fresh);
  Preferences preferences;
  // Switched on so that the check below means something: the run's settings must drop multiclips
  // although the preference asks for them.
  preferences.make_multiclips = true;
  window->set_preferences(preferences);

  auto* mode = window->findChild<QComboBox*>(QStringLiteral("bySound"));
  QVERIFY(mode != nullptr);
  // The entry is looked up by the enum value stored with it, so the order of the list may change
  // without breaking the test.
  mode->setCurrentIndex(mode->findData(static_cast<int>(pairloom::session::BySound::only)));
  // Qt emits activated only when a user picks an entry, not for setCurrentIndex, so the test emits
  // it by hand.
  Q_EMIT mode->activated(mode->currentIndex());
  window->findChild<QDoubleSpinBox*>(QStringLiteral("soundThreshold"))->setValue(0.7);
  // Three cases in one text: a proper root, a blank line and a line that is no root. Only the
  // first reaches the settings; the last is named in the problem label.
  window->findChild<QPlainTextEdit*>(QStringLiteral("mediaRoots"))
      ->setPlainText(QStringLiteral("/Volumes/Day 1=/mnt/day1\n\nnot a root\n"));

  const pairloom::session::SyncSettings settings = sync_settings_of(window->preferences());
  QCOMPARE(settings.by_sound, pairloom::session::BySound::only);
  QCOMPARE(settings.sound_threshold, 0.7);
  QCOMPARE(settings.media_roots, std::vector<std::string>{"/Volumes/Day 1=/mnt/day1"});
  QVERIFY(!settings.make_multiclips);
  QVERIFY(!window->findChild<QCheckBox*>(QStringLiteral("makeMulticlips"))->isEnabled());
  QVERIFY(window->findChild<QLabel*>(QStringLiteral("mediaRootsProblem"))
              ->text()
              .contains(QStringLiteral("not a root")));
  // The window is closed before the file is read, so the values below come from what it stored and
  // not from its controls.
  window.reset();

  QSettings stored(fresh.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
  const Preferences remembered = load_preferences(stored);
  QCOMPARE(remembered.by_sound, pairloom::session::BySound::only);
  QCOMPARE(remembered.sound_threshold, 0.7);
  QCOMPARE(remembered.media_roots, std::vector<std::string>{"/Volumes/Day 1=/mnt/day1"});
}

// The table of offsets by camera and day reaches the run's settings through
// the command line's parser and is remembered; a row that is no rule is named
// and left out.
void WindowControllerTest::offsetsByCameraAreASettingOfTheRun() {
  QTemporaryDir fresh;
  auto window = make_window(fresh);
  window->set_preferences(Preferences{});
  auto* table = window->findChild<QTableWidget*>(QStringLiteral("cameraOffsets"));
  QVERIFY(table != nullptr);
  auto* add = window->findChild<QPushButton*>(QStringLiteral("addCameraOffset"));
  // The first two rows are rules. The third has a timecode of three fields instead of four, and
  // the fourth names no camera, so both must be left out.
  const std::vector<std::pair<QString, QString>> rows = {
      {QStringLiteral("B"), QStringLiteral("-01:00:00:00")},
      {QStringLiteral("Day 2/C"), QStringLiteral("750")},
      {QStringLiteral("A"), QStringLiteral("1:00:00")},
      {QString(), QStringLiteral("12")}};
  for (const auto& [camera, value] : rows) {
    add->click();
    // The button adds its row at the end and has to create both cells at once, since item() gives
    // null for an empty cell.
    const int row = table->rowCount() - 1;
    table->item(row, 0)->setText(camera);
    table->item(row, 1)->setText(value);
  }

  const pairloom::session::SyncSettings settings = sync_settings_of(window->preferences());
  // Four rows go in and two rules come out, in table order; a bad row does not spoil the good
  // ones.
  QCOMPARE(settings.offset_rules.size(), std::size_t{2});
  // A rule's text is the camera cell, "=" and the value cell, so the cells "B" and "-01:00:00:00"
  // give "B=-01:00:00:00".
  QCOMPARE(pairloom::session::offset_rule_text(settings.offset_rules[0]),
           std::string("B=-01:00:00:00"));
  QCOMPARE(pairloom::session::offset_rule_text(settings.offset_rules[1]),
           std::string("Day 2/C=750"));
  const QString problem =
      window->findChild<QLabel*>(QStringLiteral("cameraOffsetsProblem"))->text();
  // Rows are counted from 1 in the message, so table indexes 2 and 3 appear as Row 3 and Row 4.
  QVERIFY2(problem.contains(QStringLiteral("Row 3")) && problem.contains(QStringLiteral("Row 4")),
           qPrintable(problem));
  window.reset();

  QSettings stored(fresh.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
  const Preferences remembered = load_preferences(stored);
  QCOMPARE(remembered.offset_rules, (std::vector<std::string>{"B=-01:00:00:00", "Day 2/C=750"}));
  auto shown = make_window(fresh);
  // The way back: each stored text is split into its two cells again, "Day 2/C=750" into "Day 2/C"
  // and "750", and the refused rows do not return.
  shown->set_preferences(remembered);
  auto* again = shown->findChild<QTableWidget*>(QStringLiteral("cameraOffsets"));
  QCOMPARE(again->rowCount(), 2);
  QCOMPARE(again->item(1, 0)->text(), QStringLiteral("Day 2/C"));
  QCOMPARE(again->item(1, 1)->text(), QStringLiteral("750"));
}

void WindowControllerTest::aRefusedTimecodeChoiceShowsTheChoiceInForce() {
  auto window = make_window(folder_);
  window->set_preferences(Preferences{});
  QVERIFY(open_and_wait(*window, example_project()));

  auto* aux1 = window->findChild<QAbstractButton*>(QStringLiteral("pictureTimecode1"));
  QVERIFY(aux1 != nullptr);
  // With a file already loaded, a new timecode choice is checked against it; the example has no
  // picture clips with this one, so the alert appears.
  aux1->click();
  QMessageBox* alert = wait_for_message_box(QStringLiteral("timecodeAlert"));
  QVERIFY(alert != nullptr);
  QCOMPARE(alert->text(), QStringLiteral("No Video Clips with Timecode"));
  QVERIFY(click_button(*alert, QStringLiteral("OK")));

  // No wait stands between the click on OK and these checks, so the preference and the buttons
  // have to be back at the old choice by the time the click returns.
  QCOMPARE(window->preferences().picture_timecode, PictureTimecode::source);
  QVERIFY(window->findChild<QAbstractButton*>(QStringLiteral("pictureTimecode0"))->isChecked());
  QVERIFY(!aux1->isChecked());
  QCOMPARE(window->loaded_path(), example_project());
  QVERIFY(window->sync_bins());
  QVERIFY(wait_until_idle(*window));
  // The run itself used the source timecode, so the refused choice did not slip into the settings
  // behind the buttons.
  QCOMPARE(window->result_settings()->timecodes.picture, pairloom::session::Timecode::source);
}

void WindowControllerTest::savingAfterASettingChangedAsksToSyncAgain() {
  auto window = make_window(folder_);
  Preferences preferences;
  preferences.make_multiclips = true;
  window->set_preferences(preferences);
  QVERIFY(open_and_wait(*window, example_project()));
  QVERIFY(window->sync_bins());
  QVERIFY(wait_until_idle(*window));
  QVERIFY(window->result_settings()->make_multiclips);

  // The click turns multiclips off, so the settings shown now differ from those the result was
  // made with.
  window->findChild<QCheckBox*>(QStringLiteral("makeMulticlips"))->click();
  const QString saved = folder_.filePath(QStringLiteral("after change.xml"));
  // Counts how often a path is asked for: not at all after Cancel, once after Sync and Save.
  int dialogs = 0;
  window->choose_save_path = [&](const QString&, const QString&) {
    ++dialogs;
    return saved;
  };
  // Cancel: nothing is saved, the result stays as it was.
  QVERIFY(!window->save_synced_project());
  QMessageBox* ask = wait_for_message_box(QStringLiteral("syncAgainAlert"));
  QVERIFY(ask != nullptr);
  QCOMPARE(ask->text(), QStringLiteral("Sync again with the current settings and save?"));
  QStringList buttons = button_texts(*ask);
  // The texts are sorted because their order on the screen is not part of this test.
  buttons.sort();
  QCOMPARE(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Sync and Save")}));
  QVERIFY(click_button(*ask, QStringLiteral("Cancel")));
  QVERIFY(wait_until_idle(*window));
  QCOMPARE(dialogs, 0);
  // The result still carries the settings of its own run, with multiclips on, although the box is
  // now off.
  QVERIFY(window->result_settings()->make_multiclips);

  // Sync and Save: a new run with the settings shown, then the save.
  QVERIFY(!window->save_synced_project());
  ask = wait_for_message_box(QStringLiteral("syncAgainAlert"));
  QVERIFY(ask != nullptr);
  QVERIFY(click_button(*ask, QStringLiteral("Sync and Save")));
  // Two operations follow each other here, the sync and then the save. The window could be idle
  // before the path has been asked for, so the wait needs the dialog count as well.
  QVERIFY(QTest::qWaitFor([&] { return dialogs == 1 && !window->busy(); }, 120000));
  QVERIFY(!window->result_settings()->make_multiclips);
  QVERIFY(!read_all(saved).isEmpty());
  QVERIFY(!read_all(saved).contains("Multiclips"));
}

void WindowControllerTest::warnsOfAFileCutShort() {
  const QByteArray whole = read_all(example_project());
  const QString cut = folder_.filePath(QStringLiteral("cut short.xml"));
  QFile file(cut);
  QVERIFY(file.open(QIODevice::WriteOnly));
  // Multiplying before dividing keeps the integer arithmetic exact enough: 1005 bytes give 904,
  // while dividing first would give 900.
  QVERIFY(file.write(whole.left(whole.size() * 9 / 10)) > 0);
  // Closing flushes the buffer; otherwise the window could read a file shorter than the intended
  // cut.
  file.close();

  auto window = make_window(folder_);
  window->set_preferences(Preferences{});
  // A file that ends early is still loaded, and the status bar carries the warning; it is not
  // refused as one without sound clips is.
  QVERIFY(open_and_wait(*window, cut));
  QVERIFY2(window->statusBar()->currentMessage().contains(QStringLiteral("ends early (line ")),
           qPrintable(window->statusBar()->currentMessage()));
  QVERIFY(window->sync_bins());
  QVERIFY(wait_until_idle(*window));
  // The warning is repeated at the head of the report, where it stays with the result after the
  // status bar has moved on.
  QVERIFY(window->report_view().message().startsWith(
      QStringLiteral("cut short.xml ends early (line ")));
}

void WindowControllerTest::aMissingFileNamedOnTheCommandLineIsAnError() {
  QTemporaryDir fresh;
  // HostLayer is given no settings object, so the default place for settings is moved to a
  // temporary folder before it is built. Both calls act on the whole process and do not affect
  // QSettings objects that already exist.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, fresh.path());
  QSettings::setDefaultFormat(QSettings::IniFormat);
  const QString missing = fresh.filePath(QStringLiteral("missing.xml"));
  // The list plays the part of the paths named on the command line; this one was never created.
  HostLayer layer({missing});
  QMessageBox* alert = wait_for_message_box(QStringLiteral("errorAlert"));
  QVERIFY(alert != nullptr);
  QCOMPARE(alert->text(), QStringLiteral("\u201cmissing.xml\u201d could not be opened"));
  QVERIFY(alert->informativeText().contains(QStringLiteral("missing.xml")));
  alert->accept();
  // The window outlives the failed opening, idle and with no file loaded.
  QVERIFY(wait_until_idle(layer.window()));
  QVERIFY(layer.window().loaded_path().isEmpty());
}

// Off by default; on, the engine's trace goes to the file chosen in the save
// dialog (a cancelled dialog leaves it off), is remembered, and stops when
// turned off.
void WindowControllerTest::theTraceGoesToTheFileTheUserChose() {
  QTemporaryDir own;
  const QString log = own.filePath(QStringLiteral("engine trace.log"));
  {
    // The block ends the first window's life before the second is made on the same settings, so
    // the second can know the choice only from what was stored.
    auto window = make_window(own);
    QVERIFY(!window->trace_preference().enabled);
    QVERIFY(!window->trace_action().isChecked());
    // An empty path is how the chooser reports a cancelled dialog; the action must then spring
    // back to unchecked.
    window->choose_save_path = [](const QString&, const QString&) { return QString(); };
    window->trace_action().trigger();
    QVERIFY(!window->trace_action().isChecked());
    QVERIFY(!window->trace_preference().enabled);
    window->choose_save_path = [&](const QString&, const QString&) { return log; };
    window->trace_action().trigger();
    QVERIFY(window->trace_action().isChecked());
    QVERIFY(open_and_wait(*window, example_project()));
    QVERIFY(window->sync_bins());
    QVERIFY(wait_until_idle(*window));
  }
  // Remembered: a new window writes to the same file from the start.
  auto window = make_window(own);
  QVERIFY(window->trace_preference().enabled);
  QCOMPARE(window->trace_preference().path, log);
  QVERIFY(window->trace_action().isChecked());
  // The size left by the first window is the mark to measure from. A new QFileInfo is made for
  // each reading, because one object may keep a size it has cached.
  const qint64 once = QFileInfo(log).size();
  QVERIFY(once > 0);
  QVERIFY(open_and_wait(*window, example_project()));
  // The trace is turned off before the size is taken, so that no later line can move the second
  // mark.
  QVERIFY(window->set_trace(false));
  const qint64 twice = QFileInfo(log).size();
  QVERIFY(twice > once);
  QVERIFY(window->sync_bins());
  QVERIFY(wait_until_idle(*window));
  // A whole sync with the trace off must not add a single byte.
  QCOMPARE(QFileInfo(log).size(), twice);
  // A third window on the same folder shows that turning the trace off is remembered too.
  QVERIFY(!make_window(own)->trace_preference().enabled);
  // Leaves the process without a sink, the state initTestCase set up.
  pairloom::trace::set_sink({});
}

}  // namespace tandrel::shell::testing

// QTEST_MAIN supplies a main() that creates the QApplication these widgets need and runs the
// slots. The class with Q_OBJECT is defined in a .cpp, so the code moc makes for it has to be
// included below.
QTEST_MAIN(tandrel::shell::testing::WindowControllerTest)
#include "window_controller_test.moc"
