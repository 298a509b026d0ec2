#pragma once
// Which of a media file's timecodes a clip is matched on. The user's choice for
// picture and for sound selects the frame and timebase fields of the records;
// the key names ("source_frame", ...) remain for messages and the trace.

#include <cstdint>
#include <optional>
#include <string_view>

namespace pairloom::catalogue {

enum class TimecodeField { source, aux1, aux2, sound };

struct FileRecord;
struct ClipRecord;

// The name a timecode has in reports, refusals and the settings comment:
// "Source TC", "Aux TC 1", "Aux TC 2", "Sound TC". (The host interface reads
// its preference texts back into timecodes itself, engine/host/host_settings.h.)
[[nodiscard]] std::string_view preference_text(TimecodeField field);

// The words of the command line: "source", "aux1", "aux2", "sound".
[[nodiscard]] std::optional<TimecodeField> timecode_from_word(std::string_view word);
[[nodiscard]] std::string_view timecode_word(TimecodeField field);

// The timecodes chosen for matching: a picture clip's start is read from
// `picture`, a sound clip's from `sound` (frame and timebase alike). None
// before the choice, or when the preference named no timecode.
struct TimecodeChoice {
  std::optional<TimecodeField> picture;
  std::optional<TimecodeField> sound;
};

// Key names, e.g. "source_frame" and "source_timebase".
[[nodiscard]] std::string_view frame_key(TimecodeField field);
[[nodiscard]] std::string_view timebase_key(TimecodeField field);

// The record's value under the chosen frame or timebase field.
[[nodiscard]] std::optional<std::int64_t> frame_of(const FileRecord& record, TimecodeField field);
[[nodiscard]] std::optional<std::int64_t> timebase_of(const FileRecord& record,
                                                      TimecodeField field);
[[nodiscard]] std::optional<std::int64_t> frame_of(const ClipRecord& record, TimecodeField field);
[[nodiscard]] std::optional<std::int64_t> timebase_of(const ClipRecord& record,
                                                      TimecodeField field);

}  // namespace pairloom::catalogue
