// EngineHost on its own: outlet calls coalesced on their way to the window,
// questions answered on the window's thread, Cancel at the next progress
// step, and a host that goes away while the worker waits for an answer.
#include "shell/engine_host.h"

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

// Stands in for the real window in these tests: what the host delivers lands in plain fields that
// a test reads once the operation has ended. The fields carry no lock, so they count on the host
// making its calls on the window's thread. The questions are answered inside the call, except when
// answer_multiclips is false and the callback is kept for later.
class RecordingWindow : public HostWindow {
 public:
  void show_progress(const ProgressState& state) override {
    ++progress_updates;
    last = state;
  }
  void show_count_text(const QString& text) override { count_text = text; }
  int picture_timecode_tag() const override {
    // The test's own thread is the application's thread, so this is true when the host has brought
    // the worker's question over and false if it asked from the worker.
    window_thread_asked = QThread::currentThread() == QCoreApplication::instance()->thread();
    // Differs from the sound tag's 3 and from the -1 the test starts with, so a swapped or missing
    // answer shows.
    return 2;
  }
  int sound_timecode_tag() const override { return 3; }
  void operation_ended(int code, const std::optional<QString>& context) override {
    codes.push_back(code);
    contexts.push_back(context);
  }
  void show_timecode_alert(const QString& title, const QString&, bool,
                           std::function<void()> done) override {
    // Calling done before returning plays a user who dismisses the alert at once.
    alert_title = title;
    done();
  }
  void ask_uncollapsed_multiclips(const QString&, const QString&,
                                  std::function<void(bool)> done) override {
    if (answer_multiclips) {
      done(true);
    } else {
      kept_answer = std::move(done);  // the user has not answered yet
    }
  }

  int progress_updates = 0;
  ProgressState last;
  QString count_text;
  // Mutable because the tag question that sets it is a const method.
  mutable bool window_thread_asked = false;
  std::vector<int> codes;
  std::vector<std::optional<QString>> contexts;
  QString alert_title;
  bool answer_multiclips = true;
  // May outlive the host that handed it over: the last test calls it after the host is destroyed.
  std::function<void(bool)> kept_answer;
};

// What the host's finished callback reported. The outcome starts as failed, so a test expecting
// completed or cancelled cannot pass on the initial value.
struct Ending {
  bool done = false;
  OperationOutcome outcome = OperationOutcome::failed;
  QString failure;
};

// The callback keeps a reference to the Ending, which must still exist when the operation ends.
// The tests poll the plain bool done from their own thread while events run, so they count on the
// callback being called there.
EngineHost::Finished record(Ending& ending) {
  return [&ending](OperationOutcome outcome, const QString& failure) {
    ending.done = true;
    ending.outcome = outcome;
    ending.failure = failure;
  };
}

}  // namespace

class EngineHostTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void progressReachesTheWindowAtAboutThirtyUpdatesASecond();
  void questionsAreAnsweredOnTheWindowsThreadInOrder();
  void cancelStopsAtTheNextProgressStepOnlyWhenCancellable();
  void exceptionsEndTheOperationAsFailed();
  void goingAwayWhileWaitingForAnAnswerDoesNotHang();
};

// The job makes 400,001 display calls, one before the loop and two in each of 200,000 steps. The
// host has to merge them into few updates without losing the final state.
void EngineHostTest::progressReachesTheWindowAtAboutThirtyUpdatesASecond() {
  RecordingWindow window;
  EngineHost host(window);
  Ending ending;
  constexpr int steps = 200000;
  const auto started = std::chrono::steady_clock::now();
  QVERIFY(host.start(
      [&host] {
        host.progress_set_indeterminate(false);
        host.progress_set_maximum(steps);
        host.progress_display();
        for (int i = 0; i < steps; ++i) {
          host.progress_message("Clip " + std::to_string(i + 1) + "\n");
          host.progress_display();
          host.progress_increment(1);
          host.progress_display();
        }
      },
      false, record(ending)));
  QVERIFY(host.busy());
  // A second start while the first operation runs must be refused. No event loop has turned since
  // the first start, so its end cannot have been handled here yet.
  QVERIFY(!host.start([] {}, false, [](OperationOutcome, const QString&) {}));
  // qWaitFor runs the event loop while it polls, which lets calls queued by the worker reach the
  // window.
  QVERIFY(QTest::qWaitFor([&] { return ending.done; }, 60000));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  QVERIFY(!host.busy());
  QCOMPARE(ending.outcome, OperationOutcome::completed);
  // The last state always arrives, whatever the rate.
  QCOMPARE(window.last.value, static_cast<double>(steps));
  QCOMPARE(window.last.maximum, static_cast<double>(steps));
  QVERIFY(!window.last.indeterminate);
  // The job sends "Clip 200000" with a line break at its end; the window gets the text without it.
  QCOMPARE(window.last.message, QStringLiteral("Clip %1").arg(steps));
  // The bound grows with the measured time: a run of 2.0 s may have at most 2 * 31 + 2 = 64
  // updates. The 31 and the 2 leave a little room above thirty a second.
  QVERIFY2(
      window.progress_updates <= static_cast<int>(seconds * 31) + 2,
      qPrintable(QStringLiteral("%1 updates in %2 s").arg(window.progress_updates).arg(seconds)));
}

// The worker puts its questions one after another and uses the answers as return values. The
// recorded codes -1 and -2, sent on either side of the alert, show that the calls arrive in the
// order they were made.
void EngineHostTest::questionsAreAnsweredOnTheWindowsThreadInOrder() {
  RecordingWindow window;
  EngineHost host(window);
  Ending ending;
  // Written on the worker and read on the test's thread, hence atomic. Neither tag answer is -1,
  // so that value means the question was not answered.
  std::atomic<int> picture{-1};
  std::atomic<int> sound{-1};
  std::atomic<bool> go_on{false};
  QVERIFY(host.start(
      [&] {
        host.bin_clip_sequence_count("1 Bin\n2 Clips\n0 Sequences");
        picture = host.video_timecode_tag();
        sound = host.audio_timecode_tag();
        go_on = host.confirm_uncollapsed_multiclips("The Sequence S has Multiclips", "Make sure");
        host.didEndProgressSheet_returnCode_contextInfo(-1, std::nullopt);
        host.displayTimecodeAlert("No Audio Clips in the Bins", "text", false);
        host.didEndProgressSheet_returnCode_contextInfo(-2, std::string("S"));
      },
      true, record(ending)));
  QVERIFY(QTest::qWaitFor([&] { return ending.done; }, 60000));
  QCOMPARE(ending.outcome, OperationOutcome::completed);
  QVERIFY(window.window_thread_asked);
  QCOMPARE(picture.load(), 2);
  QCOMPARE(sound.load(), 3);
  QVERIFY(go_on.load());
  QCOMPARE(window.count_text, QStringLiteral("1 Bin\n2 Clips\n0 Sequences"));
  QCOMPARE(window.codes, (std::vector<int>{-1, -2}));
  QCOMPARE(window.contexts.back(), std::optional<QString>(QStringLiteral("S")));
  QCOMPARE(window.alert_title, QStringLiteral("No Audio Clips in the Bins"));
}

// Runs the same ten-step job twice. A cancellable one must stop with 3 steps counted; the other
// must ignore the request and count all 10.
void EngineHostTest::cancelStopsAtTheNextProgressStepOnlyWhenCancellable() {
  struct Case {
    bool cancellable;
    OperationOutcome outcome;
    int steps_taken;
  };
  for (const Case& c :
       {Case{true, OperationOutcome::cancelled, 3}, Case{false, OperationOutcome::completed, 10}}) {
    RecordingWindow window;
    EngineHost host(window);
    Ending ending;
    std::atomic<int> steps{0};
    std::atomic<bool> cancel_sent{false};
    QVERIFY(host.start(
        [&] {
          for (int i = 0; i < 10; ++i) {
            // Comes before the count goes up, so a cancel noticed in the fourth call leaves steps
            // at 3.
            host.progress_increment(1);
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
    host.request_cancel();
    // Set after request_cancel, so the worker cannot leave its waiting loop before the request has
    // been made.
    cancel_sent = true;
    QVERIFY(QTest::qWaitFor([&] { return ending.done; }, 60000));
    QCOMPARE(ending.outcome, c.outcome);
    QCOMPARE(steps.load(), c.steps_taken);
  }
}

void EngineHostTest::exceptionsEndTheOperationAsFailed() {
  RecordingWindow window;
  EngineHost host(window);
  Ending ending;
  // Started as cancellable, to show that an ordinary exception still ends as failed and not as
  // cancelled, with its what() text handed on.
  QVERIFY(host.start([] { throw std::runtime_error("out of room"); }, true, record(ending)));
  QVERIFY(QTest::qWaitFor([&] { return ending.done; }, 60000));
  QCOMPARE(ending.outcome, OperationOutcome::failed);
  QCOMPARE(ending.failure, QStringLiteral("out of room"));
}

// The host is destroyed at the end of the inner scope while its worker still waits for the
// multiclip answer. The wait has to end in OperationCancelled so that the destructor can finish.
void EngineHostTest::goingAwayWhileWaitingForAnAnswerDoesNotHang() {
  RecordingWindow window;
  window.answer_multiclips = false;
  // Lives outside the inner scope because the worker may write it while the host is being
  // destroyed.
  std::atomic<bool> unwound{false};
  {
    EngineHost host(window);
    QVERIFY(host.start(
        [&] {
          try {
            (void)host.confirm_uncollapsed_multiclips("message", "informative");
          } catch (const OperationCancelled&) {
            // Notes that the exception came through, then throws it on so that the host sees the
            // job unwind as it would without this catch.
            unwound = true;
            throw;
          }
        },
        false, [](OperationOutcome, const QString&) {}));
    // The question must have reached the window before the scope ends, or the host could go away
    // before the worker was waiting.
    QVERIFY(QTest::qWaitFor([&] { return static_cast<bool>(window.kept_answer); }, 60000));
  }
  // Read straight after the destructor with no waiting: the worker must have unwound by the time
  // the host is gone.
  QVERIFY(unwound.load());
  // A late answer finds nobody waiting.
  window.kept_answer(true);
}

}  // namespace tandrel::shell::testing

// A core application is enough here: the window is a plain recorder, with no widgets.
QTEST_GUILESS_MAIN(tandrel::shell::testing::EngineHostTest)
#include "engine_host_test.moc"
