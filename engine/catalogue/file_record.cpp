/*
 * Turns one `file` element into a FileRecord by walking its children: a first walk decides whether
 * the element counts as a file, and later ones gather the name and hand each `timecode` child to
 * the reader for its kind. Both readers go through read_timecode, which drops a timebase that
 * cannot count frames, and write into the same record, so document order settles which timecode of
 * a kind wins. The name is complete before any timecode is read because the readers' trace lines
 * quote it. An element without a timecode takes a shorter path that uses the file's own rate.
 */
#include "engine/catalogue/file_record.h"

#include <string_view>

#include "engine/catalogue/child_path.h"
#include "engine/catalogue/leading_integer.h"
#include "engine/timecode/timecode.h"
#include "engine/trace/trace.h"

namespace pairloom::catalogue {
namespace {

// The two are read independently, so `frame` may be set while `timebase` is none; each reader
// below then drops the frame itself.
struct TimecodeValues {
  std::optional<std::int64_t> timebase;
  std::optional<std::int64_t> frame;
};

// The timebase and frame of one `timecode` element; the timebase is none when
// it is missing or cannot count frames (0 or below).
TimecodeValues read_timecode(const document::Node& timecode, std::string_view kind,
                             const std::string& file_name) {
  TimecodeValues values;
  if (auto timebase = child_path_text(timecode, {"rate", "timebase"})) {
    const std::int64_t value = leading_integer(*timebase);
    // leading_integer gives 0 for text without digits, so this one test turns away "abc", "0" and
    // "-25" alike.
    if (value > 0) {
      values.timebase = value;
    }
  }
  if (auto frame = child_path_text(timecode, {"frame"})) {
    values.frame = leading_integer(*frame);
  }
  if (!values.timebase) {
    trace::line("file " + file_name + ": the " + std::string(kind) +
                " timecode has no usable rate/timebase; its frame is not used");
  }
  return values;
}

void trace_source_timecode(const document::Node& timecode, const FileRecord& record) {
  if (!trace::enabled()) {
    return;
  }
  const std::string text = child_path_text(timecode, {"string"}).value_or("");
  std::string line = "  source timecode " + text + " (" + record.source_displayformat + ")";
  // The caller has already updated the record, so the label is counted with the values now stored
  // there. The count is shown beside the stored frame and is not written back.
  if (record.source_timebase) {
    const auto frames =
        timecode::to_frames(text, static_cast<double>(*record.source_timebase),
                            timecode::display_format_from_text(record.source_displayformat));
    line += " -> " + (frames ? std::to_string(*frames) : std::string("not timecode"));
  }
  line += ", frame " + (record.source_frame ? std::to_string(*record.source_frame) : "none");
  trace::line(line);
}

// Reads a `timecode` element of kind "source" into the record: its frame,
// timebase, display format and reel name.
void read_source_timecode(const document::Node& timecode, FileRecord& record) {
  const TimecodeValues values = read_timecode(timecode, "source", record.name);
  record.source_timebase = values.timebase;
  // Without a usable timebase, a frame set by an earlier source timecode is cleared too. With a
  // timebase but no `frame`, neither branch runs and the earlier frame stays.
  if (!values.timebase) {
    record.source_frame.reset();
  } else if (values.frame) {
    record.source_frame = values.frame;
  }
  if (auto format = child_path_text(timecode, {"displayformat"})) {
    record.source_displayformat = *format;
  }
  if (auto reel = child_path_text(timecode, {"reel", "name"})) {
    record.source_reelname = *reel;
  }
  trace_source_timecode(timecode, record);
}

// Reads a `timecode` element of kind "aux1", "aux2" or "sound" into the
// record's frame and timebase of that kind (both none when it has a timebase
// but no frame); other kinds are ignored.
void read_other_timecode(const document::Node& timecode, const std::string& kind,
                         FileRecord& record) {
  // The kind picks its pair of fields once and the steps below write through the pointers, which
  // are set by then because an unknown kind returns first.
  std::optional<std::int64_t>* timebase = nullptr;
  std::optional<std::int64_t>* frame = nullptr;
  if (kind == "aux1") {
    timebase = &record.aux1_timebase;
    frame = &record.aux1_frame;
  } else if (kind == "aux2") {
    timebase = &record.aux2_timebase;
    frame = &record.aux2_frame;
  } else if (kind == "sound") {
    timebase = &record.sound_timebase;
    frame = &record.sound_frame;
  } else {
    return;
  }
  TimecodeValues values = read_timecode(timecode, kind, record.name);
  if (values.timebase && !values.frame) {
    trace::line("file " + record.name + ": the " + kind + " timecode has no frame");
    // Keeps frame and timebase both set or both none. As both are overwritten below, nothing of an
    // earlier timecode of this kind survives.
    values.timebase.reset();
  }
  *timebase = values.timebase;
  *frame = values.timebase ? values.frame : std::nullopt;
  if (trace::enabled()) {
    trace::line("  " + kind + " timecode frame " +
                (frame->has_value() ? std::to_string(**frame) : std::string("none")));
  }
}

}  // namespace

std::optional<FileRecord> make_file_record(const document::Node& file) {
  return make_file_record(file, FilesWithoutTimecode::left_out);
}

std::optional<FileRecord> make_file_record(const document::Node& file,
                                           FilesWithoutTimecode without_timecode) {
  const document::NodeList children = file.children();
  bool has_name = false;
  bool has_timecode = false;
  std::optional<document::Node> duration;
  for (const document::Node& child : children) {
    if (child.is_element_named("name")) {
      has_name = true;
    } else if (!duration && child.is_element_named("duration")) {
      // The first `duration` wins; a later one fails the test above and matches no other branch.
      duration = child;
    } else if (child.is_element_named("timecode")) {
      has_timecode = true;
    }
  }
  // Presence is what counts: an empty `name` passes, and so does a `duration` without digits,
  // which then reads as 0.
  if (!has_name || !duration ||
      (!has_timecode && without_timecode == FilesWithoutTimecode::left_out)) {
    return std::nullopt;
  }

  FileRecord record;
  record.id = file.attribute("id").value_or("");
  for (const document::Node& child : children) {
    if (child.is_element_named("name")) {
      // Several `name` children are joined with nothing between them: "A001" and "_C002" give
      // "A001_C002".
      record.name += child.text_content();
    }
  }
  record.duration = leading_integer(duration->text_content());
  record.xml = file;
  if (const auto height =
          child_path_text(file, {"media", "video", "samplecharacteristics", "height"})) {
    record.video_height = leading_integer(*height);
  }
  if (trace::enabled()) {
    trace::line("file " + record.id + " \"" + record.name + "\"");
  }
  // Reached without a timecode only when the caller chose `catalogued`. A rate that is missing or
  // not above 0 leaves source_timebase none, and the record is still returned.
  if (!has_timecode) {
    if (const auto timebase = child_path_text(file, {"rate", "timebase"})) {
      if (const std::int64_t value = leading_integer(*timebase); value > 0) {
        record.source_timebase = value;
      }
    }
    trace::line("  no timecode: catalogued from its duration and rate");
    return record;
  }

  for (const document::Node& timecode : children) {
    if (!timecode.is_element_named("timecode")) {
      continue;
    }
    // Kinds are matched case and all: "AUX1" goes to the other reader and is ignored there.
    const std::string kind = child_path_text(timecode, {"source"}).value_or("source");
    if (kind == "source") {
      read_source_timecode(timecode, record);
    } else {
      read_other_timecode(timecode, kind, record);
    }
  }
  return record;
}

}  // namespace pairloom::catalogue
