// Placeholder until the bins command lands: it accepts any arguments and
// says that it is not available yet.
#include "cli/command.h"

namespace tandrel {

void add_bins_command(CLI::App& app, CommandContext& context) {
  CLI::App* command = context.add_command(app, "bins", "Sync the bins of an interchange file");
  command->allow_extras();
  context.on_run(command, [] {
    CommandContext::error("bins: not yet available");
    return ExitStatus::internal_error;
  });
}

}  // namespace tandrel
