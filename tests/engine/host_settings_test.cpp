// The host's texts read as the session's settings: each choice's one text
// that selects its second value, anything else the first; the timecode
// preferences as opening reads them.
#include "engine/host/host_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/host/sync_engine.h"

namespace pairloom::testing {
namespace {

using session::ClipName;
using session::Timecode;

// Reads the settings three times from one engine: untouched, with every choice changed, and with
// near misses. sync_settings returns a value, so it has to be called again after fields change;
// the earlier copy does not follow them.
TEST(HostSettings, TextsReadAsSettings) {
  SyncEngine engine;
  session::SyncSettings settings = sync_settings(engine);
  EXPECT_EQ(settings.camera_audio, CameraAudio::keep);
  EXPECT_EQ(settings.new_bins, NewBins::synced_clips);
  EXPECT_EQ(settings.log_notes, LogNotesSource::picture);
  EXPECT_EQ(settings.name_after, ClipName::picture);
  // An engine on which no timecode preference was set uses source timecode for picture and sound
  // alike.
  EXPECT_EQ(settings.timecodes, (session::TimecodeSettings{Timecode::source, Timecode::source}));

  engine.camera_audio_choice = "no";
  engine.add_to_new_bins_pref = "all";
  engine.lognotes_choice = "audio";
  engine.use_video_clip_name = false;
  engine.add_synced_to_clip_name = false;
  engine.trim_preference = TrimPreference::no_trim;
  engine.make_multiclips = true;
  engine.number_of_multiclip_angles = 5;
  engine.offset_adjustment = -3;
  engine.camera_audio_tracks = 4;
  // The two preferences are read separately, so picture can use an auxiliary timecode while sound
  // uses its own.
  engine.video_timecode_preference = "Aux TC 2";
  engine.audio_timecode_preference = "Sound TC";
  settings = sync_settings(engine);
  EXPECT_EQ(settings.camera_audio, CameraAudio::drop);
  EXPECT_EQ(settings.new_bins, NewBins::all_clips);
  EXPECT_EQ(settings.log_notes, LogNotesSource::sound);
  EXPECT_EQ(settings.name_after, ClipName::sound);
  EXPECT_FALSE(settings.add_synced_to_names);
  EXPECT_EQ(settings.trim, TrimPreference::no_trim);
  EXPECT_TRUE(settings.make_multiclips);
  EXPECT_EQ(settings.multiclip_angles, 5);
  EXPECT_EQ(settings.offset_frames, -3);
  EXPECT_EQ(settings.camera_audio_tracks, 4);
  EXPECT_EQ(settings.timecodes, (session::TimecodeSettings{Timecode::aux2, Timecode::sound}));

  // Only the exact texts select; picture clips have no sound timecode.
  engine.camera_audio_choice = "No";
  // A trailing space is enough to miss the text, and so is the capital in "No": nothing is trimmed
  // or folded.
  engine.add_to_new_bins_pref = "all ";
  // The selecting text is "audio", although the setting it selects is called sound.
  engine.lognotes_choice = "sound";
  engine.video_timecode_preference = "Sound TC";
  settings = sync_settings(engine);
  EXPECT_EQ(settings.camera_audio, CameraAudio::keep);
  EXPECT_EQ(settings.new_bins, NewBins::synced_clips);
  EXPECT_EQ(settings.log_notes, LogNotesSource::picture);
  // Picture falls back to source here, while the same text set for audio above gave
  // Timecode::sound.
  EXPECT_EQ(settings.timecodes.picture, Timecode::source);
}

TEST(HostSettings, TrimTexts) {
  // Each value has to survive the way to text and back, which fails if the two functions ever
  // disagree on a spelling.
  for (const TrimPreference trim :
       {TrimPreference::common_duration, TrimPreference::no_trim, TrimPreference::full_duration}) {
    EXPECT_EQ(trim_preference_from_text(trim_preference_text(trim)), trim);
  }
  // Unknown texts give no value instead of a default, so the caller can tell a bad text from a
  // real choice. The match is case-sensitive.
  EXPECT_EQ(trim_preference_from_text("Common Duration"), std::nullopt);
  EXPECT_EQ(trim_preference_from_text(""), std::nullopt);
}

}  // namespace
}  // namespace pairloom::testing
