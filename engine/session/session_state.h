#pragma once
// What a session holds of its file: the loaded document, the catalogue and
// the timecode check in force. Only
// the session's own sources see it, and the host interface (engine/host/),
// which applies what a session opened to its own fields.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/catalogue/bin_identifiers.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"
#include "engine/catalogue/sequence_record.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/document/document.h"
#include "engine/session/sync_settings.h"

namespace pairloom::session {

struct SessionState {
  SessionState(std::string name, document::Document document)
      : shown_name(std::move(name)), xml(std::move(document)) {}

  std::string shown_name;
  document::Document xml;
  // The identifiers of the bins without a `uuid`, kept beside `xml`.
  catalogue::BinIdentifiers bin_identifiers;
  // Whether a bin sync run's output carries those identifiers: it does when
  // the file has a sequence (the output is then the document as catalogued,
  // its sequence's multiclips removed); else it is the file as loaded.
  bool output_has_bin_identifiers = false;
  std::string root_name;
  bool from_premiere = false;
  bool interchange_file = false;
  std::optional<int> ends_early_line;
  std::size_t bins = 0;
  std::size_t clips = 0;
  std::size_t chosen_sequences = 0;

  std::vector<catalogue::FileRecord> files;
  std::vector<catalogue::ClipRecord> pictures;
  std::vector<catalogue::ClipRecord> sounds;
  // The sequence the user named (empty: the first with audio clip items).
  std::string sequence_wanted;
  // The chosen sequence's element, and its record once catalogued.
  std::optional<document::Node> sequence_element;
  std::optional<catalogue::SequenceRecord> sequence;
  std::int64_t sequence_audio_tracks = 0;
  std::int64_t multi_track_audio_tracks = 0;
  bool has_camera_audio = false;
  std::vector<std::string> no_file_tc_report;
  std::vector<std::string> left_out_report;

  // Opened for sync by sound (OpeningSettings::by_sound).
  BySound by_sound = BySound::off;
  // The timecode check in force.
  TimecodeSettings timecodes;
  catalogue::TimecodeChoice choice;
  std::vector<std::string> no_video_tc_report;
  std::vector<std::string> no_audio_tc_report;
};

}  // namespace pairloom::session
