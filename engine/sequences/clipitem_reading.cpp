/*
 * Reads a clipitem's values for matching and for the report lines. A caller first resolves the
 * clipitem with `clipitem_source`, then passes the result to `read_clipitem_values`, which fails
 * as a whole when one value is missing; `name_for_report` and `clipitem_start` can then still
 * serve a line about it.
 */
#include "engine/sequences/clipitem_reading.h"

#include "engine/catalogue/leading_integer.h"
#include "engine/timecode/frame_arithmetic.h"
#include "engine/timecode/timecode.h"

namespace pairloom::sequences {

std::optional<document::Node> referenced_clipitem(const document::Node& clipitem,
                                                  catalogue::ClipitemIndex& clipitems) {
  if (clipitem.select_first("name")) {
    return std::nullopt;
  }
  const std::optional<std::string> id = clipitem.attribute("id");
  if (!id) {
    return std::nullopt;
  }
  return clipitems.find(*id);
}

std::optional<std::int64_t> integer_of_first(const document::Node& clipitem,
                                             std::string_view name) {
  const std::optional<document::Node> element = clipitem.select_first(name);
  if (!element) {
    return std::nullopt;
  }
  return catalogue::leading_integer(element->text_content());
}

std::optional<std::int64_t> clipitem_start(const document::Node& clipitem) {
  const std::optional<std::int64_t> start = integer_of_first(clipitem, "start");
  // A start other than -1, or a missing one, is final. Only -1 sends the read back over the white
  // space to the transition: a transition with start 120 makes the clipitem start at 120.
  if (!start || *start != -1) {
    return start;
  }
  const std::optional<document::Node> before = clipitem.previous_sibling();
  const std::optional<document::Node> transition =
      before ? before->previous_sibling() : std::nullopt;
  if (!transition || !transition->is_element()) {
    return std::nullopt;
  }
  return integer_of_first(*transition, "start");
}

std::optional<ClipitemValues> read_clipitem_values(const document::Node& clipitem) {
  const std::optional<document::Node> name = clipitem.select_first("name");
  const std::optional<std::int64_t> in = integer_of_first(clipitem, "in");
  const std::optional<std::int64_t> out = integer_of_first(clipitem, "out");
  const std::optional<document::Node> file = clipitem.select_first("file");
  const std::optional<std::int64_t> start = clipitem_start(clipitem);
  if (!name || !in || !out || !file || !start) {
    return std::nullopt;
  }
  return ClipitemValues{name->text_content(), *in, *out, file->attribute("id").value_or(""),
                        *start};
}

std::string record_timecode(std::int64_t start, const catalogue::SequenceRecord& sequence) {
  // The sum stops at the ends of the 64-bit range. Start 50 with first_frame 90000 at rate 25 is
  // frame 90050, or 01:00:02:00.
  return timecode::to_timecode(timecode::saturating_add(start, sequence.first_frame),
                               static_cast<double>(sequence.fcp_rate),
                               timecode::display_format_from_text(sequence.display_format));
}

std::string name_for_report(const document::Node& clipitem) {
  if (const std::optional<document::Node> name = clipitem.select_first("name")) {
    return name->text_content();
  }
  return clipitem.attribute("id").value_or("");
}

std::optional<document::Node> clipitem_source(const document::Node& clipitem,
                                              catalogue::ClipitemIndex& clipitems) {
  // The name is tested here as well because `referenced_clipitem` answers none both for a clipitem
  // with a name and for a dangling reference, and only the second may end as none.
  if (clipitem.select_first("name")) {
    return clipitem;
  }
  return referenced_clipitem(clipitem, clipitems);
}

}  // namespace pairloom::sequences
