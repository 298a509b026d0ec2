/*
 * Runs one operation at a time on a worker thread and brings its progress and its end back to the
 * window's thread as queued calls. start resets the state of the run and launches the thread; the
 * work then calls the progress methods, which change progress_ and post copies of it at a limited
 * rate. busy_ has no lock, so start, like the posted end, belongs on the window's thread.
 */
#include "shell/worker_host.h"

#include <QMetaObject>
#include <utility>

namespace tandrel::shell {
namespace {

// About thirty updates a second are enough for a progress bar and its text.
constexpr std::chrono::milliseconds progress_interval{33};

QString text_of(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

WorkerHost::WorkerHost(HostWindow& window)
    : window_(window), receiver_(std::make_unique<QObject>()) {}

WorkerHost::~WorkerHost() {
  cancel_requested_ = true;
  if (worker_.joinable()) {
    // Joined before the receiver goes, since the worker posts through it to the last. An operation
    // that is not cancellable runs to its end here.
    worker_.join();
  }
  // Queued calls to the receiver are dropped with it.
  receiver_.reset();
}

bool WorkerHost::start(std::function<void()> work, bool cancellable, Finished finished) {
  if (busy_) {
    return false;
  }
  if (worker_.joinable()) {
    worker_.join();  // the previous operation has ended: its last act was to post `finished`
  }
  busy_ = true;
  cancel_requested_ = false;
  cancellable_ = cancellable;
  // The worker's own fields may be written here because the old thread is joined and the new one
  // not yet started.
  progress_ = ProgressState{};
  progress_pending_ = false;
  last_post_ = {};
  worker_ = std::thread([this, work = std::move(work), finished = std::move(finished)] {
    OperationEnd outcome = OperationEnd::completed;
    QString failure;
    try {
      work();
    } catch (const OperationCancelled&) {
      outcome = OperationEnd::cancelled;
    } catch (const std::exception& e) {
      outcome = OperationEnd::failed;
      failure = QString::fromUtf8(e.what());
    } catch (...) {
      outcome = OperationEnd::failed;
      failure = QStringLiteral("an unknown error");
    }
    // Sends an update still held back, so that it arrives before `finished`.
    flush_progress();
    post([this, finished, outcome, failure] {
      // Cleared first, so `finished` can itself start the next operation.
      busy_ = false;
      finished(outcome, failure);
    });
  });
  return true;
}

void WorkerHost::post(std::function<void()> call) {
  QMetaObject::invokeMethod(receiver_.get(), std::move(call), Qt::QueuedConnection);
}

void WorkerHost::progress_changed() {
  progress_pending_ = true;
  // After a post at 0 ms, a change at 10 ms is held back and one at 40 ms goes out, carrying both.
  if (std::chrono::steady_clock::now() - last_post_ >= progress_interval) {
    flush_progress();
  }
}

void WorkerHost::flush_progress() {
  if (!progress_pending_) {
    return;
  }
  progress_pending_ = false;
  last_post_ = std::chrono::steady_clock::now();
  post([this, state = progress_] { window_.show_progress(state); });
}

void WorkerHost::progress_start(std::string_view heading, std::int64_t maximum) {
  progress_.indeterminate = false;
  progress_.value = 0;
  progress_.maximum = static_cast<double>(maximum);
  progress_.message = text_of(heading).trimmed();
  progress_changed();
}

void WorkerHost::progress_wait(std::string_view text) {
  progress_.indeterminate = true;
  progress_.message = text_of(text).trimmed();
  progress_changed();
}

void WorkerHost::progress_advance() {
  // The session steps the bar once per clip: the place to stop at.
  if (cancellable_ && cancel_requested_) {
    throw OperationCancelled();
  }
  progress_.value += 1;
  progress_changed();
}

void WorkerHost::progress_message(std::string_view text) {
  progress_.message = text_of(text).trimmed();
  progress_changed();
}

void WorkerHost::show_clip_counts(std::string_view text) {
  // Keeps the order: earlier progress reaches the window before the counts.
  flush_progress();
  post([this, text = text_of(text)] { window_.show_count_text(text); });
}

}  // namespace tandrel::shell
