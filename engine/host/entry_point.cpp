/*
 * Offers the engine to C callers through an opaque handle that holds the engine and the texts last
 * handed out. Calls that work on the engine run inside guarded(), which turns exceptions into a
 * status and a message. Results are fetched separately afterwards, as pointers into the handle's
 * own strings, so a caller must copy a text before the next call that replaces it or frees the
 * handle.
 */
#include "engine/host/entry_point.h"

#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/host/engine_fields.h"
#include "engine/host/operation_table.h"
#include "engine/host/sync_engine.h"

// Owns every string whose pointer is returned for an engine; last_result and field_text are
// optional so that "nothing" can be returned as null rather than as empty text.
struct pairloom_engine {
  pairloom::SyncEngine engine;
  std::string last_error;
  std::optional<std::string> last_result;
  std::optional<std::string> field_text;
};

namespace {

// Runs `work`, turning any exception into a failure with a message, so that
// nothing but a status crosses the C boundary.
template <typename Work>
int guarded(pairloom_engine* handle, Work&& work) noexcept {
  try {
    // Cleared before the work, so a message found after a call belongs to that call. The handle
    // must not be null; callers test it first.
    handle->last_error.clear();
    return work();
  } catch (const std::bad_alloc&) {
    handle->last_error = "out of memory";
  } catch (const std::exception& e) {
    // Building the message can itself run out of memory, and an exception leaving this noexcept
    // function would end the program.
    try {
      handle->last_error = std::string("internal error: ") + e.what();
    } catch (...) {
      handle->last_error.clear();
    }
  } catch (...) {
    handle->last_error = "internal error";
  }
  return PAIRLOOM_FAILED;
}

}  // namespace

extern "C" {

void Init_pairloom(void) {
  // The result is discarded: the lookup is made so that the table exists before the first real
  // call.
  try {
    (void)pairloom::find_operation("");
  } catch (...) {
    // Only memory can run out here; the next call by name builds the table again.
  }
}

// -1 covers a null name, an unknown operation and a failed lookup alike.
int pairloom_operation_argument_count(const char* operation) {
  if (operation == nullptr) {
    return -1;
  }
  try {
    const pairloom::Operation* found = pairloom::find_operation(operation);
    return found == nullptr ? -1 : found->argument_count;
  } catch (...) {
    return -1;
  }
}

pairloom_engine* pairloom_engine_new(void) {
  return new (std::nothrow) pairloom_engine();
}

// A null handle is allowed, since delete ignores it. Pointers obtained from the handle end with
// it.
void pairloom_engine_free(pairloom_engine* engine) {
  delete engine;
}

int pairloom_set_field(pairloom_engine* engine, const char* name, const char* value) {
  if (engine == nullptr) {
    return PAIRLOOM_FAILED;
  }
  return guarded(engine, [&] {
    if (name == nullptr || value == nullptr) {
      engine->last_error = "a field name and a value are needed";
      return PAIRLOOM_FAILED;
    }
    if (std::optional<pairloom::Error> error =
            pairloom::set_field_from_text(engine->engine, name, value)) {
      engine->last_error = std::move(error->message);
      return PAIRLOOM_FAILED;
    }
    return PAIRLOOM_OK;
  });
}

int pairloom_call(pairloom_engine* engine, const char* operation, int argument_count,
                  const char* const* arguments) {
  if (engine == nullptr) {
    return PAIRLOOM_FAILED;
  }
  return guarded(engine, [&] {
    // Reset before any check, so a failed call cannot leave an earlier result to be read as its
    // own.
    engine->last_result.reset();
    if (operation == nullptr) {
      engine->last_error = "no operation named";
      return PAIRLOOM_FAILED;
    }
    const pairloom::Operation* found = pairloom::find_operation(operation);
    if (found == nullptr) {
      engine->last_error = "undefined operation \"" + std::string(operation) + "\"";
      return PAIRLOOM_FAILED;
    }
    // Checked before the array is read, because the count is all that bounds the loop below.
    if (argument_count != found->argument_count) {
      engine->last_error = "wrong number of arguments (" + std::to_string(argument_count) +
                           " for " + std::to_string(found->argument_count) + ")";
      return PAIRLOOM_FAILED;
    }
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(argument_count));
    for (int i = 0; i < argument_count; ++i) {
      // A null array is accepted for an operation without arguments, as the loop then never runs.
      // Messages count arguments from 1.
      if (arguments == nullptr || arguments[i] == nullptr) {
        engine->last_error = "argument " + std::to_string(i + 1) + " of " + operation + " is null";
        return PAIRLOOM_FAILED;
      }
      texts.emplace_back(arguments[i]);
    }
    pairloom::CallOutcome outcome = pairloom::call_operation(engine->engine, operation, texts);
    if (outcome.error) {
      engine->last_error = std::move(outcome.error->message);
      return PAIRLOOM_FAILED;
    }
    engine->last_result = std::move(outcome.result);
    return PAIRLOOM_OK;
  });
}

const char* pairloom_last_error(const pairloom_engine* engine) {
  if (engine == nullptr) {
    return "no engine";
  }
  return engine->last_error.c_str();
}

const char* pairloom_last_result(const pairloom_engine* engine) {
  if (engine == nullptr || !engine->last_result) {
    return nullptr;
  }
  return engine->last_result->c_str();
}

// Takes a non-const handle because the text is copied into it. Null is returned both on failure
// and for a field that holds none; in the second case last_error is left empty.
const char* pairloom_field(pairloom_engine* engine, const char* name) {
  if (engine == nullptr) {
    return nullptr;
  }
  const int status = guarded(engine, [&] {
    engine->field_text.reset();
    if (name == nullptr) {
      engine->last_error = "a field name is needed";
      return PAIRLOOM_FAILED;
    }
    pairloom::FieldText field = pairloom::field_as_text(engine->engine, name);
    if (field.error) {
      engine->last_error = std::move(field.error->message);
      return PAIRLOOM_FAILED;
    }
    engine->field_text = std::move(field.text);
    return PAIRLOOM_OK;
  });
  if (status != PAIRLOOM_OK || !engine->field_text) {
    return nullptr;
  }
  return engine->field_text->c_str();
}

}  // extern "C"
