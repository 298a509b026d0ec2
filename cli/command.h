#pragma once
// What every tandrel command shares: the common options, the way a command
// runs and reports errors, and the registration function each command's file
// defines.
//
// To add a command, write cli/<name>_command.cpp defining
//   void add_<name>_command(CLI::App& app, CommandContext& context)
// which calls context.add_command(...) and context.on_run(...), declare it
// below and call it from cli/main.cpp.

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/exit_status.h"
#include "engine/session/session.h"

namespace tandrel {

// A failure that ends the command with `status`; main writes "tandrel: " and
// the message to standard error.
class CommandFailure : public std::runtime_error {
 public:
  CommandFailure(ExitStatus status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  [[nodiscard]] ExitStatus status() const { return status_; }

 private:
  ExitStatus status_;
};

class CommandContext {
 public:
  // --verbose: the engine's console trace goes to standard error (otherwise
  // it is silenced). -q/--quiet: nothing but errors is written.
  bool verbose = false;
  bool quiet = false;
  // The status the chosen command ended with.
  ExitStatus status = ExitStatus::done;

  // A subcommand of `app` carrying the common options.
  CLI::App* add_command(CLI::App& app, const std::string& name, const std::string& description);

  // What the subcommand does when it is chosen, after the command line was
  // read and the trace set up. The body returns the exit status, or throws
  // CommandFailure.
  void on_run(CLI::App* command, std::function<ExitStatus()> body);

  // Writes "tandrel: " + message to standard error.
  static void error(std::string_view message);
};

// The session of the command this process runs and its results. They live as
// long as the process: their documents hold millions of nodes on a large
// project, and freeing them one by one takes seconds that the system spends at
// once when the process ends.
struct ProcessHold {
  std::unique_ptr<pairloom::session::Session> session;
  std::optional<pairloom::session::BinSyncResult> bins;
  std::optional<pairloom::session::SequenceSyncResult> sequence;
};
ProcessHold& process_hold();

// One per command file.
void add_info_command(CLI::App& app, CommandContext& context);  // cli/info_command.cpp
void add_bins_command(CLI::App& app, CommandContext& context);  // cli/bins_command.cpp
void add_sequence_command(CLI::App& app,
                          CommandContext& context);              // cli/sequence_command.cpp
void add_check_command(CLI::App& app, CommandContext& context);  // cli/check_command.cpp

}  // namespace tandrel
