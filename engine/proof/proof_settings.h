#pragma once
// The settings a written project is checked under (the timecodes its clips
// were matched on and the offset), and the comment in which every run records
// them, so that a later check of the same file reads them back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/catalogue/timecode_field.h"
#include "engine/document/document.h"

namespace pairloom::proof {

// Which run wrote a project.
enum class RunKind { bins, sequence };

struct ProofSettings {
  catalogue::TimecodeField picture = catalogue::TimecodeField::source;
  catalogue::TimecodeField sound = catalogue::TimecodeField::source;
  // Slips every sound start by this many of the sound's own frames.
  std::int64_t offset = 0;
  // Merged clips placed by sound, by their ids: the sound's start less the
  // picture's, in picture frames, as the run found it. These clips are
  // checked by this offset instead of by their timecodes.
  std::unordered_map<std::string, std::int64_t> sound_offsets;
  // Merged clips whose sound slipped by another offset than `offset` (an
  // offset by camera or day), by their ids, in the sound's frames.
  std::unordered_map<std::string, std::int64_t> clip_offsets;

  // Camera files whose sequence clip items slipped their sound by another
  // offset than `offset`, by their ids, in the sound's frames.
  std::unordered_map<std::string, std::int64_t> camera_file_offsets;

  // The offset of the merged clip `clip_id`.
  [[nodiscard]] std::int64_t offset_of(const std::string& clip_id) const {
    const auto found = clip_offsets.find(clip_id);
    return found == clip_offsets.end() ? offset : found->second;
  }
  // The offset of the sound over a clip item of the camera file `file_id`.
  [[nodiscard]] std::int64_t offset_of_camera_file(const std::string& file_id) const {
    const auto found = camera_file_offsets.find(file_id);
    return found == camera_file_offsets.end() ? offset : found->second;
  }
};

// One merged clip placed by sound, as its run records it.
struct SoundOffsetRecord {
  std::string clip_id;
  std::int64_t offset = 0;
  double confidence = 0.0;
};

// The text of the comment that records one clip placed by sound:
// " tandrel-by-sound offset=-12 confidence=0.93 clip=ID ", the id last with
// "%", "-" and every character below "!" written as "%XX" (so that any id
// reads back whole and the comment never holds "--").
[[nodiscard]] std::string sound_offset_text(const SoundOffsetRecord& record);

// The record of one such comment's text; none when it is not one.
[[nodiscard]] std::optional<SoundOffsetRecord> sound_offset_of_comment(std::string_view text);

// Puts one comment per record, each after a line feed, at the end of the
// root element's children, after removing those an earlier run left.
void append_sound_offsets(const document::Document& project,
                          const std::vector<SoundOffsetRecord>& records);

// A merged clip, or the clip items of a camera file in a synced sequence,
// whose sound slipped by an offset of its camera or day rather than the
// run's own, as its run records it.
struct CameraOffsetRecord {
  enum class Of { merged_clip, camera_file };
  Of of = Of::merged_clip;
  std::string id;
  std::int64_t offset = 0;  // in the sound's frames

  friend bool operator==(const CameraOffsetRecord&, const CameraOffsetRecord&) = default;
};

// The text of the comment that records one such offset:
// " tandrel-camera-offset offset=90000 clip=ID " (a merged clip) or
// " tandrel-camera-offset offset=90000 file=ID " (a camera file), the id
// written as in the comments of clips placed by sound.
[[nodiscard]] std::string camera_offset_text(const CameraOffsetRecord& record);

// The record of one such comment's text; none when it is not one.
[[nodiscard]] std::optional<CameraOffsetRecord> camera_offset_of_comment(std::string_view text);

// The records of `settings`' merged clip and camera file offsets, ordered by
// kind and id.
[[nodiscard]] std::vector<CameraOffsetRecord> camera_offset_records(const ProofSettings& settings);

// Puts one comment per record, each after a line feed, at the end of the
// root element's children, after removing those an earlier run left.
void append_camera_offsets(const document::Document& project,
                           const std::vector<CameraOffsetRecord>& records);

// The run settings comment's text, one line of words:
// " tandrel-settings run=bins video-tc=source audio-tc=sound offset=-2 ".
// Readers take the words after "tandrel-settings" as key=value pairs and skip
// keys they do not know.
[[nodiscard]] std::string run_settings_text(RunKind run, const ProofSettings& settings);

// Puts a line feed and the run settings comment among the children of the
// document's root element: right after the last comment whose text is
// `after_comment` when there is one (and it is not empty), else at the end.
// Run settings comments already among them are removed (with the line feed
// before each), so the project records this run only. Nothing when the
// document has no root element.
void append_run_settings(const document::Document& project, RunKind run,
                         const ProofSettings& settings, std::string_view after_comment = {});

// The settings of the last run settings comment among the root element's
// children, with the offsets of every clip placed by sound and of every clip
// and camera file slipped by its camera's or day's offset that the root's
// comments record; none when there is no run settings comment. A key missing from the comment, or
// with a value that names no timecode or no whole number, keeps its default.
[[nodiscard]] std::optional<ProofSettings> recorded_settings(const document::Document& project);

// The settings read from one comment's text; none when it is not a run
// settings comment.
[[nodiscard]] std::optional<ProofSettings> settings_of_comment(std::string_view text);

}  // namespace pairloom::proof
