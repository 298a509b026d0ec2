#include "engine/catalogue/timecode_check.h"

#include "engine/sync_engine.h"
#include "engine/trace/trace.h"

namespace pairloom::catalogue {

std::optional<std::string> picture_preference_from_tag(int tag) {
  switch (tag) {
    case 0:
      return "Source TC";
    case 1:
      return "Aux TC 1";
    case 2:
      return "Aux TC 2";
    default:
      return std::nullopt;
  }
}

std::optional<std::string> sound_preference_from_tag(int tag) {
  if (tag == 3) {
    return "Sound TC";
  }
  return picture_preference_from_tag(tag);
}

std::optional<Refusal> timecode_refusal(const CatalogueSummary& s) {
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
  if (!s.has_useable_video) {
    return Refusal{"No Video Clips with Timecode",
                   video_part + "." + another_file + change_preferences, true};
  }
  return std::nullopt;
}

}  // namespace pairloom::catalogue

namespace pairloom {

bool SyncEngine::check_for_timecode(const std::string& root_name) {
  using catalogue::ClipRecord;
  if (HostController* host_ui = ui()) {
    video_timecode_preference =
        catalogue::picture_preference_from_tag(host_ui->video_timecode_tag());
    audio_timecode_preference = catalogue::sound_preference_from_tag(host_ui->audio_timecode_tag());
  }
  const std::string video_preference = video_timecode_preference.value_or("");
  const std::string audio_preference = audio_timecode_preference.value_or("");

  video_frame = catalogue::picture_timecode_from_preference(video_preference);
  video_timebase = video_frame;
  audio_frame = catalogue::sound_timecode_from_preference(audio_preference);
  audio_timebase = audio_frame;

  // One pass per list, in catalogue order; a frame of 0 is usable.
  auto sort_clips =
      [](const std::vector<ClipRecord>& clips, const std::optional<catalogue::TimecodeField>& field,
         const std::string& kind, const std::string& preference, std::vector<std::string>& lines) {
        lines.clear();
        std::size_t useable = 0;
        for (const ClipRecord& clip : clips) {
          if (field && catalogue::frame_of(clip, *field)) {
            ++useable;
          } else {
            lines.push_back(kind + " Clip " + clip.name + " in Bin " + clip.bin.value_or("") +
                            " has no " + preference + " timecode");
          }
        }
        return useable;
      };
  useable_video =
      sort_clips(bin_video_clips, video_frame, "Video", video_preference, no_video_tc_report);
  useable_audio =
      sort_clips(bin_audio_clips, audio_frame, "Audio", audio_preference, no_audio_tc_report);

  const catalogue::CatalogueSummary summary{root_name,         !bin_audio_clips.empty(),
                                            useable_video > 0, useable_audio > 0,
                                            video_preference,  audio_preference};
  refusal = catalogue::timecode_refusal(summary);
  if (!refusal) {
    return true;
  }
  trace::line("refused: " + refusal->title);
  if (HostController* host_ui = ui()) {
    host_ui->didEndProgressSheet_returnCode_contextInfo(-1, std::nullopt);
    host_ui->displayTimecodeAlert(refusal->title, refusal->text, refusal->suggests_preferences);
  }
  return false;
}

}  // namespace pairloom
