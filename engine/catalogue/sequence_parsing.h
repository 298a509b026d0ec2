#pragma once
// Sequence parsing: the catalogued sequence with its two working copies and the
// distinct media files of its audio clipitems. SyncEngine::parse_sequence_xml
// is implemented in sequence_parsing.cpp.

#include <optional>
#include <string>
#include <string_view>

#include "engine/catalogue/sequence_record.h"
#include "engine/document/document.h"
#include "engine/error.h"

namespace pairloom {
class SyncEngine;
}

namespace pairloom::catalogue {

// The text both working copies are parsed from: the serialised sequence
// without its first "<?xml version=\"1.0\"?>", with every "<link>" written
// "<linky_dinky>" and every "</link>" written "</linky_dinky>" (exactly these
// attribute-less tags), so that sequence syncing can tell the original links
// from the ones it adds.
[[nodiscard]] std::string working_copy_text(std::string_view serialized_sequence);

// The record of one audio clipitem whose first `file` (at any depth) is
// `file`, or none when the clipitem lacks a `name`, `duration`,
// `rate/ntsc` or `rate/timebase` (a console trace line says which).
[[nodiscard]] std::optional<SequenceAudioRecord> make_sequence_audio_record(
    const document::Node& clipitem, const document::Node& file);

// parse_sequence_xml for a host that names the sequence by its `id`
// attribute: the first `sequence` element of the loaded document with that id.
// An error when no document is loaded or no sequence has the id.
[[nodiscard]] std::optional<Error> parse_sequence_with_id(SyncEngine& engine, std::string_view id);

}  // namespace pairloom::catalogue
