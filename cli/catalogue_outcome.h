#pragma once
// How a command ends when the catalogue could not take the input file: the
// messages on standard error and the exit status, the same for every command.

#include <optional>
#include <string>

#include "cli/exit_status.h"
#include "engine/session/session.h"

namespace tandrel {

// After opening: file_error when the input could not be read, and
// uncollapsed_multiclips (with what to do about it) when the chosen sequence
// holds multiclips that are not collapsed; none when the catalogue was made.
[[nodiscard]] std::optional<ExitStatus> stop_after_loading(
    const pairloom::session::OpenOutcome& opened, const std::string& input);

// refused, with the refusal's title and text, when the catalogue refused the
// file; none otherwise.
[[nodiscard]] std::optional<ExitStatus> stop_when_refused(
    const pairloom::session::OpenOutcome& opened);

}  // namespace tandrel
