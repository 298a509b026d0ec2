#pragma once
// The report for programs (--json): the input, the settings, the counts and
// every picture clip with its outcome, laid out as docs/report.schema.json
// describes (its version is `json_report_version`).

#include <string>

#include "engine/session/sync_results.h"

namespace tandrel {

inline constexpr int json_report_version = 1;

// The JSON text of a bin sync's result on `input`, ending in a line feed.
[[nodiscard]] std::string bins_json_report(const std::string& input,
                                           const pairloom::session::BinSyncResult& result);

}  // namespace tandrel
