/*
 * Translates a TimecodeField into the record members holding its frame and timebase, and into the
 * texts it is known by. The values come from two switch templates shared by the file and clip
 * overloads. The texts come from one constant table, searched by field in names_of and by text in
 * find_field. No state is kept between calls, and the returned views point at string literals, so
 * callers may hold on to them.
 */
#include "engine/catalogue/timecode_field.h"

#include <array>

#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"

namespace pairloom::catalogue {
namespace {

// One template serves both record types because they use the same member names. A new field needs
// a case here, one in timebase_field and a row in timecode_names.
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

// Kept parallel to frame_field, so that the same argument yields a frame and a timebase of the
// same timecode.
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

// Every way the engine names a timecode, in one table: the name of reports,
// the word of the command line and the record keys.
struct TimecodeNames {
  TimecodeField field;
  std::string_view preference;
  std::string_view word;
  std::string_view frame_key;
  std::string_view timebase_key;
};

constexpr std::array timecode_names = {
    TimecodeNames{TimecodeField::source, "Source TC", "source", "source_frame", "source_timebase"},
    TimecodeNames{TimecodeField::aux1, "Aux TC 1", "aux1", "aux1_frame", "aux1_timebase"},
    TimecodeNames{TimecodeField::aux2, "Aux TC 2", "aux2", "aux2_frame", "aux2_timebase"},
    TimecodeNames{TimecodeField::sound, "Sound TC", "sound", "sound_frame", "sound_timebase"},
};

// A reference has to be returned, so a field without a row falls back to the first one, source;
// the value lookups give none in that case. Moving another row to the front changes this fallback.
const TimecodeNames& names_of(TimecodeField field) {
  for (const TimecodeNames& names : timecode_names) {
    if (names.field == field)
      return names;
  }
  return timecode_names.front();
}

// The member pointer picks the column to search. The comparison is exact: in the word column
// "aux1" finds aux1, while "Aux1" and "Aux TC 1" find nothing.
template <typename Key>
std::optional<TimecodeField> find_field(Key key, Key TimecodeNames::*member) {
  for (const TimecodeNames& names : timecode_names) {
    if (names.*member == key)
      return names.field;
  }
  return std::nullopt;
}

}  // namespace

std::optional<TimecodeField> timecode_from_word(std::string_view word) {
  return find_field(word, &TimecodeNames::word);
}

std::string_view preference_text(TimecodeField field) {
  return names_of(field).preference;
}

std::string_view timecode_word(TimecodeField field) {
  return names_of(field).word;
}

std::string_view frame_key(TimecodeField field) {
  return names_of(field).frame_key;
}

std::string_view timebase_key(TimecodeField field) {
  return names_of(field).timebase_key;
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
