// The window on the 12,072-clip benchmark project: it opens, syncs, filters
// and saves with the event loop never held for more than 100 ms, and a file
// opened in its place gets its memory back. The project is unpacked from
// TANDREL_BIG_PROJECT (dailies-12k.xml.xz by default); the test is skipped
// when it is not there. Built with -DTANDREL_BIG_TESTS=ON, for manual runs in
// an optimised build (CTest label "big").
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "bench/project_generator.h"
#include "engine/trace/trace.h"
#include "shell/results_view.h"
#include "tests/shell/shell_test_support.h"

namespace tandrel::shell::testing {
namespace {

// The longest the event loop went without running a timer due every 10 ms.
class Watchdog {
 public:
  Watchdog() {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout,
                     [this] { longest_ = std::max(longest_, clock_.restart()); });
    timer_.start(10);
  }
  [[nodiscard]] qint64 longest() const { return longest_; }
  void reset() {
    clock_.restart();
    longest_ = 0;
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 longest_ = 0;
};

// The process's resident memory in MB, from /proc.
long resident_mb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) {
    return -1;
  }
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) {
      return line.mid(6).trimmed().split(' ').front().toLong() / 1024;
    }
  }
  return -1;
}

}  // namespace

class BigProjectTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void theEventLoopKeepsTurning();
};

void BigProjectTest::theEventLoopKeepsTurning() {
  pairloom::trace::set_sink({});
  const QString packed = qEnvironmentVariableIsSet("TANDREL_BIG_PROJECT")
                             ? qEnvironmentVariable("TANDREL_BIG_PROJECT")
                             : QStringLiteral(TANDREL_BIG_PROJECT);
  if (!QFile::exists(packed)) {
    QSKIP(qPrintable(QStringLiteral("no benchmark project at ") + packed));
  }
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString project = folder.filePath(QStringLiteral("dailies-12k.xml"));
  QProcess unpack;
  unpack.setStandardOutputFile(project);
  unpack.start(QStringLiteral("xz"), {QStringLiteral("-dc"), packed});
  QVERIFY(unpack.waitForFinished(120000) && unpack.exitCode() == 0);

  auto window = make_window(folder);
  window->set_preferences(Preferences{});
  Watchdog watchdog;
  QElapsedTimer took;
  took.start();
  QVERIFY(window->open_file(project));
  QVERIFY(wait_until_idle(*window, 600000));
  QCOMPARE(window->loaded_path(), project);
  qInfo("opened in %lld ms, longest wait %lld ms", took.restart(), watchdog.longest());
  QVERIFY(window->sync_bins());
  QVERIFY(wait_until_idle(*window, 600000));
  ResultsView& results = window->results_view();
  QCOMPARE(results.model().rowCount(), 9532);
  qInfo("synced in %lld ms, longest wait %lld ms", took.restart(), watchdog.longest());
  results.filter_button(OutcomeFilter::not_synced).click();
  QVERIFY(results.shown().rowCount() > 0);
  results.set_search(QStringLiteral("Day 01"));
  results.set_search(QString());
  results.filter_button(OutcomeFilter::all).click();
  qInfo("filtered in %lld ms, longest wait %lld ms", took.restart(), watchdog.longest());
  const QString saved = folder.filePath(QStringLiteral("synced.xml"));
  window->choose_save_path = [&](const QString&, const QString&) { return saved; };
  QVERIFY(window->save_synced_project());
  QVERIFY(wait_until_idle(*window, 600000));
  QVERIFY(QFile(saved).size() > 100'000'000);
  qInfo("saved in %lld ms, longest wait %lld ms", took.restart(), watchdog.longest());

  // A small file in its place: the big one's memory goes back.
  const long with_big = resident_mb();
  bench::ProjectOptions options;
  options.pictures = 8;
  options.sounds = 4;
  const std::string text = bench::generate_project(options).text;
  const QString small = folder.filePath(QStringLiteral("small.xml"));
  QFile file(small);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text.data(), static_cast<qint64>(text.size()));
  file.close();
  QVERIFY(window->open_file(small));
  QVERIFY(wait_until_idle(*window));
  window->finish_retiring();
  const long after = resident_mb();
  qInfo("resident memory: %ld MB with the big project synced, %ld MB after opening a 12-clip file",
        with_big, after);
  QVERIFY(after < with_big / 2);
  QVERIFY2(watchdog.longest() <= 100, qPrintable(QString::number(watchdog.longest())));
}

}  // namespace tandrel::shell::testing

QTEST_MAIN(tandrel::shell::testing::BigProjectTest)
#include "big_project_test.moc"
