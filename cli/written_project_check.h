#pragma once
// The check every synced project passes before it is kept: what the session
// found wrong with what a run wrote, said on standard error.

#include <optional>

#include "cli/exit_status.h"
#include "engine/session/sync_results.h"

namespace tandrel {

// None when the run's check found nothing. Otherwise standard error says so,
// one line per finding (the element, the expected and the found value), and
// the result is the internal error status: the caller keeps nothing.
[[nodiscard]] std::optional<ExitStatus> stop_when_unproven(
    const pairloom::proof::Findings& findings);

}  // namespace tandrel
