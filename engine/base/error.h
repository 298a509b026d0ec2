#pragma once
// Errors that reach the caller as data: a kind and a sentence that names the
// path or value involved and the reason.

#include <string>

namespace pairloom {

enum class ErrorKind {
  unreadable_input,   // the input file cannot be opened or read
  unwritable_output,  // the output file cannot be created or written
  invalid_argument,   // a caller passed a value the operation cannot use
};

struct Error {
  ErrorKind kind;
  std::string message;
};

}  // namespace pairloom
