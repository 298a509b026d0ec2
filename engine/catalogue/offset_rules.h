#pragma once
// Offsets by camera and by shooting day: rules written "VALUE",
// "CAMERA=VALUE" or "DAY/CAMERA=VALUE", where VALUE is a number of the
// sound's frames or a signed timecode read as a duration, and the index that
// gives each picture clip the offset of its most specific rule.
//
// A picture clip's camera is its reel name, else its name up to the first
// digit (without the spaces, "_", "-" and "." that end it); its day is the
// name of the bin one above its innermost bin.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/catalogue/clip_record.h"

namespace pairloom::catalogue {

// A timecode written as a duration: its labels, negative or not, drop-frame
// when written with ";".
struct TimecodeDuration {
  bool negative = false;
  bool drop_frame = false;
  std::string labels;  // "01:00:00:00", without the sign

  friend bool operator==(const TimecodeDuration&, const TimecodeDuration&) = default;
};

struct OffsetRule {
  std::optional<std::string> day;     // only with a camera
  std::optional<std::string> camera;  // none: every clip
  std::variant<std::int64_t, TimecodeDuration> value;

  friend bool operator==(const OffsetRule&, const OffsetRule&) = default;
};

// The rule of an option's text, or why the text is not one.
[[nodiscard]] std::variant<OffsetRule, std::string> parse_offset_rule(std::string_view text);

// The rule as it is written: "B=-01:00:00:00", "Day 2/A=750".
[[nodiscard]] std::string offset_rule_text(const OffsetRule& rule);

// The value in frames of a sound running at `sound_timebase`; none when the
// timebase cannot count a timecode or the count overflows.
[[nodiscard]] std::optional<std::int64_t> offset_frames(const OffsetRule& rule,
                                                        std::int64_t sound_timebase);

[[nodiscard]] std::string camera_of(const ClipRecord& picture);
// Empty when the clip's innermost bin has no bin around it.
[[nodiscard]] std::string day_of(const ClipRecord& picture);

// The offset of every picture clip, looked up by its day and camera: a rule
// for its day and camera, else for its camera, else for every clip, else the
// default. Later rules of the same day and camera replace earlier ones.
class PictureOffsets {
 public:
  PictureOffsets() = default;
  // Timecode values are counted at `sound_timebase`; a rule whose value
  // cannot be counted there is left out.
  PictureOffsets(std::int64_t default_frames, const std::vector<OffsetRule>& rules,
                 std::int64_t sound_timebase);

  [[nodiscard]] std::int64_t of(const ClipRecord& picture) const;
  [[nodiscard]] std::int64_t default_frames() const { return default_frames_; }
  // True when rules name cameras, so clips may differ.
  [[nodiscard]] bool by_camera() const { return !by_camera_.empty() || !by_day_.empty(); }

 private:
  std::int64_t default_frames_ = 0;
  std::unordered_map<std::string, std::int64_t> by_camera_;
  // Keyed by day, a line feed, then camera.
  std::unordered_map<std::string, std::int64_t> by_day_;
};

}  // namespace pairloom::catalogue
