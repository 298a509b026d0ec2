// The window on a project the size of the 12,072-clip benchmark: it opens,
// syncs, filters and saves with the event loop never held for more than
// 100 ms, and a file opened in its place gets its memory back. The project is
// generated (9,532 picture clips of four cameras, 2,540 sound clips); the
// environment variable TANDREL_BIG_PROJECT may name an xz-packed project to
// use instead, such as the benchmark's dailies-12k.xml.xz. Built in optimised
// builds without sanitizers only (CTest label "big"): timings under a
// sanitizer or without optimisation say nothing about the window.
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

// Nanoseconds the calling thread has run on a processor (Linux's
// schedstat); 0 where that is not known.
qint64 thread_run_ns() {
  QFile schedstat(QStringLiteral("/proc/thread-self/schedstat"));
  if (!schedstat.open(QIODevice::ReadOnly)) {
    return 0;
  }
  return schedstat.readAll().simplified().split(' ').front().toLongLong();
}

// The longest the event loop went without running a timer due every 10 ms,
// as the clock on the wall says and as the window's thread ran in that time.
// The window's own work is the second: on a machine that other programs keep
// busy the first grows with their work (the thread waits for a processor).
class Watchdog {
 public:
  Watchdog() {
    clock_.start();
    ran_ns_ = thread_run_ns();
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start(10);
  }
  struct Waits {
    qint64 wall = 0;
    qint64 ran = 0;
  };
  // The longest waits since the last call, which also count towards `longest`.
  Waits phase() {
    tick();
    const Waits waits = phase_;
    longest_.wall = std::max(longest_.wall, waits.wall);
    longest_.ran = std::max(longest_.ran, waits.ran);
    phase_ = {};
    return waits;
  }
  [[nodiscard]] Waits longest() const {
    return {std::max(longest_.wall, phase_.wall), std::max(longest_.ran, phase_.ran)};
  }

 private:
  void tick() {
    const qint64 wall = clock_.restart();
    const qint64 ran_ns = thread_run_ns();
    const qint64 ran = (ran_ns - ran_ns_) / 1'000'000;
    ran_ns_ = ran_ns;
    phase_.wall = std::max(phase_.wall, wall);
    phase_.ran = std::max(phase_.ran, ran);
  }

  QTimer timer_;
  QElapsedTimer clock_;
  qint64 ran_ns_ = 0;
  Waits phase_;
  Waits longest_;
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

bool write_file(const QString& path, const std::string& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) &&
         file.write(text.data(), static_cast<qint64>(text.size())) ==
             static_cast<qint64>(text.size());
}

// The picture clips of the benchmark project (and of the one generated in
// its place).
constexpr int big_project_pictures = 9532;

void report_phase(const char* phase, qint64 took_ms, const Watchdog::Waits& waits) {
  qInfo("%s in %lld ms; longest wait %lld ms, the window's thread running %lld ms of it", phase,
        took_ms, waits.wall, waits.ran);
}

}  // namespace

class BigProjectTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void theEventLoopKeepsTurning();
};

void BigProjectTest::theEventLoopKeepsTurning() {
  pairloom::trace::set_sink({});
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString project = folder.filePath(QStringLiteral("dailies-12k.xml"));
  const QString packed = qEnvironmentVariable("TANDREL_BIG_PROJECT");
  if (packed.isEmpty()) {
    bench::ProjectOptions options;
    options.pictures = big_project_pictures;
    options.sounds = 2540;
    options.cameras = 4;
    QVERIFY(write_file(project, bench::generate_project(options).text));
  } else {
    QProcess unpack;
    unpack.setStandardOutputFile(project);
    unpack.start(QStringLiteral("xz"), {QStringLiteral("-dc"), packed});
    QVERIFY(unpack.waitForFinished(120000) && unpack.exitCode() == 0);
  }

  auto window = make_window(folder);
  window->set_preferences(Preferences{});
  // The window's first painting is not what is measured.
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  QTest::qWait(200);
  Watchdog watchdog;
  QElapsedTimer took;
  took.start();
  QVERIFY(window->open_file(project));
  QVERIFY(wait_until_idle(*window, 600000));
  QCOMPARE(window->loaded_path(), project);
  report_phase("opened", took.restart(), watchdog.phase());
  QVERIFY(window->sync_bins());
  QVERIFY(wait_until_idle(*window, 600000));
  ResultsView& results = window->results_view();
  QCOMPARE(results.model().rowCount(), big_project_pictures);
  report_phase("synced", took.restart(), watchdog.phase());
  results.filter_button(OutcomeFilter::not_synced).click();
  QVERIFY(results.shown().rowCount() > 0);
  results.set_search(QStringLiteral("Day 01"));
  results.set_search(QString());
  results.filter_button(OutcomeFilter::all).click();
  report_phase("filtered", took.restart(), watchdog.phase());
  const QString saved = folder.filePath(QStringLiteral("synced.xml"));
  window->choose_save_path = [&](const QString&, const QString&) { return saved; };
  QVERIFY(window->save_synced_project());
  QVERIFY(wait_until_idle(*window, 600000));
  QVERIFY(QFile(saved).size() > QFile(project).size());
  report_phase("saved", took.restart(), watchdog.phase());

  // A small file in its place: the big one's memory goes back.
  const long with_big = resident_mb();
  bench::ProjectOptions options;
  options.pictures = 8;
  options.sounds = 4;
  const QString small = folder.filePath(QStringLiteral("small.xml"));
  QVERIFY(write_file(small, bench::generate_project(options).text));
  QVERIFY(window->open_file(small));
  QVERIFY(wait_until_idle(*window));
  window->finish_retiring();
  const long after = resident_mb();
  qInfo("resident memory: %ld MB with the big project synced, %ld MB after opening a 12-clip file",
        with_big, after);
  QVERIFY(after < with_big / 2);
  const Watchdog::Waits longest = watchdog.longest();
  QVERIFY2(longest.ran <= 100, qPrintable(QString::number(longest.ran)));
}

}  // namespace tandrel::shell::testing

QTEST_MAIN(tandrel::shell::testing::BigProjectTest)
#include "big_project_test.moc"
