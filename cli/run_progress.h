#pragma once
// The progress of a command's run: an OperationHost that draws the progress
// bar on standard error when it is a terminal and the command is neither quiet
// nor verbose (the trace then takes standard error), and otherwise shows
// nothing. It answers no question: the command line has no one to ask.

#include <cstdint>
#include <memory>
#include <string_view>

#include "cli/command.h"
#include "cli/progress_bar.h"
#include "engine/base/operation_host.h"

namespace tandrel {

class RunProgress final : public pairloom::OperationHost {
 public:
  explicit RunProgress(const CommandContext& context);

  // Clears the bar's line after a step of the run, if there is a bar.
  void finish();

  [[nodiscard]] bool watched() const override { return bar_ != nullptr; }
  void progress_start(std::string_view heading, std::int64_t maximum) override;
  void progress_wait(std::string_view text) override;
  void progress_advance() override;
  void progress_message(std::string_view text) override;

 private:
  std::unique_ptr<ProgressBar> bar_;
};

}  // namespace tandrel
