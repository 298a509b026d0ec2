/*
 * Runs one piece of work at a time on a worker thread and carries its calls to the window, which
 * lives on another thread. Updates go through post, which queues them to an object of the window's
 * thread, so they arrive in the order they were made. Progress is gathered in progress_ and sent
 * as whole snapshots, while ask blocks the worker on a Pending until the window replies or the
 * host closes. Unsent progress is flushed before a question, a count or an end, so the window gets
 * it first.
 */
#include "shell/engine_host.h"

#include <QMetaObject>
#include <algorithm>
#include <utility>

namespace tandrel::shell {
namespace {

// About thirty updates a second are enough for a progress bar and its text.
constexpr std::chrono::milliseconds progress_interval{33};

// Makes a copy, which the queued calls need: the viewed text may be gone by the time they run.
QString text_of(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

EngineHost::EngineHost(HostWindow& window)
    : window_(window), receiver_(std::make_unique<QObject>()) {}

EngineHost::~EngineHost() {
  {
    // pending_mutex_ is taken before the question's own mutex; ask never holds the two together,
    // so this order cannot deadlock. As closing_ is set under it, a question is either found here
    // or refused in ask.
    const std::lock_guard lock(pending_mutex_);
    closing_ = true;
    if (pending_) {
      const std::lock_guard pending_lock(pending_->mutex);
      pending_->abandoned = true;
      pending_->changed.notify_all();
    }
  }
  cancel_requested_ = true;
  // The join blocks the window's thread, which could then give no reply; a waiting worker has to
  // be released first, as above.
  if (worker_.joinable()) {
    worker_.join();
  }
  // Queued calls to the receiver are dropped with it.
  receiver_.reset();
}

bool EngineHost::start(std::function<void()> work, bool cancellable, Finished finished) {
  if (busy_) {
    return false;
  }
  if (worker_.joinable()) {
    worker_.join();  // the previous operation has ended: its last act was to post `finished`
  }
  busy_ = true;
  cancel_requested_ = false;
  cancellable_ = cancellable;
  // The worker's fields are reset before its thread is made; the making of the thread makes these
  // writes visible to it.
  progress_ = ProgressState{};
  progress_pending_ = false;
  last_post_ = {};
  worker_ = std::thread([this, work = std::move(work), finished = std::move(finished)] {
    OperationOutcome outcome = OperationOutcome::completed;
    QString failure;
    try {
      work();
    } catch (const OperationCancelled&) {
      // OperationCancelled is a std::exception, so this handler has to come first, or a cancel
      // would be reported as a failure.
      outcome = OperationOutcome::cancelled;
    } catch (const std::exception& e) {
      outcome = OperationOutcome::failed;
      failure = QString::fromUtf8(e.what());
    } catch (...) {
      outcome = OperationOutcome::failed;
      failure = QStringLiteral("an unknown error");
    }
    flush_progress();
    // busy_ is written on the window's thread alone, and cleared first so that `finished` may
    // itself call start.
    post([this, finished, outcome, failure] {
      busy_ = false;
      finished(outcome, failure);
    });
  });
  return true;
}

void EngineHost::post(std::function<void()> call) {
  QMetaObject::invokeMethod(receiver_.get(), std::move(call), Qt::QueuedConnection);
}

int EngineHost::ask(std::function<void(Reply)> question) {
  flush_progress();
  auto pending = std::make_shared<Pending>();
  {
    const std::lock_guard lock(pending_mutex_);
    if (closing_) {
      throw OperationCancelled();
    }
    pending_ = pending;
  }
  post([question = std::move(question), pending] {
    // The reply may come within `question` or long after. The shared Pending outlives an ask that
    // gave up, and a second reply is ignored.
    question([pending](int answer) {
      const std::lock_guard lock(pending->mutex);
      if (!pending->answer) {
        pending->answer = answer;
        pending->changed.notify_all();
      }
    });
  });
  std::unique_lock lock(pending->mutex);
  // The predicate also covers a reply that came before the wait began. An answer wins when the
  // question was abandoned too.
  pending->changed.wait(lock, [&] { return pending->answer.has_value() || pending->abandoned; });
  const std::optional<int> answer = pending->answer;
  lock.unlock();
  {
    const std::lock_guard host_lock(pending_mutex_);
    pending_.reset();
  }
  if (!answer) {
    throw OperationCancelled();
  }
  return *answer;
}

void EngineHost::progress_changed() {
  progress_pending_ = true;
}

void EngineHost::flush_progress() {
  if (!progress_pending_) {
    return;
  }
  progress_pending_ = false;
  last_post_ = std::chrono::steady_clock::now();
  post([this, state = progress_] { window_.show_progress(state); });
}

void EngineHost::progress_message(std::string_view text) {
  progress_.message = text_of(text).trimmed();
  progress_changed();
}

void EngineHost::progress_set_indeterminate(bool indeterminate) {
  progress_.indeterminate = indeterminate;
  progress_changed();
}

void EngineHost::progress_set_value(double value) {
  progress_.value = value;
  progress_changed();
}

void EngineHost::progress_set_maximum(std::int64_t maximum) {
  progress_.maximum = static_cast<double>(maximum);
  progress_changed();
}

void EngineHost::progress_increment(std::int64_t by) {
  // The engine steps the bar once per clip: the place to stop at.
  if (cancellable_ && cancel_requested_) {
    throw OperationCancelled();
  }
  progress_.value += static_cast<double>(by);
  progress_changed();
}

void EngineHost::progress_display() {
  // A change 20 ms after the last post stays unsent until a later call or flush; the next snapshot
  // holds it.
  if (progress_pending_ && std::chrono::steady_clock::now() - last_post_ >= progress_interval) {
    flush_progress();
  }
}

void EngineHost::bin_clip_sequence_count(std::string_view text) {
  flush_progress();
  post([this, text = text_of(text)] { window_.show_count_text(text); });
}

int EngineHost::video_timecode_tag() {
  return ask([this](Reply reply) { reply(window_.picture_timecode_tag()); });
}

int EngineHost::audio_timecode_tag() {
  return ask([this](Reply reply) { reply(window_.sound_timecode_tag()); });
}

void EngineHost::didEndProgressSheet_returnCode_contextInfo(int code,
                                                            std::optional<std::string> context) {
  flush_progress();
  std::optional<QString> context_text;
  if (context) {
    context_text = QString::fromStdString(*context);
  }
  post([this, code, context_text] { window_.operation_ended(code, context_text); });
}

void EngineHost::displayTimecodeAlert(std::string_view title, std::string_view message,
                                      bool suggests_preferences) {
  // The reply's value is not used: asking only holds the worker until the alert is dismissed.
  ask([this, title = text_of(title), message = text_of(message),
       suggests_preferences](Reply reply) {
    window_.show_timecode_alert(title, message, suggests_preferences, [reply] { reply(1); });
  });
}

bool EngineHost::confirm_uncollapsed_multiclips(std::string_view message,
                                                std::string_view informative_text) {
  const int go_on =
      ask([this, message = text_of(message), informative = text_of(informative_text)](Reply reply) {
        window_.ask_uncollapsed_multiclips(message, informative,
                                           [reply](bool answer) { reply(answer ? 1 : 0); });
      });
  return go_on != 0;
}

}  // namespace tandrel::shell
