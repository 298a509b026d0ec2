#include "shell/trace_log.h"

#include <QFile>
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

}  // namespace

bool install_trace_log(const QString& path) {
  const QString chosen = path.isEmpty() ? qEnvironmentVariable(trace_file_variable) : path;
  if (chosen.isEmpty()) {
    pairloom::trace::set_sink({});
    return true;
  }
  auto log = std::make_shared<TraceLog>();
  log->file.open(QFile::encodeName(chosen).toStdString(), std::ios::app);
  if (!log->file) {
    pairloom::trace::set_sink({});
    return false;
  }
  pairloom::trace::set_sink([log](std::string_view line) {
    const std::lock_guard<std::mutex> held(log->lock);
    log->file << line << '\n';
  });
  return true;
}

}  // namespace tandrel::shell
