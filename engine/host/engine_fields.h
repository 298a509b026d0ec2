#pragma once
// SyncEngine fields by name, for hosts that pass everything as text (a script
// layer, a language binding, the C interface). Input fields are parsed here,
// once, into the engine's own types.

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/error.h"

namespace pairloom {

class SyncEngine;

// Sets the input field `name` (or `gui_enabled`) from text. Texts are taken as
// they are; integers must be whole decimal numbers; booleans are "true" or
// "false" ("1" and "0" also do); `trim_preference` is "common duration",
// "no trim" or "full duration". The two timecode preferences take any text
// (only the texts the catalogue knows select a timecode); the empty text sets
// them to none. An unknown name or a value of the wrong kind gives an error
// and leaves the field as it was.
[[nodiscard]] std::optional<Error> set_field_from_text(SyncEngine& engine, std::string_view name,
                                                       std::string_view value);

struct FieldText {
  std::optional<std::string> text;  // none when the field holds none
  std::optional<Error> error;       // set when there is no field of that name
};

// Reads an input field or a result field as text: `new_xml`, `from_ppro`,
// `report.fails`, `report.message`, `report.text`, `report.ale`,
// `refusal.title`, `refusal.text`, `load_error`, the report lists (one line
// per entry), the catalogue flags and counts. Booleans read "true"/"false".
[[nodiscard]] FieldText field_as_text(const SyncEngine& engine, std::string_view name);

}  // namespace pairloom
