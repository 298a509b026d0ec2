// Sound picked by hand in the window: the details pane lists a clip's
// candidates with their bins and overlaps; picking one, from the list or
// from the search over every sound clip, syncs again and the merged clip is
// the one `tandrel bins --pick` writes; the picks survive a save and a load.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "engine/trace/trace.h"
#include "shell/results_view.h"
#include "tests/bins/bin_sync_test_project.h"
#include "tests/shell/shell_test_support.h"

namespace tandrel::shell::testing {

class PicksTest final : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void aPickInTheWindowWritesWhatTheCommandLineWrites();

 private:
  QTemporaryDir folder_;
  QString project_;
};

void PicksTest::initTestCase() {
  pairloom::trace::set_sink({});
  QVERIFY(folder_.isValid());
  // At 25 fps: P3 has two candidates in one bin, so the search cannot choose.
  const std::string text = pairloom::testing::test_project(
      {{.id = "P3", .name = "P3.mov", .frame = 20000},
       {.id = "P5", .name = "P5.mov", .frame = 40000}},
      {{.id = "C1", .name = "C1.wav", .frame = 19990},
       {.id = "C2", .name = "C2.wav", .bin = "Sound 2", .frame = 19995, .duration = 100},
       {.id = "S5", .name = "S5.wav", .frame = 39990}});
  project_ = folder_.filePath(QStringLiteral("project.xml"));
  QFile file(project_);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(text.data(), static_cast<qint64>(text.size())),
           static_cast<qint64>(text.size()));
}

void PicksTest::aPickInTheWindowWritesWhatTheCommandLineWrites() {
  auto window = make_window(folder_);
  QVERIFY(window->open_file(project_) && wait_until_idle(*window));
  QVERIFY(window->sync_bins() && wait_until_idle(*window));
  ResultsView& results = window->results_view();
  QVERIFY(results.select_picture(0));
  const QString details = results.details();
  QVERIFY2(details.contains(QStringLiteral("C1.wav at 00:13:19:15, in Sound, overlap 100 frames")),
           qPrintable(details));
  QVERIFY2(details.contains(QStringLiteral("C2.wav at 00:13:19:20, in Sound 2, overlap 95 frames")),
           qPrintable(details));

  // The second candidate, from the list.
  QVERIFY(results.pick_candidate(1));
  QVERIFY(wait_until_idle(*window));
  QCOMPARE(window->picks().size(), std::size_t{1});
  QCOMPARE(window->picks().front().picture, std::string("P3"));
  QCOMPARE(window->picks().front().sound, std::string("C2"));
  QVERIFY2(results.details().contains(QStringLiteral("(picked by hand)")),
           qPrintable(results.details()));
  const QString saved = folder_.filePath(QStringLiteral("window.xml"));
  window->choose_save_path = [&](const QString&, const QString&) { return saved; };
  QVERIFY(window->save_synced_project() && wait_until_idle(*window));
  const QString cli = folder_.filePath(QStringLiteral("cli.xml"));
  QCOMPARE(run_cli({QStringLiteral("bins"), project_, QStringLiteral("-o"), cli,
                    QStringLiteral("--pick"), QStringLiteral("P3=C2")}),
           0);
  QVERIFY(read_all(saved).contains("<name>P3 Synced</name>"));
  QVERIFY(read_all(saved) == read_all(cli));

  // The first, from the search over every sound clip: it replaces the pick.
  QVERIFY(results.pick_searched(QStringLiteral("C1.wav \u2014 Sound [C1]")));
  QVERIFY(wait_until_idle(*window));
  QCOMPARE(window->picks().size(), std::size_t{1});
  QCOMPARE(window->picks().front().sound, std::string("C1"));
  QVERIFY(QString::fromStdString(window->result_report()->text)
              .contains(QStringLiteral("was synced with \"C1.wav\" in bin \"Sound\" (picked by "
                                       "hand)")));

  // Saved, then loaded into another window, which syncs with them.
  const QString picks = folder_.filePath(QStringLiteral("picks.txt"));
  window->choose_save_path = [&](const QString&, const QString&) { return picks; };
  QVERIFY(window->save_picks());
  QVERIFY(read_all(picks).endsWith("\nP3=C1\n"));
  auto other = make_window(folder_);
  QVERIFY(other->open_file(project_) && wait_until_idle(*other));
  QVERIFY(other->load_picks(picks));
  QVERIFY(other->picks() == window->picks());
  QVERIFY(other->sync_bins() && wait_until_idle(*other));
  QCOMPARE(other->result_report()->text, window->result_report()->text);
}

}  // namespace tandrel::shell::testing

QTEST_MAIN(tandrel::shell::testing::PicksTest)
#include "picks_test.moc"
