#pragma once
// The host interface's OperationHost, served by the HostController: the one
// place where progress, counts and questions of an operation reach the
// controller's outlets (with a window) and the progress observer (always,
// when there is one). Every outlet change is followed by a redraw. (The
// desktop program has an OperationHost of its own, shell::EngineHost.)

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/base/operation_host.h"
#include "engine/host/host_controller.h"

namespace pairloom {

class ControllerOperationHost final : public OperationHost {
 public:
  // `window` is null without a window; `observer` may be null.
  ControllerOperationHost(HostController* window, ProgressObserver* observer)
      : window_(window), observer_(observer) {}

  [[nodiscard]] bool watched() const override { return window_ != nullptr || observer_ != nullptr; }
  void progress_start(std::string_view heading, std::int64_t maximum) override;
  void progress_wait(std::string_view text) override;
  void progress_advance() override;
  void progress_message(std::string_view text) override;
  void show_clip_counts(std::string_view text) override;
  [[nodiscard]] std::optional<TimecodeTags> timecode_tags() override;
  [[nodiscard]] std::optional<bool> confirm_uncollapsed_multiclips(std::string_view title,
                                                                   std::string_view text) override;

 private:
  HostController* window_;
  ProgressObserver* observer_;
};

}  // namespace pairloom
