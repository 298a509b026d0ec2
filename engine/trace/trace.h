#pragma once
// The console trace: a running account of the engine's work for developers.
// It is not part of any file or report. Every line goes through one sink, which
// the host may replace or silence (the command line sends it to standard error
// only with --verbose; tests silence it).

#include <functional>
#include <string>
#include <string_view>

namespace pairloom::trace {

using Sink = std::function<void(std::string_view line)>;

// Replaces the process-wide sink. An empty sink silences the trace.
// The default sink writes each line to standard output.
void set_sink(Sink sink);

// True when a sink is installed; lets callers skip building costly lines.
[[nodiscard]] bool enabled();

// Writes one line (without its line feed) to the sink, if any.
void line(std::string_view text);

// Installs a sink for the lifetime of the object and restores the previous one.
class ScopedSink {
 public:
  explicit ScopedSink(Sink sink);
  ~ScopedSink();
  ScopedSink(const ScopedSink&) = delete;
  ScopedSink& operator=(const ScopedSink&) = delete;

 private:
  Sink previous_;
};

}  // namespace pairloom::trace
