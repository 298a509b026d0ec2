#pragma once
// Where the engine's trace goes from the desktop program: nowhere, unless the
// environment variable TANDREL_TRACE_FILE names a file, to which each line is
// appended. Never to standard output.

#include <QString>

namespace tandrel::shell {

inline constexpr const char* trace_file_variable = "TANDREL_TRACE_FILE";

// Installs the trace's sink; the file named by TANDREL_TRACE_FILE (or `path`
// when given) is opened for appending. False, leaving the trace silent, when
// the file cannot be opened.
bool install_trace_log(const QString& path = QString());

}  // namespace tandrel::shell
