// libxml2's messages outside parsing, routed to the trace.
#include "engine/document/libxml_messages.h"

#include <libxml/xmlerror.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/trace/trace.h"

namespace pairloom::document {
namespace {

// The handlers are installed with a null context, so they have no object to write to and use this
// instead. The constructor clears it and the destructor leaves it.
bool out_of_memory = false;

void trace_message(std::string_view message) {
  // A message made only of line ends becomes empty here and leaves no trace line.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.remove_suffix(1);
  }
  if (trace::enabled() && !message.empty()) {
    trace::line(std::string("libxml2: ").append(message));
  }
}

void structured_message(void* /*data*/, xmlErrorPtr error) {
  if (error == nullptr) {
    return;
  }
  // Noted before the text is looked at, so the flag is set even when the error has no message or
  // tracing is off.
  if (error->code == XML_ERR_NO_MEMORY) {
    out_of_memory = true;
  }
  if (error->message != nullptr) {
    trace_message(error->message);
  }
}

// Messages without a structure: formatted into a buffer of fixed size, since
// they come also when memory ran out.
void generic_message(void* /*data*/, const char* format, ...) {
  std::array<char, 512> buffer{};
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
  va_end(arguments);
  // vsnprintf returns the length the full text needs: 600 for a message of which the buffer holds
  // 511 characters and the terminator. The view is therefore measured from the buffer.
  if (length > 0) {
    trace_message(std::string_view(buffer.data()));
  }
}

struct Previous {
  xmlStructuredErrorFunc structured = nullptr;
  void* structured_data = nullptr;
  xmlGenericErrorFunc generic = nullptr;
  void* generic_data = nullptr;
};

Previous previous;

}  // namespace

LibxmlMessages::LibxmlMessages() {
  // Must be read before the setters below overwrite these globals.
  previous = Previous{xmlStructuredError, xmlStructuredErrorContext, xmlGenericError,
                      xmlGenericErrorContext};
  out_of_memory = false;
  xmlSetStructuredErrorFunc(nullptr, structured_message);
  xmlSetGenericErrorFunc(nullptr, generic_message);
}

LibxmlMessages::~LibxmlMessages() {
  xmlSetStructuredErrorFunc(previous.structured_data, previous.structured);
  xmlSetGenericErrorFunc(previous.generic_data, previous.generic);
}

bool LibxmlMessages::ran_out_of_memory() const {
  return out_of_memory;
}

}  // namespace pairloom::document
