#pragma once
// What sequence syncing reads from a clipitem of a camera track: the
// clipitem behind a reference, its name, marks, camera file and start, and
// the sequence timecode at which it begins, with which every report line
// about it starts.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/catalogue/id_index.h"
#include "engine/catalogue/sequence_record.h"
#include "engine/document/document.h"

namespace pairloom::sequences {

// A clipitem without a `name` element stands for the clipitem of the same
// `id` written in full elsewhere: the first clipitem of the loaded document
// with that id (through `clipitems`). None for a clipitem that has a name,
// and for a reference whose id no clipitem of the document carries.
[[nodiscard]] std::optional<document::Node> referenced_clipitem(
    const document::Node& clipitem, catalogue::ClipitemIndex& clipitems);

// The clipitem whose values `clipitem` carries: itself when it has a name,
// else the clipitem it refers to (none when no clipitem carries its id).
[[nodiscard]] std::optional<document::Node> clipitem_source(const document::Node& clipitem,
                                                            catalogue::ClipitemIndex& clipitems);

// The text of the first element named `name` at any depth in `clipitem` as
// a leading integer; none when there is no such element.
[[nodiscard]] std::optional<std::int64_t> integer_of_first(const document::Node& clipitem,
                                                           std::string_view name);

// The clipitem's start: its first `start`; when that is -1 (it opens with a
// transition), the first `start` of the node two places before it among its
// parent's children (the white space, then the transition item). None when
// either is missing.
[[nodiscard]] std::optional<std::int64_t> clipitem_start(const document::Node& clipitem);

// The values the matching reads. None when the clipitem lacks a `name`, `in`,
// `out`, `file` or a start (see clipitem_start).
struct ClipitemValues {
  std::string name;  // the text of the first `name`
  std::int64_t in = 0;
  std::int64_t out = 0;
  std::string file_id;  // the `id` of the first `file`; empty when it has none
  std::int64_t start = 0;
};
[[nodiscard]] std::optional<ClipitemValues> read_clipitem_values(const document::Node& clipitem);

// The sequence timecode of a start: start + first_frame at the sequence's
// rate and display format.
[[nodiscard]] std::string record_timecode(std::int64_t start,
                                          const catalogue::SequenceRecord& sequence);

// The name a line about an unreadable clipitem gives it: the text of its
// first `name`, else its `id`.
[[nodiscard]] std::string name_for_report(const document::Node& clipitem);

}  // namespace pairloom::sequences
