#pragma once
// Multiclips: the merged clips of cameras that ran at the same time, grouped
// into one multiclip per group in a new "Multiclips" bin of the working copy.
//
// Each multiclip clip is a copy of one merged clip (the base) whose picture
// clip item holds a `multiclip` element with one `angle` per grouped camera,
// each angle a copy of that camera's merged clip. Ids get "6" on the multiclip
// clip's own clip items and "4" plus the angle number inside the angles, so
// that no id of the output repeats one of the merged clips it came from.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/operation_host.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"
#include "engine/catalogue/offset_rules.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/document/document.h"

namespace pairloom::multiclips {

// What the grouping reads and edits: the working copy that holds the merged
// clips (each picture record's `merged_clip`), the picture records (marked
// `used_in_multiclip` when grouped), the media files (for the sound's start)
// and the choices. An angle's media delay is its picture start minus the
// sound file's start under the chosen sound timecode (source when none was
// chosen), slipped by the offset
// (sound frames) and counted in the angle's picture frames.
struct MulticlipInput {
  document::Document& working_copy;
  std::vector<catalogue::ClipRecord>& pictures;
  const std::vector<catalogue::FileRecord>& files;
  std::optional<catalogue::TimecodeField> picture_timecode;
  std::int64_t number_of_angles = 2;  // at most this many cameras per multiclip; 2 or more
  std::optional<catalogue::TimecodeField> sound_timecode;
  std::int64_t offset_adjustment = 0;
  // Group only cameras whose bins are the same but for the innermost (the
  // pictures of one shooting day's bin, never two days' together).
  bool within_bin = false;
  // Offsets by camera and day, over offset_adjustment, when the run has them.
  const catalogue::PictureOffsets* offsets = nullptr;
  // Once a multiclip is made, the media of each of its angles is held as the
  // text it is written as (document/held_markup.h), for a run in which
  // nothing but the check of the written project reads the angles again.
  bool hold_angles_as_markup = false;
};

// One multiclip made: its number and its members (positions in the pictures)
// in angle order.
struct MulticlipGroup {
  std::string number;
  std::vector<std::size_t> members;
};

struct MulticlipResult {
  // "Multiclip N contains the clip angles "A" and "B"", one per multiclip.
  std::vector<std::string> lines;
  // Every multiclip made, in the order of `lines`.
  std::vector<MulticlipGroup> groups;
  // The last group built: its members (positions in the pictures) in angle
  // order, and its angle copies.
  std::vector<std::size_t> last_members;
  std::vector<document::Node> last_angles;
};

// Adds the import options and the "Multiclips" bin to the working copy (also
// when no multiclip is made) and a multiclip for every group of overlapping
// merged clips not yet used in one. Nothing is added when the copy has no
// `xmeml` element. One progress step per picture record.
[[nodiscard]] MulticlipResult make_multiclips(const MulticlipInput& input, OperationHost& host);

}  // namespace pairloom::multiclips
