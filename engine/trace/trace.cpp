/*
 * Routes trace lines to one process-wide sink, held in a function-local static so that it exists
 * from its first use on.
 */
#include "engine/trace/trace.h"

#include <cstdio>
#include <utility>

namespace pairloom::trace {
namespace {

Sink& current_sink() {
  static Sink sink = [](std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
  };
  return sink;
}

}  // namespace

void set_sink(Sink sink) { current_sink() = std::move(sink); }

bool enabled() { return static_cast<bool>(current_sink()); }

void line(std::string_view text) {
  if (const Sink& sink = current_sink()) {
    sink(text);
  }
}

// Scopes must end in reverse order of their creation, or a sink already replaced comes back.
ScopedSink::ScopedSink(Sink sink) : previous_(std::move(current_sink())) {
  current_sink() = std::move(sink);
}

ScopedSink::~ScopedSink() { current_sink() = std::move(previous_); }

}  // namespace pairloom::trace
