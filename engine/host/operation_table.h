#pragma once
// The operations of SyncEngine that a host can call by name, each with the
// number of text arguments it takes. A host (a script layer, a language binding
// or the tests) calls them through call_operation, which refuses a call with
// another number of arguments before any work is done.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/error.h"

namespace pairloom {

class SyncEngine;

// One call of an operation: the engine, the arguments as texts, and what the
// operation gives back.
struct OperationCall {
  SyncEngine& engine;
  std::span<const std::string> arguments;
  // The result as text (a root name, a frame count, a timecode); none when the
  // operation gives nothing or its result is none.
  std::optional<std::string> result;
  // Set when the operation failed; the message names the value and the reason.
  std::optional<Error> error;
};

struct Operation {
  std::string_view name;
  int argument_count;
  void (*run)(OperationCall& call);
};

// Every registered operation, in the order of registration. Built once, on
// first use, safely from any thread.
[[nodiscard]] std::span<const Operation> operation_table();

// The operation registered under `name`, or null.
[[nodiscard]] const Operation* find_operation(std::string_view name);

// What a call by name gave: its result as text, or the error that stopped it.
struct CallOutcome {
  std::optional<std::string> result;
  std::optional<Error> error;
};

// Calls the operation `name` of `engine` with `arguments`. An unknown name and
// a wrong number of arguments ("wrong number of arguments (2 for 3)": given,
// then expected) fail before the engine is touched. Exceptions from the
// operation propagate; the C interface catches them.
[[nodiscard]] CallOutcome call_operation(SyncEngine& engine, std::string_view name,
                                         std::span<const std::string> arguments);

}  // namespace pairloom
