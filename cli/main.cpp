// tandrel: the engine driven with no window, for scripts, batch jobs and
// pipelines. Every command shares the options and exit statuses of
// cli/command.h and cli/exit_status.h.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/exit_status.h"
#include "cli/spelling.h"
#include "engine/trace/trace.h"

int main(int argc, char** argv) {
  using tandrel::CommandContext;
  using tandrel::exit_code;
  using tandrel::ExitStatus;

  // The trace stays silent until a command asks for it with --verbose.
  pairloom::trace::set_sink({});
  // Nothing thrown below leaves main: each handler ends in an exit status.
  try {
    CommandContext context;
    CLI::App app("Joins picture clips with the sound recorded over the same timecode.", "tandrel");
    app.set_version_flag("--version", "tandrel " TANDREL_VERSION);
    app.require_subcommand(1);
    tandrel::add_info_command(app, context);
    tandrel::add_bins_command(app, context);
    tandrel::add_sequence_command(app, context);
    tandrel::add_check_command(app, context);
    // CLI11 signals help and version requests with exceptions derived from ParseError, so their
    // handlers have to stand before the one for ParseError; otherwise --help would end as wrong
    // usage. For these, app.exit prints the requested text and gives the status.
    try {
      app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
      return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
      return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
      return app.exit(e);
    } catch (const CLI::ParseError& e) {
      CommandContext::error(e.what());
      // argv + 1 leaves out the program's own name, which would otherwise be taken for a mistyped
      // command.
      for (const std::string& suggestion :
           tandrel::spelling_suggestions(app, std::vector<std::string>(argv + 1, argv + argc))) {
        CommandContext::error(suggestion);
      }
      std::cerr << "Run with --help for more information.\n";
      return exit_code(ExitStatus::wrong_usage);
    }
    // The commands got this context by reference, so its status counts only once parse has
    // returned.
    return exit_code(context.status);
  } catch (const tandrel::CommandFailure& failure) {
    CommandContext::error(failure.what());
    return exit_code(failure.status());
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception and needs its own status, hence its place before that
    // handler.
    CommandContext::error("not enough memory");
    return exit_code(ExitStatus::out_of_memory);
  } catch (const std::exception& e) {
    // This handler and the next return nothing themselves; both fall through to internal_error at
    // the end.
    CommandContext::error(std::string("internal error: ") + e.what());
  } catch (...) {
    CommandContext::error("internal error");
  }
  return exit_code(ExitStatus::internal_error);
}
