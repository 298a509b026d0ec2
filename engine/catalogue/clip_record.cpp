/*
 * Reads a clip element's own fields into a record and later adds those of its media file. Reading
 * comes first, because it sets the kind that decides which file fields are copied and a video
 * format that the file's height may replace. When reading gives no record, a separate check names
 * the field that was missing.
 */
#include "engine/catalogue/clip_record.h"

#include "engine/catalogue/child_path.h"
#include "engine/catalogue/file_record.h"
#include "engine/catalogue/leading_integer.h"
#include "engine/trace/trace.h"

namespace pairloom::catalogue {
namespace {

std::string text_or_empty(const document::Node& clip, ChildPath path) {
  return child_path_text(clip, path).value_or("");
}

}  // namespace

std::string clip_log_fps(std::string_view timebase, std::string_view ntsc) {
  // Texts are compared exactly, so "24" with "true" stays "24".
  if (ntsc == "TRUE") {
    if (timebase == "24") {
      return "23.976";
    }
    if (timebase == "60") {
      return "59.94";
    }
  }
  if (timebase == "30") {
    return "29.97";
  }
  return std::string(timebase);
}

std::optional<ClipRecord> read_clip_element(const document::Node& clip, ClipKind kind) {
  ClipRecord record;
  record.kind = kind;
  record.clip_id = clip.attribute("id").value_or("");

  const auto name = child_path_text(clip, {"name"});
  // Only a missing element counts: an empty `name` is accepted and gives an empty name.
  if (!name) {
    return std::nullopt;
  }
  record.name = *name;

  const auto duration = child_path_text(clip, {"duration"});
  if (!duration) {
    trace::line("clip \"" + record.name + "\" has no duration: left out");
    return std::nullopt;
  }
  record.duration = leading_integer(*duration);

  if (kind == ClipKind::picture) {
    const auto timebase = child_path_text(clip, {"rate", "timebase"});
    if (!timebase) {
      trace::line("clip \"" + record.name + "\" has no rate/timebase: left out");
      return std::nullopt;
    }
    const auto ntsc = child_path_text(clip, {"rate", "ntsc"});
    // A missing `ntsc` compares unequal to "TRUE", so timebase 25 without one gives "PAL", and 24
    // with "TRUE" gives "NTSC".
    record.ale_video_format = (*timebase == "30" || ntsc == "TRUE") ? "NTSC" : "PAL";
    record.ale_fps = clip_log_fps(*timebase, ntsc.value_or(""));
    record.defaultangle = leading_integer(text_or_empty(clip, {"defaultangle"}));
  } else {
    record.description = text_or_empty(clip, {"logginginfo", "description"});
  }

  // A mark of -1 is not set.
  const std::int64_t in = leading_integer(text_or_empty(clip, {"in"}));
  record.in = in == -1 ? 0 : in;
  const auto out = child_path_text(clip, {"out"});
  // A missing mark is turned into -1 so that both cases fall back to the duration: with a duration
  // of 250, no `out` and an `out` of -1 both give 250. `start` and `end` below have no such rule
  // and keep a -1 as read.
  const std::int64_t out_value = out ? leading_integer(*out) : -1;
  record.out = out_value == -1 ? record.duration : out_value;
  const auto start = child_path_text(clip, {"start"});
  record.start = start ? leading_integer(*start) : 0;
  const auto end = child_path_text(clip, {"end"});
  record.end = end ? leading_integer(*end) : record.duration;

  record.scene = text_or_empty(clip, {"logginginfo", "scene"});
  record.shottake = text_or_empty(clip, {"logginginfo", "shottake"});
  record.lognote = text_or_empty(clip, {"logginginfo", "lognote"});
  return record;
}

// Repeats the checks of read_clip_element in the same order. A field newly required there must be
// added here too, or the cataloguer's report falls back to "name".
std::optional<std::string> missing_clip_field(const document::Node& clip, ClipKind kind) {
  if (!child_path_text(clip, {"name"})) {
    return "name";
  }
  if (!child_path_text(clip, {"duration"})) {
    return "duration";
  }
  if (kind == ClipKind::picture && !child_path_text(clip, {"rate", "timebase"})) {
    return "rate";
  }
  return std::nullopt;
}

void copy_file_timecodes(ClipRecord& clip, const FileRecord& file) {
  clip.source_frame = file.source_frame;
  clip.source_timebase = file.source_timebase;
  clip.source_reelname = file.source_reelname;
  clip.aux1_frame = file.aux1_frame;
  clip.aux1_timebase = file.aux1_timebase;
  clip.aux2_frame = file.aux2_frame;
  clip.aux2_timebase = file.aux2_timebase;
  if (clip.kind == ClipKind::picture) {
    clip.source_displayformat = file.source_displayformat;
    // An unknown height equals neither number, so the value is present when it is read below.
    // Other heights, such as 2160, keep the "NTSC" or "PAL" taken from the clip's rate.
    if (file.video_height == 1080 || file.video_height == 720) {
      clip.ale_video_format = std::to_string(*file.video_height);
    }
  } else {
    clip.sound_frame = file.sound_frame;
    clip.sound_timebase = file.sound_timebase;
  }
}

}  // namespace pairloom::catalogue
