#pragma once
// Sequence parsing: the catalogued sequence and the distinct media files of
// its audio clipitems.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/operation_host.h"
#include "engine/catalogue/sequence_record.h"
#include "engine/document/document.h"

namespace pairloom::catalogue {

// Replaces every `from` in `text` with `to`, in one pass.
void replace_all(std::string& text, std::string_view from, std::string_view to);

// The record of one audio clipitem whose first `file` (at any depth) is
// `file`, or none when the clipitem lacks a `name`, `duration`,
// `rate/ntsc` or `rate/timebase` (a console trace line says which).
[[nodiscard]] std::optional<SequenceAudioRecord> make_sequence_audio_record(
    const document::Node& clipitem, const document::Node& file);

// The catalogued sequence and its number of audio tracks.
struct SequenceCatalogue {
  SequenceRecord record;
  std::int64_t number_of_audio_tracks = 0;
};

// Catalogues `sequence`: its own "updatebehavior" becomes "add"; its name,
// first frame, rate and display format (frame 0, its own rate and "NDF"
// without a timecode); one record per distinct media file of its audio
// clipitems, lower track first. The record points at `sequence` and copies
// none of it. Four progress steps, the first with the "Searching Sequence"
// text.
[[nodiscard]] SequenceCatalogue parse_sequence(const document::Node& sequence, OperationHost& host);

}  // namespace pairloom::catalogue
