#pragma once
// Where the engine's trace goes from the desktop program: nowhere, unless the
// user asks for it in the window (a log file of their choosing, remembered
// between runs) or the environment variable TANDREL_TRACE_FILE names a file.
// Lines are appended to the file. Never to standard output.

#include <QString>

class QSettings;

namespace tandrel::shell {

inline constexpr const char* trace_file_variable = "TANDREL_TRACE_FILE";

// Whether the window writes the trace, and to which file.
struct TracePreference {
  bool enabled = false;
  QString path;

  friend bool operator==(const TracePreference&, const TracePreference&) = default;
};

[[nodiscard]] TracePreference load_trace_preference(QSettings& settings);
void save_trace_preference(QSettings& settings, const TracePreference& preference);

// The file TANDREL_TRACE_FILE names; empty when it is not set.
[[nodiscard]] QString trace_file_from_environment();

// Sends the trace to `path`, opened for appending; an empty path silences
// it. False, leaving the trace silent, when the file cannot be opened.
bool install_trace_log(const QString& path);

}  // namespace tandrel::shell
