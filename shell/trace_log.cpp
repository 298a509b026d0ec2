#include "shell/trace_log.h"

#include <QFile>
#include <QSettings>
#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>

#include "engine/trace/trace.h"

namespace tandrel::shell {
namespace {

// The worker thread writes the lines; the log may be replaced meanwhile.
struct TraceLog {
  std::mutex lock;
  std::ofstream file;
};

const QString enabled_key = QStringLiteral("trace/enabled");
const QString path_key = QStringLiteral("trace/file");

}  // namespace

TracePreference load_trace_preference(QSettings& settings) {
  TracePreference preference;
  preference.path = settings.value(path_key).toString();
  preference.enabled = settings.value(enabled_key, false).toBool() && !preference.path.isEmpty();
  return preference;
}

void save_trace_preference(QSettings& settings, const TracePreference& preference) {
  settings.setValue(enabled_key, preference.enabled);
  settings.setValue(path_key, preference.path);
}

QString trace_file_from_environment() {
  return qEnvironmentVariable(trace_file_variable);
}

bool install_trace_log(const QString& path) {
  if (path.isEmpty()) {
    pairloom::trace::set_sink({});
    return true;
  }
  auto log = std::make_shared<TraceLog>();
  log->file.open(QFile::encodeName(path).toStdString(), std::ios::app);
  if (!log->file) {
    pairloom::trace::set_sink({});
    return false;
  }
  pairloom::trace::set_sink([log](std::string_view line) {
    const std::lock_guard<std::mutex> held(log->lock);
    // Flushed line by line: the file shows the work as it goes, and what led
    // up to a crash.
    log->file << line << '\n' << std::flush;
  });
  return true;
}

}  // namespace tandrel::shell
