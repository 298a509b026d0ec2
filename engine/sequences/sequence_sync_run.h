#pragma once
// The sequence sync run: every catalogued sequence is synced where it stands
// in the loaded document. Its camera audio tracks are disabled and copied,
// each clipitem on the copies finds its bin sound clip, the copies become
// prototypes and enter the sequence once per sound channel. The run leaves
// the report and, when asked, the output text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/operation_host.h"
#include "engine/base/sync_report.h"
#include "engine/bins/audio_matching.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/offset_rules.h"
#include "engine/catalogue/sequence_record.h"
#include "engine/document/document.h"
#include "engine/sequences/clipitem_outcome.h"

namespace pairloom::sequences {

struct SequenceSyncInput {
  // The loaded document: each sequence is synced in it.
  document::Document& xml;
  // Worked on in order, each on its own element (a record that keeps its
  // original starts from a fresh copy of it, and its element reference
  // follows that copy).
  std::vector<catalogue::SequenceRecord>& sequences;
  const std::vector<catalogue::ClipRecord>& pictures;
  // The bin sound clips (never changed here), the media files, the timecode
  // choice and the offset.
  bins::SoundSearch sounds;
  // How many of each sequence's first audio tracks carry camera audio; used
  // as at least 1 and at most the sequence's tracks.
  std::int64_t camera_audio_tracks = 1;
  // The largest number of tracks of a bin sound clip.
  std::int64_t multi_track_audio_tracks = 0;
  // The clips without the chosen timecode, first in the report.
  std::vector<std::string> no_timecode_lines;
  // Offsets by camera and day, over the search's offset; none: every clip
  // item slips its sound by the search's offset.
  const catalogue::PictureOffsets* offsets = nullptr;
  // The caller writes `xml` itself when it holds no link spelt `linky_dinky`:
  // the run then makes no `new_xml`.
  bool document_is_output = false;
};

struct SequenceSyncResult {
  SyncReport report;
  // The whole document after the run, with every link spelt `linky_dinky`
  // written `link`;
  // not made (and empty) when `new_xml_made` is false: `xml` is the output.
  std::string new_xml;
  bool new_xml_made = true;
  std::int64_t total_clips_to_work_on = 0;
  // The progress maximum: two steps per clipitem plus one per clipitem and
  // new track.
  std::int64_t progress_length = 0;
  // Raised to the largest number of tracks of a replacement sound clip.
  std::int64_t multi_track_audio_tracks = 0;
  // The converted sound start of the last timecode match.
  std::optional<std::int64_t> adjusted_audio_frame;
  // The clipitems placed on the new tracks, one per clipitem and track.
  std::int64_t clipitems_placed = 0;
  // What became of each clipitem of the camera tracks, in the order matched.
  std::vector<ClipitemOutcome> clipitems;
  // The camera files whose clip items slipped their sound by another offset
  // than the search's (by camera or day), by their ids, in the sound's frames.
  std::unordered_map<std::string, std::int64_t> camera_file_offsets;
};

[[nodiscard]] SequenceSyncResult sync_sequences(SequenceSyncInput& input, OperationHost& host);

// `text` with every "<linky_dinky>" written "<link>" and every
// "</linky_dinky>" written "</link>".
[[nodiscard]] std::string with_links_restored(std::string text);

}  // namespace pairloom::sequences
