#pragma once
// One picture or sound clip of the bins, with its media file's timecodes copied
// in so that matching can compare clips without going back to the tree.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document/document.h"

namespace pairloom::catalogue {

enum class ClipKind { picture, sound };

// A clip's `enclosing_bins` as numbers: one catalogue gives equal identifiers
// equal numbers, so matching can count the bins two of its clips share without
// reading their text. A clip lies in at most seven bins that count.
struct EnclosingBinKeys {
  static constexpr std::size_t capacity = 7;
  std::array<std::uint32_t, capacity> keys{};
  std::size_t count = 0;
};

struct ClipRecord {
  ClipKind kind = ClipKind::picture;

  std::optional<std::string> bin;           // name of the clip's bin
  std::string bin_path;                     // its bin's name and those around it: "Day 02/Picture"
  std::vector<std::string> enclosing_bins;  // uuid of its bin and enclosing bins, innermost first
  // The same identifiers as keys; set by the catalogue, none for a record made
  // elsewhere.
  std::optional<EnclosingBinKeys> enclosing_bin_keys;
  std::string clip_id;  // empty when the clip has no id
  std::string name;
  std::int64_t duration = 0;
  std::int64_t in = 0;
  std::int64_t out = 0;
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string scene;
  std::string shottake;
  std::string lognote;
  std::string description;  // sound clips only
  std::string file_id;

  std::optional<std::int64_t> source_frame;
  std::optional<std::int64_t> source_timebase;
  std::optional<std::string> source_reelname;
  std::optional<std::string> source_displayformat;  // picture clips only
  std::optional<std::int64_t> aux1_frame;
  std::optional<std::int64_t> aux1_timebase;
  std::optional<std::int64_t> aux2_frame;
  std::optional<std::int64_t> aux2_timebase;
  std::optional<std::int64_t> sound_frame;     // sound clips only
  std::optional<std::int64_t> sound_timebase;  // sound clips only

  std::string ale_video_format;  // picture clips only: "1080", "720", "NTSC" or "PAL"
  std::string ale_fps;           // picture clips only

  document::NodeList link_nodes;  // never empty
  std::int64_t number_of_audio_tracks = 0;
  document::NodeList track_nodes;                        // sound clips only
  std::optional<std::vector<document::Node>> files_xml;  // sound clips only
  std::int64_t defaultangle = 0;                         // picture clips only
  bool used_in_multiclip = false;                        // picture clips only

  // Written by bin syncing.
  std::optional<std::string> synced_clip_id;
  std::optional<std::string> new_name;
  std::optional<std::string> sound_rollname;
  std::optional<document::NodeList> track_nodes_copy;
  // The clip element of the working copy that this record was merged into;
  // valid while that copy lives.
  std::optional<document::Node> merged_clip;
};

struct FileRecord;

// A record of the fields a bin clip reads from its own element: `clip_id`,
// `name`, `duration`, `in`, `out`, `start`, `end`, `scene`, `shottake`,
// `lognote`, and for picture clips `ale_video_format`, `ale_fps` and
// `defaultangle`, for sound clips `description`. `in` is 0 when it is missing
// or -1; `out` is `duration` when it is missing or -1; fractions are cut off.
// None when the clip has no `name` (such clips are left out silently) or no
// `duration`, or when a picture clip has no `rate`/`timebase`; the last two
// write a console trace line.
// What keeps read_clip_element from making a record of `clip`: "name",
// "duration" or, for a picture clip, "rate"; none when nothing is missing.
[[nodiscard]] std::optional<std::string> missing_clip_field(const document::Node& clip,
                                                            ClipKind kind);

[[nodiscard]] std::optional<ClipRecord> read_clip_element(const document::Node& clip,
                                                          ClipKind kind);

// Copies the media file's timecode fields into the clip record: source, aux1
// and aux2 for every clip, `source_displayformat` for picture clips, the sound
// timecode for sound clips. A picture file 1080 or 720 lines high makes that
// number the clip's `ale_video_format`.
void copy_file_timecodes(ClipRecord& clip, const FileRecord& file);

// The clip log's frame rate for a picture clip's `rate`: timebase 24, 30 or 60
// with `ntsc` "TRUE" gives "23.976", "29.97" or "59.94"; timebase 30 gives
// "29.97" whatever `ntsc` says; any other timebase is written as it stands.
[[nodiscard]] std::string clip_log_fps(std::string_view timebase, std::string_view ntsc);

}  // namespace pairloom::catalogue
