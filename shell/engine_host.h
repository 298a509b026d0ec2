#pragma once
// EngineHost: the engine's HostController for the window. The engine runs on
// a worker thread, one operation at a time; its outlet calls reach the window
// as queued updates, at most about thirty a second, and its questions (the
// timecode radio groups, the alerts) are asked on the window's thread while
// the worker waits for the answer. A Cancel request stops a cancellable
// operation at its next clip: the worker's next progress step throws
// OperationCancelled, which unwinds the engine's call and ends the operation
// as cancelled. Undoing what the operation had already changed is the work's
// own business (see BinSyncSnapshot).

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/host_controller.h"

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
  // binClipSequenceCount.
  virtual void show_count_text(const QString& text) = 0;
  // The tags of the selected cells of the two timecode radio groups.
  [[nodiscard]] virtual int picture_timecode_tag() const = 0;
  [[nodiscard]] virtual int sound_timecode_tag() const = 0;
  // didEndProgressSheet_returnCode_contextInfo.
  virtual void operation_ended(int code, const std::optional<QString>& context) = 0;
  // displayTimecodeAlert; `done` is called once the alert is dismissed.
  virtual void show_timecode_alert(const QString& title, const QString& text,
                                   bool suggests_preferences, std::function<void()> done) = 0;
  // The "Continue"/"Cancel" alert of a sequence with uncollapsed multiclips;
  // `done` gets true for "Continue".
  virtual void ask_uncollapsed_multiclips(const QString& message, const QString& informative_text,
                                          std::function<void(bool)> done) = 0;
};

// Thrown on the worker thread by the progress step that sees a Cancel request.
class OperationCancelled : public std::exception {
 public:
  [[nodiscard]] const char* what() const noexcept override { return "cancelled"; }
};

enum class OperationOutcome { completed, cancelled, failed };

class EngineHost final : public pairloom::HostController {
 public:
  // `window` must outlive the host. Make and destroy the host on the window's thread.
  explicit EngineHost(HostWindow& window);
  // Answers a question in flight with "cancel", asks the operation to stop and
  // waits for its thread.
  ~EngineHost() override;
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  using Finished = std::function<void(OperationOutcome, const QString& failure)>;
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
  [[nodiscard]] bool cancel_requested() const { return cancel_requested_; }

  // ---- HostController, called on the worker thread ----
  void progress_message(std::string_view text) override;
  void progress_set_indeterminate(bool indeterminate) override;
  void progress_set_value(double value) override;
  void progress_set_maximum(std::int64_t maximum) override;
  void progress_increment(std::int64_t by) override;
  void progress_display() override;
  void bin_clip_sequence_count(std::string_view text) override;
  int video_timecode_tag() override;
  int audio_timecode_tag() override;
  void didEndProgressSheet_returnCode_contextInfo(int code,
                                                  std::optional<std::string> context) override;
  void displayTimecodeAlert(std::string_view title, std::string_view message,
                            bool suggests_preferences) override;
  bool confirm_uncollapsed_multiclips(std::string_view message,
                                      std::string_view informative_text) override;

 private:
  // A question asked on the window's thread and waited for on the worker.
  struct Pending {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<int> answer;
    bool abandoned = false;
  };
  using Reply = std::function<void(int)>;

  // Queues `call` to the window's thread.
  void post(std::function<void()> call);
  // Asks on the window's thread and waits for the reply; throws
  // OperationCancelled when the host is going away.
  int ask(std::function<void(Reply)> question);
  void progress_changed();
  void flush_progress();

  HostWindow& window_;
  std::unique_ptr<QObject> receiver_;  // lives on the window's thread
  std::thread worker_;
  bool busy_ = false;
  std::atomic<bool> cancel_requested_{false};
  std::atomic<bool> cancellable_{false};

  std::mutex pending_mutex_;
  std::shared_ptr<Pending> pending_;  // the question in flight, if any
  bool closing_ = false;              // guarded by pending_mutex_

  // Worker thread only.
  ProgressState progress_;
  bool progress_pending_ = false;
  std::chrono::steady_clock::time_point last_post_{};
};

}  // namespace tandrel::shell
