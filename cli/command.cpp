/*
 * Gives subcommands their common flags and wraps their bodies in a CLI11 callback. That callback
 * runs during parsing, sets the trace sink, then stores what the body returns in status. It holds
 * a pointer to the context, which must therefore stay in place until parsing ends.
 */
#include "cli/command.h"

#include <iostream>
#include <utility>

#include "engine/trace/trace.h"

namespace tandrel {

ProcessHold& process_hold() {
  // Reachable from here to the end, so leak checkers do not count it.
  static ProcessHold* const hold = new ProcessHold;
  return *hold;
}

CLI::App* CommandContext::add_command(CLI::App& app, const std::string& name,
                                      const std::string& description) {
  CLI::App* command = app.add_subcommand(name, description);
  CLI::Option* verbose_flag =
      command->add_flag("--verbose", verbose, "Write the engine's trace to standard error");
  CLI::Option* quiet_flag = command->add_flag("-q,--quiet", quiet, "Write nothing but errors");
  // Giving both flags is a parse error, so no body runs with both set.
  verbose_flag->excludes(quiet_flag);
  return command;
}

void CommandContext::on_run(CLI::App* command, std::function<ExitStatus()> body) {
  command->callback([this, body = std::move(body)] {
    if (verbose) {
      pairloom::trace::set_sink([](std::string_view line) {
        std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
        std::cerr.put('\n');
      });
    } else {
      pairloom::trace::set_sink({});
    }
    // A body that throws leaves status as it was.
    status = body();
  });
}

void CommandContext::error(std::string_view message) {
  std::cerr << "tandrel: " << message << '\n';
}

}  // namespace tandrel
