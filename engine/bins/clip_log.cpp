/*
 * Builds the text of the clip log, a header and then one tab-separated line per merged clip. Each
 * line is put together from the picture record, the sound record and their timing, with every
 * frame count brought to one rate before it is written as timecode. Values that cannot be worked
 * out travel as none through the sums and end as empty columns, so the number of columns stays the
 * same. Text from the records passes through one filter that keeps it from breaking the layout.
 */
#include "engine/bins/clip_log.h"

#include <optional>
#include <string>
#include <string_view>

#include "engine/timecode/frame_arithmetic.h"
#include "engine/timecode/rate_conversion.h"
#include "engine/timecode/timecode.h"

namespace pairloom::bins {
namespace {

// A field of the log: tabs and line breaks would end the field or the line.
std::string field(std::string_view text) {
  // Each character is swapped one for one, so the length stays and a "\r\n" pair becomes two
  // spaces.
  std::string out(text);
  for (char& c : out) {
    if (c == '\t' || c == '\n' || c == '\r') {
      c = ' ';
    }
  }
  return out;
}

// None if either side is missing or the addition overflows, so callers can chain it without checks
// of their own.
std::optional<std::int64_t> sum(std::optional<std::int64_t> a, std::optional<std::int64_t> b) {
  if (!a || !b) {
    return std::nullopt;
  }
  return timecode::checked_add(*a, *b);
}

}  // namespace

std::string clip_log_header(const catalogue::ClipRecord* first_picture) {
  const std::string format = first_picture != nullptr ? field(first_picture->ale_video_format) : "";
  const std::string fps = first_picture != nullptr ? field(first_picture->ale_fps) : "";
  return "Heading\nFIELD_DELIM\tTABS\nVIDEO_FORMAT\t" + format + "\nFPS\t" + fps +
         "\n\nColumn\n"
         "Name\tTracks\tTape\tStart\tEnd\tDuration\tFPS\tSoundroll\tSound TC\tScene\tTake\tNotes\n"
         "\nData\n";
}

std::string clip_log_line(const catalogue::ClipRecord& picture, const catalogue::ClipRecord& sound,
                          const SyncTiming& t, TrimPreference trim,
                          std::optional<std::int64_t> fallback_timebase) {
  const std::optional<std::int64_t> rate =
      picture.source_timebase ? picture.source_timebase : fallback_timebase;
  const timecode::DisplayFormat format =
      timecode::display_format_from_text(picture.source_displayformat.value_or(""));
  const auto tc = [&](std::optional<std::int64_t> frames) -> std::string {
    if (!frames || !rate) {
      return "";
    }
    return timecode::to_timecode(*frames, static_cast<double>(*rate), format);
  };

  // Under "no trim" the clip has no marks; the sound marks hold the common
  // stretch that the other columns describe.
  const bool no_clip_marks = trim == TrimPreference::no_trim;
  const std::int64_t mark_in = no_clip_marks ? t.audio_in : t.clip_in;
  const std::int64_t mark_out = no_clip_marks ? t.audio_out : t.clip_out;
  // Marks 10 to 110 give a stretch of 100; with source frame 1000 the line has Start 1000, End
  // 1100 and Duration 100, as the mark in is not added to Start.
  const std::optional<std::int64_t> stretch = timecode::checked_sub(mark_out, mark_in);

  std::optional<std::int64_t> sound_at_picture_start;
  if (sound.source_frame && sound.source_timebase && rate) {
    // Sound frame 101 at timebase 48 is 50.5 at picture rate 24 and rounds to 51; with video_start
    // 30 and audio_start 10 the column shows frame 71.
    sound_at_picture_start =
        sum(timecode::to_picture_frames(*sound.source_frame, *sound.source_timebase, *rate),
            timecode::checked_sub(t.video_start, t.audio_start));
  }

  std::string line;
  line += field(picture.name) + '\t';
  line += "VA1\t";
  line += field(picture.source_reelname.value_or("")) + '\t';
  line += tc(picture.source_frame) + '\t';
  line += tc(sum(picture.source_frame, stretch)) + '\t';
  line += tc(stretch) + '\t';
  line += field(picture.ale_fps) + '\t';
  line += field(sound.source_reelname.value_or("")) + '\t';
  line += tc(sound_at_picture_start) + '\t';
  line += field(picture.scene) + '\t';
  line += field(picture.shottake) + '\t';
  line += field(picture.lognote) + '\n';
  return line;
}

}  // namespace pairloom::bins
