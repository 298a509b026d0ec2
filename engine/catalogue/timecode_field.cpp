#include "engine/catalogue/timecode_field.h"

#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"

namespace pairloom::catalogue {
namespace {

template <typename Record>
std::optional<std::int64_t> frame_field(const Record& r, TimecodeField field) {
  switch (field) {
    case TimecodeField::source:
      return r.source_frame;
    case TimecodeField::aux1:
      return r.aux1_frame;
    case TimecodeField::aux2:
      return r.aux2_frame;
    case TimecodeField::sound:
      return r.sound_frame;
  }
  return std::nullopt;
}

template <typename Record>
std::optional<std::int64_t> timebase_field(const Record& r, TimecodeField field) {
  switch (field) {
    case TimecodeField::source:
      return r.source_timebase;
    case TimecodeField::aux1:
      return r.aux1_timebase;
    case TimecodeField::aux2:
      return r.aux2_timebase;
    case TimecodeField::sound:
      return r.sound_timebase;
  }
  return std::nullopt;
}

}  // namespace

std::optional<TimecodeField> picture_timecode_from_preference(std::string_view text) {
  if (text == "Source TC")
    return TimecodeField::source;
  if (text == "Aux TC 1")
    return TimecodeField::aux1;
  if (text == "Aux TC 2")
    return TimecodeField::aux2;
  return std::nullopt;
}

std::optional<TimecodeField> sound_timecode_from_preference(std::string_view text) {
  if (text == "Sound TC")
    return TimecodeField::sound;
  return picture_timecode_from_preference(text);
}

std::string_view preference_text(TimecodeField field) {
  switch (field) {
    case TimecodeField::source:
      return "Source TC";
    case TimecodeField::aux1:
      return "Aux TC 1";
    case TimecodeField::aux2:
      return "Aux TC 2";
    case TimecodeField::sound:
      return "Sound TC";
  }
  return "";
}

std::string_view frame_key(TimecodeField field) {
  switch (field) {
    case TimecodeField::source:
      return "source_frame";
    case TimecodeField::aux1:
      return "aux1_frame";
    case TimecodeField::aux2:
      return "aux2_frame";
    case TimecodeField::sound:
      return "sound_frame";
  }
  return "";
}

std::string_view timebase_key(TimecodeField field) {
  switch (field) {
    case TimecodeField::source:
      return "source_timebase";
    case TimecodeField::aux1:
      return "aux1_timebase";
    case TimecodeField::aux2:
      return "aux2_timebase";
    case TimecodeField::sound:
      return "sound_timebase";
  }
  return "";
}

std::optional<std::int64_t> frame_of(const FileRecord& r, TimecodeField f) {
  return frame_field(r, f);
}
std::optional<std::int64_t> timebase_of(const FileRecord& r, TimecodeField f) {
  return timebase_field(r, f);
}
std::optional<std::int64_t> frame_of(const ClipRecord& r, TimecodeField f) {
  return frame_field(r, f);
}
std::optional<std::int64_t> timebase_of(const ClipRecord& r, TimecodeField f) {
  return timebase_field(r, f);
}

}  // namespace pairloom::catalogue
