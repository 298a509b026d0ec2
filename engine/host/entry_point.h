#pragma once
// The engine's entry point and its C interface, for a script layer or a
// language binding. Every function is exported from the shared library, takes
// and returns plain C values, and never lets an exception escape: a failure is
// a status and a message read with pairloom_last_error.
//
// A host calls Init_pairloom once when it loads the library, creates an engine
// per input file, sets input fields by name, calls operations by name with
// text arguments and reads back results and fields as text.

#include "engine/host/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct pairloom_engine pairloom_engine;

// Status of the calls below.
enum { PAIRLOOM_OK = 0, PAIRLOOM_FAILED = -1 };

// Builds the table of operations (once; later calls and concurrent calls do
// nothing more).
PAIRLOOM_EXPORT void Init_pairloom(void);

// The number of arguments the operation takes, or -1 when there is no
// operation of that name.
PAIRLOOM_EXPORT int pairloom_operation_argument_count(const char* operation);

// A new engine with every field unset, or null when memory ran out. Free it
// with pairloom_engine_free.
PAIRLOOM_EXPORT pairloom_engine* pairloom_engine_new(void);
PAIRLOOM_EXPORT void pairloom_engine_free(pairloom_engine* engine);

// Sets an input field from text (see engine_fields.h for the names and the
// texts each takes). PAIRLOOM_OK, or PAIRLOOM_FAILED with the reason in
// pairloom_last_error.
PAIRLOOM_EXPORT int pairloom_set_field(pairloom_engine* engine, const char* name,
                                       const char* value);

// Calls an operation by name with `argument_count` texts. A wrong number of
// arguments fails before any work with "wrong number of arguments (%d for %d)"
// (given, then expected). PAIRLOOM_OK, or PAIRLOOM_FAILED with the reason in
// pairloom_last_error.
PAIRLOOM_EXPORT int pairloom_call(pairloom_engine* engine, const char* operation,
                                  int argument_count, const char* const* arguments);

// The message of the last failed call on this engine; "" after a success.
PAIRLOOM_EXPORT const char* pairloom_last_error(const pairloom_engine* engine);

// The result of the last successful pairloom_call as text (a root name, a
// frame count, a timecode), or null when it gave none.
PAIRLOOM_EXPORT const char* pairloom_last_result(const pairloom_engine* engine);

// A field as text ("new_xml", "report.text", "report.ale", "from_ppro", ...),
// or null when it holds none or there is no such field (then
// pairloom_last_error says so). The text stays valid until the next call on
// this engine.
PAIRLOOM_EXPORT const char* pairloom_field(pairloom_engine* engine, const char* name);

#ifdef __cplusplus
}
#endif
