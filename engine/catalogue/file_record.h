#pragma once
// One media file of the document with all its timecodes.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/document/document.h"

namespace pairloom::catalogue {

struct FileRecord {
  std::string id;  // the `file` element's id; empty when it has none
  std::string name;
  std::int64_t duration = 0;

  std::optional<std::int64_t> source_timebase;
  std::optional<std::int64_t> source_frame;
  std::string source_displayformat = "NDF";
  std::optional<std::string> source_reelname;
  std::optional<std::int64_t> aux1_timebase;
  std::optional<std::int64_t> aux1_frame;
  std::optional<std::int64_t> aux2_timebase;
  std::optional<std::int64_t> aux2_frame;
  std::optional<std::int64_t> sound_timebase;
  std::optional<std::int64_t> sound_frame;
  // The picture's height in lines (media/video/samplecharacteristics/height).
  std::optional<std::int64_t> video_height;

  // The `file` element itself, in the loaded Document.
  std::optional<document::Node> xml;
};

// The record of one `file` element, or none when the element lacks a `name`,
// a `duration` or a `timecode` child (a reference to a file described
// elsewhere). Each `timecode` child fills the fields of its kind (its first
// `source` child: "source" when absent, "aux1", "aux2" or "sound"; other kinds
// are ignored); a later timecode of a kind wins. A timecode without a usable
// `rate`/`timebase` (missing, or not above 0), or an aux or sound timecode
// without `frame`, leaves the frame and timebase of its kind none; a source
// timecode without `frame` sets no `source_frame` (none unless an earlier
// source timecode set one). Writes the timecodes to the console trace.
[[nodiscard]] std::optional<FileRecord> make_file_record(const document::Node& file);

// Whether a `file` element with a name and a duration but no `timecode` child
// is a file of the catalogue: sync by sound places such files by their sound.
enum class FilesWithoutTimecode { left_out, catalogued };

// The same; with `catalogued`, a file without a `timecode` child is recorded
// from its duration and its `rate/timebase` (as its source timebase, with no
// frame of any timecode).
[[nodiscard]] std::optional<FileRecord> make_file_record(const document::Node& file,
                                                         FilesWithoutTimecode without_timecode);

}  // namespace pairloom::catalogue
