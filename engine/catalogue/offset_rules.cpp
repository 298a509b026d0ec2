/*
 * Parses option text into rules, turns their values into frames of the sound and finds the offset
 * that applies to a picture clip. PictureOffsets does the counting once, in its constructor, and
 * sorts the results into a default, a map by camera and a map by day and camera. Its `of` derives
 * camera and day from the clip through camera_of and day_of and tries the maps from the most
 * specific down. Those names must equal the rule's text exactly, case included.
 */
#include "engine/catalogue/offset_rules.h"

#include <cctype>
#include <charconv>

#include "engine/timecode/timecode.h"

namespace pairloom::catalogue {
namespace {

// std::isdigit is undefined for negative values other than EOF, and a plain char may be negative,
// hence the cast.
bool is_digit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Storing and finding both build their key here. Without the separator, day "1" with camera "2A"
// and day "12" with camera "A" would share the key "12A".
std::string day_camera_key(std::string_view day, std::string_view camera) {
  return std::string(day) + "\n" + std::string(camera);
}

// "HH:MM:SS:FF" (";" before the frames for drop frame), each field one or
// more digits, minutes and seconds below 60.
std::optional<TimecodeDuration> timecode_duration(std::string_view text) {
  TimecodeDuration duration;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    duration.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int fields = 1;
  std::size_t field_start = 0;
  // Runs one step past the last character, so the end of the text closes the last field just as a
  // separator closes the others.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && is_digit(text[i])) {
      continue;
    }
    // Refuses an empty field and one of more than 9 digits; that limit keeps std::stoi below
    // within the range of a 32-bit int.
    if (i == field_start || i - field_start > 9) {
      return std::nullopt;
    }
    if ((fields == 2 || fields == 3) &&
        std::stoi(std::string(text.substr(field_start, i - field_start))) >= 60) {
      return std::nullopt;
    }
    if (i == text.size()) {
      break;
    }
    if (text[i] == ';') {
      duration.drop_frame = true;
    } else if (text[i] != ':') {
      return std::nullopt;
    }
    ++fields;
    field_start = i + 1;
  }
  if (fields != 4) {
    return std::nullopt;
  }
  duration.labels = std::string(text);
  return duration;
}

std::optional<std::int64_t> whole_frames(std::string_view text) {
  std::int64_t frames = 0;
  const char* first = text.data();
  // std::from_chars takes a leading "-" but not a "+", so the plus is stepped over by hand.
  if (!text.empty() && text.front() == '+') {
    ++first;
  }
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, frames);
  // The whole text must be the number: "750" passes, while "01:00:00:00" stops at its first ":"
  // and is left for timecode_duration to try.
  if (error != std::errc() || end != last || first == last) {
    return std::nullopt;
  }
  return frames;
}

}  // namespace

std::variant<OffsetRule, std::string> parse_offset_rule(std::string_view text) {
  const std::string quoted = "\"" + std::string(text) + "\"";
  OffsetRule rule;
  std::string_view value = text;
  // Splits at the last "=" and then at the last "/" before it, so a day may itself hold a slash:
  // "Week 1/Day 2/A=750" gives day "Week 1/Day 2", camera "A" and value "750". Without "=" the
  // whole text is the value and the rule names no camera.
  if (const std::size_t equals = text.rfind('='); equals != std::string_view::npos) {
    const std::string_view key = text.substr(0, equals);
    value = text.substr(equals + 1);
    const std::size_t slash = key.rfind('/');
    const std::string_view camera = slash == std::string_view::npos ? key : key.substr(slash + 1);
    if (camera.empty()) {
      return quoted + " names no camera before \"=\"";
    }
    if (slash != std::string_view::npos) {
      if (slash == 0) {
        return quoted + " names no day before \"/\"";
      }
      rule.day = std::string(key.substr(0, slash));
    }
    rule.camera = std::string(camera);
  }
  if (const std::optional<std::int64_t> frames = whole_frames(value)) {
    rule.value = *frames;
  } else if (std::optional<TimecodeDuration> duration = timecode_duration(value)) {
    rule.value = std::move(*duration);
  } else {
    return quoted +
           " is not an offset: the value must be a whole number of frames or a timecode "
           "HH:MM:SS:FF (HH:MM:SS;FF for drop frame), with \"-\" for earlier";
  }
  return rule;
}

std::string offset_rule_text(const OffsetRule& rule) {
  std::string text;
  if (rule.day) {
    text += *rule.day + "/";
  }
  if (rule.camera) {
    text += *rule.camera + "=";
  }
  // A count is printed from its number, so "B=+750" comes back as "B=750"; a timecode keeps its
  // digits as typed.
  if (const auto* frames = std::get_if<std::int64_t>(&rule.value)) {
    return text + std::to_string(*frames);
  }
  const auto& duration = std::get<TimecodeDuration>(rule.value);
  return text + (duration.negative ? "-" : "") + duration.labels;
}

std::optional<std::int64_t> offset_frames(const OffsetRule& rule, std::int64_t sound_timebase) {
  if (const auto* frames = std::get_if<std::int64_t>(&rule.value)) {
    return *frames;
  }
  const auto& duration = std::get<TimecodeDuration>(rule.value);
  const std::optional<std::int64_t> count =
      timecode::to_frames(duration.labels, static_cast<double>(sound_timebase),
                          // Only a 30 or 60 frame count has drop-frame labels.
      duration.drop_frame && sound_timebase % 30 == 0 ? timecode::DisplayFormat::drop_frame
                                              : timecode::DisplayFormat::non_drop_frame);
  if (!count) {
    return std::nullopt;
  }
  // The labels were counted without their sign, which is put back here: "-00:00:10:00" at timebase
  // 25 gives -250.
  return duration.negative ? -*count : *count;
}

// An empty reel name counts as none. From the name "Cam B_012" the cut falls before "0" and the
// trailing "_" goes, giving "Cam B"; a name without digits is used whole, and one that starts with
// a digit gives an empty camera.
std::string camera_of(const ClipRecord& picture) {
  if (picture.source_reelname && !picture.source_reelname->empty()) {
    return *picture.source_reelname;
  }
  std::string_view name = picture.name;
  std::size_t digit = 0;
  while (digit < name.size() && !is_digit(name[digit])) {
    ++digit;
  }
  name = name.substr(0, digit);
  while (!name.empty() &&
         (name.back() == ' ' || name.back() == '_' || name.back() == '-' || name.back() == '.')) {
    name.remove_suffix(1);
  }
  return std::string(name);
}

// Drops the last part of the path and returns the part before it: both "Footage/Day 2/Cam A" and
// "Day 2/Cam A" give "Day 2".
std::string day_of(const ClipRecord& picture) {
  const std::size_t innermost = picture.bin_path.rfind('/');
  if (innermost == std::string::npos) {
    return {};
  }
  const std::string_view around = std::string_view(picture.bin_path).substr(0, innermost);
  const std::size_t before = around.rfind('/');
  return std::string(before == std::string_view::npos ? around : around.substr(before + 1));
}

PictureOffsets::PictureOffsets(std::int64_t default_frames, const std::vector<OffsetRule>& rules,
                               std::int64_t sound_timebase)
    : default_frames_(default_frames) {
  // Order matters, as each assignment overwrites the one before. A rule without a camera replaces
  // the default itself, so default_frames() then returns that rule's value.
  for (const OffsetRule& rule : rules) {
    const std::optional<std::int64_t> frames = offset_frames(rule, sound_timebase);
    if (!frames) {
      continue;
    }
    if (!rule.camera) {
      default_frames_ = *frames;
    } else if (rule.day) {
      by_day_[day_camera_key(*rule.day, *rule.camera)] = *frames;
    } else {
      by_camera_[*rule.camera] = *frames;
    }
  }
}

std::int64_t PictureOffsets::of(const ClipRecord& picture) const {
  if (!by_camera()) {
    return default_frames_;
  }
  const std::string camera = camera_of(picture);
  // With the rules "A=10" and "Day 2/A=20", a clip of camera A gets 20 on "Day 2" and 10 on
  // another day.
  if (!by_day_.empty()) {
    if (const auto found = by_day_.find(day_camera_key(day_of(picture), camera));
        found != by_day_.end()) {
      return found->second;
    }
  }
  if (const auto found = by_camera_.find(camera); found != by_camera_.end()) {
    return found->second;
  }
  return default_frames_;
}

}  // namespace pairloom::catalogue
