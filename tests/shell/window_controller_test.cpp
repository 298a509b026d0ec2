// The main window driving the engine: opening, refusals, the multiclip
// alert, syncing the bins, Cancel, and saving what the command line writes.
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "bench/project_generator.h"
#include "engine/sync_engine.h"
#include "engine/trace/trace.h"
#include "shell/progress_sheet.h"
#include "shell/report_view.h"
#include "shell/sequence_sync.h"
#include "tests/shell/shell_test_support.h"

namespace tandrel::shell::testing {

class WindowControllerTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { pairloom::trace::set_sink({}); }
  void syncsBinsAndSavesWhatTheCommandLineWrites();
  void refusesAFileWithoutSoundClips();
  void timecodeAlertLeadsToThePreferences();
  void cancelAtTheMulticlipAlertKeepsThePreviousFile();
  void cancelStopsASyncAndLeavesTheFileAsItWas();
  void cancelWhileOpeningKeepsThePreviousFile();
  void aFileDroppedOnTheWindowIsOpened();
  void closingWhileAnAlertWaitsEndsCleanly();
  void syncsTheSequenceWhenTheEngineCan();

 private:
  // A generated project of several hundred clips, written once.
  QString large_project();

  // Opens `path` and waits; true when it became the loaded file.
  static bool open_and_wait(WindowController& window, const QString& path) {
    return window.open_file(path) && wait_until_idle(window) && window.loaded_path() == path;
  }

  QTemporaryDir folder_;
  QString large_project_;
};

QString WindowControllerTest::large_project() {
  if (!large_project_.isEmpty()) {
    return large_project_;
  }
  bench::ProjectOptions options;
  options.pictures = 600;
  options.sounds = 300;
  const QString path = folder_.filePath(QStringLiteral("large.xml"));
  QFile file(path);
  const std::string text = bench::generate_project(options).text;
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
  QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("syncSequenceButton"))->isVisible());

  QVERIFY(window->sync_bins());
  QVERIFY(window->busy());
  QVERIFY(wait_until_idle(*window));
  const ReportView& report = window->report_view();
  QVERIFY(report.isVisible());
  QCOMPARE(report.message(),
           QString::fromStdString(window->loaded_engine()->report->message).trimmed());
  QVERIFY(!report.message().isEmpty());
  QVERIFY(report.text().contains(QStringLiteral("was synced with")));

  QString proposed_project;
  QString proposed_log;
  const QString saved = folder_.filePath(QStringLiteral("window.xml"));
  const QString saved_log = folder_.filePath(QStringLiteral("window.ale"));
  window->choose_save_path = [&](const QString& proposed, const QString& filter) {
    if (filter.contains(QStringLiteral("*.ale"))) {
      proposed_log = proposed;
      return saved_log;
    }
    proposed_project = proposed;
    return saved;
  };
  QVERIFY(window->save_synced_project());
  QVERIFY(window->save_clip_log());
  const QFileInfo input(example_project());
  QCOMPARE(proposed_project, input.absoluteDir().filePath(QStringLiteral("dailies Synced.xml")));
  QCOMPARE(proposed_log, input.absoluteDir().filePath(QStringLiteral("dailies.ale")));

  // Never over the input.
  window->choose_save_path = [](const QString&, const QString&) { return example_project(); };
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
  QVERIFY(!written.isEmpty());
  QVERIFY(written == read_all(cli));
  QVERIFY(read_all(saved_log) == read_all(cli_log));
}

void WindowControllerTest::refusesAFileWithoutSoundClips() {
  auto window = make_window(folder_);
  window->set_preferences(Preferences{});
  QVERIFY(open_and_wait(*window, example_project()));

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

  QCOMPARE(window->loaded_path(), example_project());
  QCOMPARE(window->findChild<QLabel*>(QStringLiteral("fileName"))->text(),
           QStringLiteral("dailies.xml"));
  QVERIFY(window->sync_bins());
  QVERIFY(wait_until_idle(*window));
  QVERIFY(window->report_view().isVisible());
}

void WindowControllerTest::timecodeAlertLeadsToThePreferences() {
  auto window = make_window(folder_);
  Preferences preferences;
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
  QVERIFY(window->loaded_path().isEmpty());
  QVERIFY(QTest::qWaitFor([&] {
    return window->focusWidget() != nullptr &&
           window->focusWidget()->objectName() == QStringLiteral("pictureTimecode2");
  }));

  // A new choice opens the refused file again.
  auto* source = window->findChild<QAbstractButton*>(QStringLiteral("pictureTimecode0"));
  QVERIFY(source != nullptr);
  source->click();
  QVERIFY(window->busy());
  QVERIFY(wait_until_idle(*window));
  QCOMPARE(window->loaded_path(), example_project());
  QCOMPARE(window->preferences().picture_timecode, PictureTimecode::source);
}

void WindowControllerTest::cancelAtTheMulticlipAlertKeepsThePreviousFile() {
  auto window = make_window(folder_);
  window->set_preferences(Preferences{});
  QVERIFY(open_and_wait(*window, example_project()));
  const pairloom::SyncEngine* first = window->loaded_engine();

  QVERIFY(window->open_file(shell_data(QStringLiteral("uncollapsed_multiclips.xml"))));
  QMessageBox* alert = wait_for_message_box(QStringLiteral("multiclipAlert"));
  QVERIFY(alert != nullptr);
  QCOMPARE(alert->text(), QStringLiteral("The Sequence Edit & Cut has Multiclips"));
  QCOMPARE(alert->informativeText(),
           QStringLiteral("Make sure the Multiclips have been collapsed before continuing."));
  QCOMPARE(button_texts(*alert),
           (QStringList{QStringLiteral("Continue"), QStringLiteral("Cancel")}));
  QVERIFY(click_button(*alert, QStringLiteral("Cancel")));
  QVERIFY(wait_until_idle(*window));

  QCOMPARE(window->loaded_path(), example_project());
  QCOMPARE(window->loaded_engine(), first);
  QVERIFY(!window->progress_sheet().isVisible());
  QVERIFY(window->sync_bins());
  QVERIFY(wait_until_idle(*window));
  QVERIFY(window->report_view().isVisible());
  QVERIFY(window->loaded_engine()->new_xml.has_value());

  // "Continue" loads the file with its sequence.
  QVERIFY(window->open_file(shell_data(QStringLiteral("uncollapsed_multiclips.xml"))));
  alert = wait_for_message_box(QStringLiteral("multiclipAlert"));
  QVERIFY(alert != nullptr);
  QVERIFY(click_button(*alert, QStringLiteral("Continue")));
  QVERIFY(wait_until_idle(*window));
  QCOMPARE(window->loaded_path(), shell_data(QStringLiteral("uncollapsed_multiclips.xml")));
  QVERIFY(window->loaded_engine()->has_sequence_with_clips);
  QVERIFY(window->findChild<QPushButton*>(QStringLiteral("syncSequenceButton"))->isVisible());
}

void WindowControllerTest::cancelStopsASyncAndLeavesTheFileAsItWas() {
  // Large enough that the run is still copying when Cancel comes.
  const QString project = large_project();
  QVERIFY(!project.isEmpty());
  auto window = make_window(folder_);
  window->set_preferences(Preferences{});
  QVERIFY(open_and_wait(*window, project));

  QVERIFY(window->sync_bins());
  // While the run goes on: the sheet with Cancel, the badge, no other action.
  QVERIFY(window->progress_sheet().isVisible());
  QVERIFY(window->progress_sheet().cancel_button()->isVisible());
  QVERIFY(window->windowTitle().endsWith(QStringLiteral("\u2014 Syncing")));
  for (const char* name : {"openAction", "syncBinsAction", "saveProjectAction"}) {
    QVERIFY2(!window->findChild<QAction*>(QLatin1String(name))->isEnabled(), name);
  }
  QVERIFY(!window->sync_bins());
  QVERIFY(!window->open_file(example_project()));
  window->progress_sheet().cancel_button()->click();
  QVERIFY(wait_until_idle(*window));
  QVERIFY(!window->progress_sheet().isVisible());
  QVERIFY(!window->report_view().isVisible());
  QCOMPARE(window->windowTitle(), QStringLiteral("large.xml \u2014 Tandrel"));
  const pairloom::SyncEngine& engine = *window->loaded_engine();
  QVERIFY(!engine.report.has_value());
  QVERIFY(!engine.new_xml.has_value());
  QVERIFY(engine.xml_clone.has_value());
  for (const auto& record : engine.bin_video_clips) {
    QVERIFY(!record.synced_clip_id.has_value());
  }

  // The next run gives what a run on a fresh file gives.
  QVERIFY(window->sync_bins());
  QVERIFY(wait_until_idle(*window));
  QVERIFY(window->report_view().isVisible());
  const QString saved = folder_.filePath(QStringLiteral("large synced.xml"));
  window->choose_save_path = [&](const QString&, const QString&) { return saved; };
  QVERIFY(window->save_synced_project());
  const QString cli = folder_.filePath(QStringLiteral("large cli.xml"));
  QCOMPARE(run_cli({QStringLiteral("bins"), project, QStringLiteral("-o"), cli}), 0);
  QVERIFY(read_all(saved) == read_all(cli));
}

void WindowControllerTest::cancelWhileOpeningKeepsThePreviousFile() {
  auto window = make_window(folder_);
  window->set_preferences(Preferences{});
  QVERIFY(open_and_wait(*window, example_project()));
  const pairloom::SyncEngine* first = window->loaded_engine();
  const QString project = large_project();
  QVERIFY(!project.isEmpty());

  QVERIFY(window->open_file(project));
  QVERIFY(window->progress_sheet().isVisible());
  window->progress_sheet().cancel_button()->click();
  QVERIFY(wait_until_idle(*window));
  QCOMPARE(window->loaded_path(), example_project());
  QCOMPARE(window->loaded_engine(), first);
  QVERIFY(window->count_text().contains(QStringLiteral("0 Sequences")));
  QVERIFY(window->sync_bins());
  QVERIFY(wait_until_idle(*window));
  QVERIFY(window->report_view().isVisible());
}

void WindowControllerTest::aFileDroppedOnTheWindowIsOpened() {
  auto window = make_window(folder_);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(example_project())});
  const QPoint where = window->rect().center();
  QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window.get(), &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window.get(), &drop);
  QVERIFY(window->busy());
  QVERIFY(wait_until_idle(*window));
  QCOMPARE(window->loaded_path(), example_project());
}

void WindowControllerTest::closingWhileAnAlertWaitsEndsCleanly() {
  auto window = make_window(folder_);
  QVERIFY(window->open_file(shell_data(QStringLiteral("uncollapsed_multiclips.xml"))));
  QVERIFY(wait_for_message_box(QStringLiteral("multiclipAlert")) != nullptr);
  QVERIFY(window->busy());
  // The worker waits for the answer; the window goes away without giving one.
  window.reset();
}

// Sequence syncing reaches the window through shell/sequence_sync.h; with an
// engine that cannot sync sequences the button shows, disabled.
void WindowControllerTest::syncsTheSequenceWhenTheEngineCan() {
  auto window = make_window(folder_);
  window->set_preferences(Preferences{});
  const QString path = shell_data(QStringLiteral("uncollapsed_multiclips.xml"));
  QVERIFY(window->open_file(path));
  QMessageBox* alert = wait_for_message_box(QStringLiteral("multiclipAlert"));
  QVERIFY(alert != nullptr);
  QVERIFY(click_button(*alert, QStringLiteral("Continue")));
  QVERIFY(wait_until_idle(*window));
  QCOMPARE(window->loaded_path(), path);
  auto* button = window->findChild<QPushButton*>(QStringLiteral("syncSequenceButton"));
  QVERIFY(button->isVisible());
  if (!sequence_syncing_available()) {
    QVERIFY(!button->isEnabled());
    QVERIFY(!window->sync_sequence());
    QSKIP("this build's engine has no sequence syncing");
  }
  QVERIFY(button->isEnabled());
  QVERIFY(window->sync_sequence());
  QVERIFY(!window->progress_sheet().cancel_button()->isVisible());
  QVERIFY(wait_until_idle(*window));
  QVERIFY(window->report_view().isVisible());
  QVERIFY(window->loaded_engine()->new_xml.has_value());
}

}  // namespace tandrel::shell::testing

QTEST_MAIN(tandrel::shell::testing::WindowControllerTest)
#include "window_controller_test.moc"
