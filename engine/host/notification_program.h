#pragma once
// The desktop notification program that shows the notice about uncollapsed
// multiclips when the host has no window to ask in: the host's concern, so it
// lives with the host interface, never in the layers below.

#include <optional>
#include <string>
#include <vector>

namespace pairloom {

// The argument list for the notice "The Sequence <name> has Multiclips", in
// order, without the program itself.
[[nodiscard]] std::vector<std::string> multiclip_notice_arguments(const std::string& sequence_name);

// Starts the program at `path` with `arguments`, each passed as one argument
// (no command shell ever sees them), and waits for it to end. Returns none when
// it ran and exited with status 0, otherwise a sentence saying why not (not
// found, not executable, killed by a signal, a non-zero status). The program
// inherits the standard streams.
[[nodiscard]] std::optional<std::string> run_notification_program(
    const std::string& path, const std::vector<std::string>& arguments);

}  // namespace pairloom
