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
  // The sequence's own element in the loaded document. Sequence syncing writes
  // its result over this element and points it at the element written.
  std::optional<document::Node> sequence;
  // Two independent working copies of the sequence, parsed from the same text.
  std::optional<document::Document> sequence_markup;
  std::optional<document::Document> sequence_working_copy;
  std::vector<SequenceAudioRecord> unique_audio_clips;
  std::int64_t first_frame = 0;
  std::int64_t fcp_rate = 0;
  std::string display_format = "NDF";
  // Written by sequence syncing: one detached copy of each distinct camera
  // audio track, the highest-numbered first.
  std::vector<document::Document> unique_camera_audio_tracks;
};

}  // namespace pairloom::catalogue
