#pragma once
// The catalogued sequence and the distinct media files of its audio clipitems.

#include <cstdint>
#include <memory>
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
  std::optional<std::string> replacement_file_id;

  // Written by sequence syncing: the bin sound clip that replaces the camera
  // file's sound, and where that sound sits against the camera file.
  std::optional<std::string> replacement_clip_id;
  std::optional<std::string> replacement_name;
  std::optional<std::int64_t> replacement_number_of_audio_tracks;
  // The file elements of the mono recordings a polyphonic record stands for.
  std::optional<std::vector<document::Node>> replacement_files_xml;
  // The sound clip's links, each written `linky_dinky` and holding only its
  // `linkclipref` (and whatever else a link held besides the indexes), in a
  // document of their own shared by the copies of this record.
  std::shared_ptr<document::Document> link_document;
  document::NodeList link_markup;
  std::optional<std::int64_t> frame;  // the sound start in the camera file's frames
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
