#pragma once
// The report for programs (--json): the input, the settings, the counts and
// every picture clip (tandrel bins) or clipitem (tandrel sequence) with its
// outcome, laid out as docs/report.schema.json describes (its version is
// `json_report_version`).

#include <string>
#include <vector>

#include "engine/session/session.h"
#include "engine/session/sync_results.h"

namespace tandrel {

inline constexpr int json_report_version = 2;

// The JSON text of a bin sync's result on `input`, ending in a line feed.
[[nodiscard]] std::string bins_json_report(const std::string& input,
                                           const pairloom::session::BinSyncResult& result);

// The JSON text of a sequence sync's result on `input`: every clipitem of the
// camera tracks with its outcome, ending in a line feed.
[[nodiscard]] std::string sequence_json_report(const std::string& input,
                                               const pairloom::session::SequenceSyncResult& result);

// The JSON text of the catalogue of `input`: every catalogued clip with its
// kind, bin path, rate and timecodes (tandrel info --json), ending in a line
// feed.
[[nodiscard]] std::string clips_json_report(
    const std::string& input, const std::vector<pairloom::session::CataloguedClip>& clips);

}  // namespace tandrel
