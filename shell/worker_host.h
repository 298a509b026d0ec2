#pragma once
// WorkerHost: the window's OperationHost. The session's runs go on a worker
// thread, one operation at a time; their progress reaches the window as
// queued updates, at most about thirty a second. A run asks nothing while it
// runs: the window reads its controls into the settings before, and answers
// what an outcome asks (a refusal, the multiclip question) after. A Cancel
// request stops a cancellable operation at its next clip: the worker's next
// progress step throws OperationCancelled, which unwinds the run and ends the
// operation as cancelled; the run's result, not yet made, is dropped with it.

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "engine/base/operation_host.h"

namespace tandrel::shell {

// What the progress outlets show.
struct ProgressState {
  QString message;
  bool indeterminate = true;
  double value = 0;
  double maximum = 0;
};

// The window side of the host. Every call arrives on the window's thread.
class HostWindow {
 public:
  virtual ~HostWindow() = default;
  virtual void show_progress(const ProgressState& state) = 0;
  // The bins, clips and sequences of the file being opened.
  virtual void show_count_text(const QString& text) = 0;
};

// Thrown on the worker thread by the progress step that sees a Cancel request.
class OperationCancelled : public std::exception {
 public:
  [[nodiscard]] const char* what() const noexcept override { return "cancelled"; }
};

enum class OperationEnd { completed, cancelled, failed };

class WorkerHost final : public pairloom::OperationHost {
 public:
  // `window` must outlive the host. Make and destroy the host on the window's thread.
  explicit WorkerHost(HostWindow& window);
  // Asks the operation to stop and waits for its thread.
  ~WorkerHost() override;
  WorkerHost(const WorkerHost&) = delete;
  WorkerHost& operator=(const WorkerHost&) = delete;

  using Finished = std::function<void(OperationEnd, const QString& failure)>;
  // Runs `work` on the worker thread, then `finished` on the window's thread
  // with how it ended (`failure` holds the message of an unexpected exception).
  // `cancellable` says whether a Cancel request may stop it. Returns false,
  // doing nothing, while another operation runs.
  bool start(std::function<void()> work, bool cancellable, Finished finished);
  // True from start until just before `finished` is called.
  [[nodiscard]] bool busy() const { return busy_; }
  // From the window's thread: the running operation stops at its next clip,
  // when it is cancellable.
  void request_cancel() { cancel_requested_ = true; }

  // ---- OperationHost, called on the worker thread ----
  [[nodiscard]] bool watched() const override { return true; }
  void progress_start(std::string_view heading, std::int64_t maximum) override;
  void progress_wait(std::string_view text) override;
  void progress_advance() override;
  void progress_message(std::string_view text) override;
  void show_clip_counts(std::string_view text) override;

 private:
  // Queues `call` to the window's thread.
  void post(std::function<void()> call);
  // Sends the progress on, unless it was sent less than an interval ago.
  void progress_changed();
  void flush_progress();

  HostWindow& window_;
  std::unique_ptr<QObject> receiver_;  // lives on the window's thread
  std::thread worker_;
  bool busy_ = false;
  std::atomic<bool> cancel_requested_{false};
  std::atomic<bool> cancellable_{false};

  // Worker thread only.
  ProgressState progress_;
  bool progress_pending_ = false;
  std::chrono::steady_clock::time_point last_post_{};
};

}  // namespace tandrel::shell
