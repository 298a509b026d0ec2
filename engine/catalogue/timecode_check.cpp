/*
 * Splits the picture and sound clips of a catalogue into those with a frame under the chosen
 * timecode and those without, then decides from the counts whether syncing can go on. The full
 * check_for_timecode runs sort_clips once per list, reduces the counts to a CatalogueSummary and
 * hands that to timecode_refusal, which sees flags and names but no clips. The lines for clips
 * without timecode are filled whether or not a refusal follows. The shorter overload only looks up
 * the names and forwards.
 */
#include "engine/catalogue/timecode_check.h"

#include "engine/trace/trace.h"

namespace pairloom::catalogue {

// Order matters: each test relies on the earlier ones having passed, so the one-sided refusals are
// reached only when the other side has a usable clip. The flag ending a Refusal is true just where
// the text also suggests changing the preferences.
std::optional<Refusal> timecode_refusal(const CatalogueSummary& s) {
  // Left without a final stop so that each refusal can close the sentence itself, with "." or with
  // change_preferences, which brings its own comma and stop.
  const std::string another_file =
      "\n\nPlease choose another XML file of Clips exported from Final Cut Pro";
  const std::string change_preferences = ", or change the Timecode preferences.";
  if (s.root_name != "xmeml") {
    return Refusal{"This is not a Final Cut Pro XML file",
                   "Please choose an XML file of Clips exported\nfrom Final Cut Pro.", false};
  }
  if (!s.has_sound_clips) {
    return Refusal{"No Audio Clips in the Bins",
                   "There are no Audio clips in the Bins." + another_file + ".", false};
  }
  const std::string video_part =
      "There are no Video clips with " + std::string(s.video_preference) + " timecode";
  const std::string audio_part =
      "There are no Audio clips with " + std::string(s.audio_preference) + " timecode";
  if (!s.has_useable_video && !s.has_useable_audio) {
    return Refusal{"No Video or Audio Clips with Timecode",
                   video_part + " and no Audio clips with " + std::string(s.audio_preference) +
                       " timecode." + another_file + change_preferences,
                   true};
  }
  if (!s.has_useable_audio) {
    return Refusal{"No Audio Clips with Timecode",
                   audio_part + "." + another_file + change_preferences, true};
  }
  // An empty picture list also ends here, as only sound has a test for an empty list: 0 pictures
  // and 3 usable sounds give this refusal.
  if (!s.has_useable_video) {
    return Refusal{"No Video Clips with Timecode",
                   video_part + "." + another_file + change_preferences, true};
  }
  return std::nullopt;
}

namespace {

// One pass per list, in catalogue order; a frame of 0 is usable.
std::size_t sort_clips(const std::vector<ClipRecord>& clips,
                       const std::optional<TimecodeField>& field, std::string_view kind,
                       std::string_view preference, std::vector<std::string>& lines) {
  std::size_t useable = 0;
  for (const ClipRecord& clip : clips) {
    // Presence decides, not the value. With no field chosen the test stops before the dereference
    // and each clip is reported, so 3 clips give a count of 0 and 3 lines.
    if (field && frame_of(clip, *field)) {
      ++useable;
    } else {
      lines.push_back(no_timecode_line_start(kind, clip) + std::string(preference) + " timecode");
    }
  }
  return useable;
}

}  // namespace

std::string no_timecode_line_start(std::string_view kind, const ClipRecord& clip) {
  return std::string(kind) + " Clip " + clip.name + " in Bin " + clip.bin.value_or("") + " has no ";
}

TimecodeCheck check_for_timecode(std::string_view root_name,
                                 const std::vector<ClipRecord>& pictures,
                                 const std::vector<ClipRecord>& sounds, TimecodeChoice choice,
                                 std::string_view video_name, std::string_view audio_name) {
  TimecodeCheck check;
  check.choice = choice;
  check.useable_video =
      sort_clips(pictures, check.choice.picture, "Video", video_name, check.no_video_tc_report);
  check.useable_audio =
      sort_clips(sounds, check.choice.sound, "Audio", audio_name, check.no_audio_tc_report);
  // Whether sound clips exist is taken from the list and not from the count, which keeps "no sound
  // clips" apart from "none with timecode".
  const CatalogueSummary summary{
      root_name,  !sounds.empty(), check.useable_video > 0, check.useable_audio > 0,
      video_name, audio_name};
  check.refusal = timecode_refusal(summary);
  if (check.refusal) {
    trace::line("refused: " + check.refusal->title);
  }
  return check;
}

TimecodeCheck check_for_timecode(std::string_view root_name,
                                 const std::vector<ClipRecord>& pictures,
                                 const std::vector<ClipRecord>& sounds, TimecodeChoice choice) {
  const std::string_view video_name = choice.picture ? preference_text(*choice.picture) : "";
  const std::string_view audio_name = choice.sound ? preference_text(*choice.sound) : "";
  return check_for_timecode(root_name, pictures, sounds, choice, video_name, audio_name);
}

}  // namespace pairloom::catalogue
