#pragma once
// Several mono recordings of one take: recognising them among a picture clip's
// sound candidates and merging them into one polyphonic sound record.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"

namespace pairloom::multiclips {

// 1 plus the number of adjacent pairs of `records` (positions in `sounds`, in
// the caller's order) in which both records are mono (`number_of_audio_tracks`
// 1) and have equal `duration`. It equals the number of records exactly when
// all of them are monos of one duration; 1 for an empty or one-record list.
// Durations 100, 100, 200, 100, 100 of monos give 3.
[[nodiscard]] std::int64_t check_for_multiple_monos(
    const std::vector<catalogue::ClipRecord>& sounds, const std::vector<std::size_t>& records);

// Merges the records at `records` (positions in `sounds`, in take order) into
// one polyphonic record and returns its position: the last of `sounds`. The
// polyphonic record is the first record itself, moved, so every key it does
// not rewrite stays the first record's; it gets the names joined with " / ",
// copies of every record's `link_nodes` and `track_nodes` in order (new nodes
// in the same document; the originals stay where they are),
// `number_of_audio_tracks` equal to the number of records and `files_xml`, the
// `file` element of each record's media file (the first FileRecord of `files`
// whose id equals its `file_id`; a record without one adds none). All the
// records leave `sounds`, the others keeping their order, and the polyphonic
// record is appended. Positions out of range and repeated positions are
// ignored; none when no position is left (and `sounds` is unchanged).
std::optional<std::size_t> multiple_monos_to_polyphonic(
    std::vector<catalogue::ClipRecord>& sounds, const std::vector<catalogue::FileRecord>& files,
    const std::vector<std::size_t>& records);

}  // namespace pairloom::multiclips
