#pragma once
// The catalogued sequence and the distinct media files of its audio clipitems.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/document/document.h"

namespace pairloom::catalogue {

struct SequenceAudioRecord {
  std::string clipitem_id;
  std::string name;  // inner markup: entity references stay as written
  std::int64_t duration = 0;
  std::string ntsc;
  std::int64_t timebase = 0;
  std::int64_t subframeoffset = 0;
  std::int64_t syncoffset = 0;
  std::string file_id;
};

struct SequenceRecord {
  std::string name;
  // The sequence's own element in the loaded document. Sequence syncing works
  // on this element itself.
  std::optional<document::Node> sequence;
  // A detached copy of the sequence as catalogued, for a host that syncs the
  // same document again: each run then first puts a fresh copy of it in place
  // of `sequence` (or, for a record without one, of the document's sequence at
  // the record's position) and points `sequence` at that copy. None: a run
  // syncs `sequence` as it stands.
  std::optional<document::Node> original;
  std::vector<SequenceAudioRecord> unique_audio_clips;
  std::int64_t first_frame = 0;
  std::int64_t fcp_rate = 0;
  std::string display_format = "NDF";
};

}  // namespace pairloom::catalogue
