// WorkerHost on its own: progress coalesced on its way to the window, the
// clip counts on the window's thread, Cancel at the next progress step, and
// a host that goes away while its worker runs.
#include "shell/worker_host.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tandrel::shell::testing {
namespace {

// Runs operations on a WorkerHost against a window that only records, and checks what reached the
// window and how the operation ended. The window's methods keep the latest values, the handler
// from record() fills an Ending, and the tests poll its done flag with QTest::qWaitFor, which goes
// on processing events so that calls queued to the test's thread can arrive. The last test instead
// destroys the host in mid-operation and checks the worker's own flag.
class RecordingWindow : public HostWindow {
 public:
  void show_progress(const ProgressState& state) override {
    ++progress_updates;
    last = state;
  }
  void show_count_text(const QString& text) override {
    show_count_text(text, QThread::currentThread() == QCoreApplication::instance()->thread());
  }
  void show_count_text(const QString& text, bool on_window_thread) {
    count_text = text;
    count_on_window_thread = on_window_thread;
  }

  int progress_updates = 0;
  ProgressState last;
  QString count_text;
  bool count_on_window_thread = false;
};

// outcome starts as failed, so a check for completed or cancelled cannot pass on a default.
struct Ending {
  bool done = false;
  OperationEnd outcome = OperationEnd::failed;
  QString failure;
};

// The handler keeps a reference, so the Ending has to outlive the call. The fields are plain, not
// atomic, so the handler must run on the thread that polls them.
WorkerHost::Finished record(Ending& ending) {
  return [&ending](OperationEnd outcome, const QString& failure) {
    ending.done = true;
    ending.outcome = outcome;
    ending.failure = failure;
  };
}

}  // namespace

class WorkerHostTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void progressReachesTheWindowAtAboutThirtyUpdatesASecond();
  void clipCountsReachTheWindowsThread();
  void cancelStopsAtTheNextProgressStepOnlyWhenCancellable();
  void exceptionsEndTheOperationAsFailed();
  void goingAwayStopsTheRunningOperation();
};

void WorkerHostTest::progressReachesTheWindowAtAboutThirtyUpdatesASecond() {
  RecordingWindow window;
  WorkerHost host(window);
  Ending ending;
  constexpr int steps = 200000;
  const auto started = std::chrono::steady_clock::now();
  QVERIFY(host.start(
      [&host] {
        host.progress_start("Finding Audio for Video clips...", steps);
        for (int i = 0; i < steps; ++i) {
          host.progress_message("Clip " + std::to_string(i + 1) + "\n");
          host.progress_advance();
        }
      },
      false, record(ending)));
  QVERIFY(host.busy());
  QVERIFY(!host.start([] {}, false, [](OperationEnd, const QString&) {}));
  QVERIFY(QTest::qWaitFor([&] { return ending.done; }, 60000));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  QVERIFY(!host.busy());
  QCOMPARE(ending.outcome, OperationEnd::completed);
  // The last state always arrives, whatever the rate.
  QCOMPARE(window.last.value, static_cast<double>(steps));
  QCOMPARE(window.last.maximum, static_cast<double>(steps));
  QVERIFY(!window.last.indeterminate);
  // The worker sent "Clip 200000" with a line end, which is expected to be gone here.
  QCOMPARE(window.last.message, QStringLiteral("Clip %1").arg(steps));
  // The bound follows the measured time: a run of 2 seconds may give at most 2 * 31 + 2 = 64
  // updates out of 200000 steps.
  QVERIFY2(
      window.progress_updates <= static_cast<int>(seconds * 31) + 2,
      qPrintable(QStringLiteral("%1 updates in %2 s").arg(window.progress_updates).arg(seconds)));
}

void WorkerHostTest::clipCountsReachTheWindowsThread() {
  RecordingWindow window;
  WorkerHost host(window);
  Ending ending;
  QVERIFY(host.start([&] { host.show_clip_counts("1 Bin\n2 Clips\n0 Sequences"); }, true,
                     record(ending)));
  QVERIFY(QTest::qWaitFor([&] { return ending.done; }, 60000));
  QCOMPARE(ending.outcome, OperationEnd::completed);
  QCOMPARE(window.count_text, QStringLiteral("1 Bin\n2 Clips\n0 Sequences"));
  QVERIFY(window.count_on_window_thread);
}

void WorkerHostTest::cancelStopsAtTheNextProgressStepOnlyWhenCancellable() {
  struct Case {
    bool cancellable;
    OperationEnd outcome;
    int steps_taken;
  };
  for (const Case& c :
       {Case{true, OperationEnd::cancelled, 3}, Case{false, OperationEnd::completed, 10}}) {
    RecordingWindow window;
    WorkerHost host(window);
    Ending ending;
    std::atomic<int> steps{0};
    std::atomic<bool> cancel_sent{false};
    QVERIFY(host.start(
        [&] {
          for (int i = 0; i < 10; ++i) {
            host.progress_advance();
            // progress_advance() comes before the count, so a step that throws is not counted: a
            // cancel sent after step 3 ends the fourth call and leaves steps at 3. When the
            // operation is not cancellable, all 10 are taken.
            if (++steps == 3) {
              // Wait for the window's Cancel before the next step.
              while (!cancel_sent) {
                std::this_thread::yield();
              }
            }
          }
        },
        c.cancellable, record(ending)));
    QVERIFY(QTest::qWaitFor([&] { return steps.load() >= 3; }, 60000));
    // The cancel has to be requested before the worker is released; the other way round, it could
    // take further steps first.
    host.request_cancel();
    cancel_sent = true;
    QVERIFY(QTest::qWaitFor([&] { return ending.done; }, 60000));
    QCOMPARE(ending.outcome, c.outcome);
    QCOMPARE(steps.load(), c.steps_taken);
  }
}

void WorkerHostTest::exceptionsEndTheOperationAsFailed() {
  RecordingWindow window;
  WorkerHost host(window);
  Ending ending;
  QVERIFY(host.start([] { throw std::runtime_error("out of room"); }, true, record(ending)));
  QVERIFY(QTest::qWaitFor([&] { return ending.done; }, 60000));
  QCOMPARE(ending.outcome, OperationEnd::failed);
  QCOMPARE(ending.failure, QStringLiteral("out of room"));
}

void WorkerHostTest::goingAwayStopsTheRunningOperation() {
  RecordingWindow window;
  // Both flags are declared outside the host's block because the worker can still write to them
  // while the host is being destroyed.
  std::atomic<bool> unwound{false};
  std::atomic<bool> running{false};
  {
    WorkerHost host(window);
    QVERIFY(host.start(
        [&] {
          running = true;
          try {
            for (;;) {
              host.progress_advance();
              std::this_thread::yield();
            }
          } catch (const OperationCancelled&) {
            unwound = true;
            throw;
          }
        },
        true, [](OperationEnd, const QString&) {}));
    QVERIFY(QTest::qWaitFor([&] { return running.load(); }, 60000));
  }
  // No waiting here: the worker must have unwound by the time the host's destructor returns.
  QVERIFY(unwound.load());
}

}  // namespace tandrel::shell::testing

// Supplies the QCoreApplication that the event waits and the window's thread check need.
QTEST_GUILESS_MAIN(tandrel::shell::testing::WorkerHostTest)
#include "worker_host_test.moc"
