#pragma once
// The choices of a sync run as one value: which timecodes to match on, the
// offset, how synced clips are made and named, multiclips, and the camera
// tracks of a sequence. Each is an enum or a bounded number, with one set of
// defaults and ranges that both programs use; each program fills it from its
// own words or controls, at its own edge.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/choices.h"
#include "engine/bins/clip_picks.h"
#include "engine/catalogue/offset_rules.h"
#include "engine/catalogue/timecode_field.h"

namespace pairloom::session {

// Which of a media file's timecodes a clip is matched on: source, aux1, aux2
// or sound. Picture clips have no sound timecode.
using Timecode = catalogue::TimecodeField;

// Whose name a synced clip takes.
enum class ClipName { picture, sound };

// An inclusive range of a numeric setting.
struct Range {
  std::int64_t minimum;
  std::int64_t maximum;
  [[nodiscard]] constexpr bool holds(std::int64_t value) const {
    return value >= minimum && value <= maximum;
  }
  [[nodiscard]] constexpr std::int64_t clamp(std::int64_t value) const {
    return value < minimum ? minimum : value > maximum ? maximum : value;
  }
};

inline constexpr Range offset_frames_range{std::numeric_limits<std::int64_t>::min(),
                                           std::numeric_limits<std::int64_t>::max()};
inline constexpr Range multiclip_angles_range{2, std::numeric_limits<std::int64_t>::max()};
// More tracks than a sequence has count as all of them.
inline constexpr Range camera_audio_tracks_range{1, std::numeric_limits<std::int64_t>::max()};

// What opening a file reads: the timecodes the catalogue is checked against.
struct TimecodeSettings {
  Timecode picture = Timecode::source;
  Timecode sound = Timecode::source;
  friend bool operator==(const TimecodeSettings&, const TimecodeSettings&) = default;
};

// Sync by sound: never, for the picture clips that found no sound by
// timecode, or for every picture clip with timecode ignored.
enum class BySound { off, after_timecode, only };

// Below this confidence (0 to 1) no match by sound is claimed.
inline constexpr double default_sound_threshold = 0.5;

// A picture clip and the sound clip picked for it by hand, each named by
// its clip id or by its name where that is unique among clips of its kind.
using ClipPick = bins::ClipPick;

struct SyncSettings {
  TimecodeSettings timecodes;
  // Every sound clip slips by this many frames before matching (negative:
  // earlier).
  std::int64_t offset_frames = 0;
  // Offsets by camera and day ("B=-01:00:00:00", "Day 2/A=750") and offsets
  // of every clip in timecode, over offset_frames; the most specific rule of
  // a picture clip holds, the last of equals.
  std::vector<catalogue::OffsetRule> offset_rules;
  TrimPreference trim = TrimPreference::common_duration;
  ClipName name_after = ClipName::picture;
  bool add_synced_to_names = true;
  LogNotesSource log_notes = LogNotesSource::picture;
  CameraAudio camera_audio = CameraAudio::keep;
  NewBins new_bins = NewBins::synced_clips;
  bool make_multiclips = false;
  std::int64_t multiclip_angles = 2;
  // Multiclips only of cameras whose bin paths are equal but for the
  // innermost bin (one shooting day's cameras together, never two days').
  bool multiclips_within_bin = false;
  // How many of a sequence's first audio tracks carry camera audio.
  std::int64_t camera_audio_tracks = 2;
  // Sync by sound (bin syncing), its threshold and the media roots that map
  // the project's media paths to this machine's ("OLD=NEW", checked by
  // media_root_problem).
  BySound by_sound = BySound::off;
  double sound_threshold = default_sound_threshold;
  std::vector<std::string> media_roots;
  // Sound picked by hand (bin syncing): each pair is synced by its timecodes
  // whatever the search would choose; the last pick of a picture holds.
  std::vector<ClipPick> picks;
  // Name every candidate sound of each clip in the run's outcomes, for a
  // reader that shows them (the window's details, the JSON report); a run
  // whose outcomes nobody reads them from keeps only their positions.
  bool name_candidate_sounds = true;

  friend bool operator==(const SyncSettings&, const SyncSettings&) = default;
};

using OffsetRule = catalogue::OffsetRule;
// The rule of an --offset text ("VALUE", "CAMERA=VALUE", "DAY/CAMERA=VALUE"),
// or why the text is not one.
[[nodiscard]] std::variant<OffsetRule, std::string> parse_offset_rule(std::string_view text);
[[nodiscard]] std::string offset_rule_text(const OffsetRule& rule);

// Why "OLD=NEW" is not a media root (an empty side, a ".." step); none when
// it is one.
[[nodiscard]] std::optional<std::string> media_root_problem(std::string_view text);

// True when this build can sync by sound (it was built with FFmpeg and FFTW).
[[nodiscard]] bool sound_sync_available();

// The settings with every number brought into its range (the sound threshold
// into 0 to 1).
[[nodiscard]] SyncSettings within_ranges(SyncSettings settings);

// The words of the command line: "source", "aux1", "aux2", "sound".
[[nodiscard]] std::optional<Timecode> timecode_from_word(std::string_view word);
[[nodiscard]] std::string_view timecode_word(Timecode timecode);
// The words a picture timecode may be (no "sound") and those of a sound timecode.
[[nodiscard]] std::vector<std::string> picture_timecode_words();
[[nodiscard]] std::vector<std::string> sound_timecode_words();

// The name the window and the report give a timecode: "Source TC", "Aux TC 1",
// "Aux TC 2", "Sound TC".
[[nodiscard]] std::string_view timecode_name(Timecode timecode);

}  // namespace pairloom::session
