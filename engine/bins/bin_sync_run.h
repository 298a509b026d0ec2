#pragma once
// The bin sync run: every picture record of the catalogue is matched with its
// sound, and each match turns the picture clip's element in the working copy
// into a merged clip; then, when asked, the merged clips of overlapping
// cameras become multiclips. The run leaves the report with its clip log.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/choices.h"
#include "engine/base/operation_host.h"
#include "engine/base/sync_report.h"
#include "engine/bins/audio_start_index.h"
#include "engine/bins/clip_outcome.h"
#include "engine/bins/clip_picks.h"
#include "engine/bins/merged_clip.h"
#include "engine/bins/sound_match.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"
#include "engine/catalogue/offset_rules.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/document/document.h"
#include "engine/multiclips/multiclip_assembly.h"

namespace pairloom::bins {

struct BinSyncOptions {
  catalogue::TimecodeChoice timecodes;
  std::int64_t offset_adjustment = 0;
  // Offsets by camera and day, over offset_adjustment; none: every clip has
  // offset_adjustment.
  std::optional<catalogue::PictureOffsets> offsets;
  TrimPreference trim = TrimPreference::common_duration;
  CameraAudio camera_audio = CameraAudio::keep;
  NewBins new_bins = NewBins::synced_clips;
  MergedClipOptions merged_clip;
  bool make_multiclips = false;
  std::int64_t number_of_multiclip_angles = 2;
  // Multiclips only of cameras whose bins are the same but for the innermost.
  bool multiclips_within_bin = false;
  // Hold each multiclip's angles as their markup once it is made
  // (MulticlipInput::hold_angles_as_markup).
  bool hold_angles_as_markup = false;
  // Name every candidate sound in the outcomes (ClipOutcome::candidate_sounds)
  // for a reader that shows them; without it only their positions are kept.
  bool name_candidate_sounds = true;
  bool from_premiere = false;  // the file was written by Premiere Pro
  // Sound picked by hand: a picked pair is synced by its timecodes whatever
  // the search would choose; a pick that cannot be is refused in the report.
  std::vector<ClipPick> picks;
};

// What the run reads and edits. `pictures` gain their merged clips' names,
// ids and elements; `sounds` may have mono recordings of one take replaced by
// one polyphonic record, which `sound_index` follows.
struct BinSyncInput {
  document::Document& working_copy;
  std::vector<catalogue::ClipRecord>& pictures;
  std::vector<catalogue::ClipRecord>& sounds;
  const std::vector<catalogue::FileRecord>& files;
  std::optional<AudioStartIndex>& sound_index;
  // The clips without the chosen timecode, first in the report.
  std::vector<std::string> no_timecode_lines;
  // The clips the catalogue left out, last in the report.
  std::vector<std::string> left_out_lines;
  // The choices as the host gave them, kept in the output as a comment.
  std::string settings_text;
  BinSyncOptions options;
  // Sync by sound: the picture clips it is for and the matching.
  SoundSyncOptions by_sound;
  // Called once every picture record had its turn, with their outcomes (one
  // per record, in the records' order); the lines it gives end the report's
  // reasons. None: nothing more.
  std::function<std::vector<std::string>(const std::vector<ClipOutcome>&)> more_reasons = {};
};

struct BinSyncResult {
  SyncReport report;
  // The sound start in picture frames and the sync offset of the last clip
  // merged; none when no clip was.
  std::optional<std::int64_t> adjusted_audio_frame;
  std::optional<std::int64_t> syncoffset;
  // The multiclips, when the run made them.
  std::optional<multiclips::MulticlipResult> multiclips;
  // One per picture record, in the records' order.
  std::vector<ClipOutcome> clips;
  // The picks refused, each with its reason, as the report lists them.
  std::vector<std::string> refused_picks;
};

// The text of the settings comment, which the run appends after a line feed to
// the working copy's root: `settings_text` with its line ends written as line
// feeds and without the control characters a file cannot hold (a host's text
// might have them). The comment itself writes "--" as "- -".
[[nodiscard]] std::string settings_comment(std::string_view settings_text);

// Runs the bin sync. Progress: two steps per picture record ("Finding Audio
// for Video clips..."), then the multiclips' own.
[[nodiscard]] BinSyncResult sync_bins(BinSyncInput& input, OperationHost& host);

}  // namespace pairloom::bins
