// Sync by sound in the bin sync run, on the generated media: every camera
// placed to the frame at 23.976, 25 and 29.97 fps, written exactly as a sync
// by the true timecodes writes it; the unrelated, silent and missing cameras
// with their reasons; and a day of cameras whose timecodes are all wrong,
// through the fingerprint index.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/session/session.h"
#include "tests/sound/sound_media.h"
#include "bench/sound_project.h"

namespace pairloom::testing {
namespace {

using tandrel::bench::ProjectClip;
using tandrel::bench::sound_project;

namespace fs = std::filesystem;
using session::BySound;

// The lengths the script gives the cases' files, in seconds.
const std::map<std::string, double> seconds_of = {
    {"cam_speech_25.mov", 20},   {"cam_broadband_23976.mov", 12}, {"cam_long_2997.mov", 20},
    {"cam_early_25.mov", 15},    {"cam_speech_2997.mov", 14},     {"cam_late_sound_25.mov", 11},
    {"cam_unrelated.mov", 20},   {"cam_silent.mov", 5},           {"cam_missing.mov", 10},
    {"speech_48k.wav", 40},      {"broadband_44k.wav", 40},       {"long_speech_48k.wav", 100},
    {"other_speech_44k.wav", 30}};

// Sound clips at 25 fps, an hour and ten minutes apart from each other.
constexpr std::int64_t first_sound_frame = 90000;
// 15000 frames are 600 s and the longest sound file lasts 100 s (2500 frames), so the sounds'
// timecode ranges never overlap and a true timecode falls inside one sound only.
constexpr std::int64_t sound_spacing = 15000;

// The length is rounded down, so a clip never claims more frames than its seconds hold: 12 s of
// cam_broadband_23976.mov at 24 * 1000 / 1001 fps are 287.7 frames and become 287. A file that
// seconds_of does not list makes at() throw.
ProjectClip clip_of(const std::string& file, std::int64_t timebase, bool ntsc,
                    std::optional<std::int64_t> timecode) {
  const double fps =
      ntsc ? static_cast<double>(timebase) * 1000.0 / 1001.0 : static_cast<double>(timebase);
  return {file, timebase, ntsc, static_cast<std::int64_t>(std::floor(seconds_of.at(file) * fps)),
          timecode};
}

struct SyncRun {
  session::BinSyncResult result;
  std::string text;
};

// Writes the project to a temporary file, opens it and syncs its bins, with the same by-sound
// choice for both steps. The file is called after `name`, so a second run with the same name
// overwrites the first one's input.
SyncRun sync(const std::string& name, const std::string& set, const std::string& project,
             BySound by_sound) {
  const fs::path path = fs::path(::testing::TempDir()) / (name + ".xml");
  // The stream is a temporary that closes at the end of this statement, so the whole project is
  // written before open reads it.
  std::ofstream(path) << project;
  OperationHost silent;
  session::OpeningSettings opening;
  opening.by_sound = by_sound;
  session::OpenOutcome opened = session::open(path.string(), opening, silent);
  EXPECT_EQ(opened.kind, session::OpenKind::catalogued)
      << (opened.refusal ? opened.refusal->title : "");
  session::SyncSettings settings;
  settings.by_sound = by_sound;
  settings.media_roots = {"/sound-media/" + set + "=" + sound_media(set).string()};
  SyncRun run{std::move(*opened.session).sync_bins(settings, silent), ""};
  run.text = run.result.project.text();
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(run.result.findings.empty()) << run.result.findings.front().element;
  return run;
}

// The merged clip `id` as written, without any timecode element (the two
// projects compared differ only there).
std::string merged_clip(const std::string& text, const std::string& id) {
  // The closing quote keeps an id from matching a longer one: cam_speech_25 does not find
  // cam_speech_255.
  const std::size_t start = text.find("<clip id=\"" + id + "\"");
  if (start == std::string::npos) {
    return "";
  }
  std::string clip = text.substr(start, text.find("</clip>", start) - start);
  for (std::size_t at = clip.find("<timecode>"); at != std::string::npos;
       at = clip.find("<timecode>", at)) {
    // 11 is the length of the closing timecode tag. The erase moves the following text up to `at`,
    // so the search goes on from there.
    clip.erase(at, clip.find("</timecode>", at) + 11 - at);
  }
  return clip;
}

// Runs the same cameras twice, once without timecode and placed by sound, once with timecodes
// computed from the manifest and sound sync off. The second run supplies the expected merged
// clips, so no expected project is stored.
TEST(SoundBins, EveryCameraIsPlacedAsItsTrueTimecodesWouldPlaceIt) {
  const std::vector<MediaCase> manifest = read_manifest(sound_media("cases"));
  std::map<std::string, std::int64_t> sound_start;
  std::vector<ProjectClip> sounds;
  for (const std::string file :
       {"speech_48k.wav", "broadband_44k.wav", "long_speech_48k.wav", "other_speech_44k.wav"}) {
    sound_start[file] =
        first_sound_frame + sound_spacing * static_cast<std::int64_t>(sounds.size());
    sounds.push_back(clip_of(file, 25, false, sound_start[file]));
  }
  std::vector<ProjectClip> without_timecode;
  std::vector<ProjectClip> true_timecode;
  for (const MediaCase& c : manifest) {
    without_timecode.push_back(clip_of(c.camera, c.rate.timebase, c.rate.ntsc, std::nullopt));
    // Cameras of no sound stay out of the timecode project, so its clips are later found by id and
    // not by index. For the others, a sound at 90000 and a camera of timebase 30 give 90000 * 30 /
    // 25 = 108000, plus c.frames. The division is exact because each sound starts at a multiple of
    // 15000.
    if (c.sound != "-") {
      // The sound's start counted in the picture's frames, then the camera's place in it.
      const std::int64_t start = sound_start[c.sound] * c.rate.timebase / 25 + c.frames;
      true_timecode.push_back(clip_of(c.camera, c.rate.timebase, c.rate.ntsc, start));
    }
  }
  // These two go after the manifest's cameras, so that outcome i still belongs to manifest[i] in
  // the loop below.
  without_timecode.push_back(clip_of("cam_silent.mov", 25, false, std::nullopt));
  without_timecode.push_back(clip_of("cam_missing.mov", 25, false, std::nullopt));

  const SyncRun by_sound =
      sync("by-sound", "cases", sound_project("cases", without_timecode, sounds),
           BySound::after_timecode);
  const SyncRun by_timecode =
      sync("by-timecode", "cases", sound_project("cases", true_timecode, sounds), BySound::off);
  ASSERT_EQ(by_sound.result.clips.size(), manifest.size() + 2);
  for (std::size_t i = 0; i < manifest.size(); ++i) {
    const MediaCase& c = manifest[i];
    const bins::ClipOutcome& outcome = by_sound.result.clips[i];
    SCOPED_TRACE(c.camera + ": " + outcome.line);
    if (c.sound == "-") {
      EXPECT_NE(outcome.kind, bins::ClipOutcomeKind::synced);
      continue;
    }
    ASSERT_EQ(outcome.kind, bins::ClipOutcomeKind::synced);
    EXPECT_EQ(outcome.sound_name, c.sound.substr(0, c.sound.find('.')));
    // The manifest counts from the sound's start to the camera's, the outcome the other way: a
    // camera starting 75 frames into its sound has offset -75.
    EXPECT_EQ(outcome.sync_offset, -c.frames);
    ASSERT_TRUE(outcome.sound_confidence);
    EXPECT_GE(*outcome.sound_confidence, 0.5);
    EXPECT_NE(outcome.line.find("by sound (confidence "), std::string::npos);
    const std::string id = c.camera.substr(0, c.camera.find('.')) + "5";
    const std::string expected = merged_clip(by_timecode.text, id);
    // merged_clip returns an empty text for an unknown id, and without this check two absent clips
    // would compare as equal.
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(merged_clip(by_sound.text, id) == expected) << id;
    EXPECT_NE(by_sound.text.find("tandrel-by-sound offset=" + std::to_string(-c.frames)),
              std::string::npos);
  }

  // The cameras without a match, each with its reason.
  const auto reason_of = [&by_sound](const std::string& camera) {
    // A camera that is absent or has no reason ends in "no reason", which contains none of the
    // texts searched for below, so the expectation fails.
    for (const bins::ClipOutcome& outcome : by_sound.result.clips) {
      if (outcome.picture_name + ".mov" == camera && outcome.reason) {
        EXPECT_EQ(outcome.reason->kind, bins::UnsyncedReasonKind::no_sound_match);
        return outcome.reason->text;
      }
    }
    return std::string("no reason");
  };
  EXPECT_NE(reason_of("cam_unrelated.mov").find(", below 0.50"), std::string::npos)
      << reason_of("cam_unrelated.mov");
  EXPECT_NE(reason_of("cam_silent.mov").find("has no audio stream"), std::string::npos)
      << reason_of("cam_silent.mov");
  // The reason has to name the path in the generated media folder, which shows that the media root
  // was applied.
  const std::string missing = (sound_media("cases") / "cam_missing.mov").string();
  EXPECT_NE(reason_of("cam_missing.mov").find(missing), std::string::npos)
      << reason_of("cam_missing.mov");
  EXPECT_NE(by_sound.result.report.text.find("By sound: clips without sound by timecode"),
            std::string::npos);
}

TEST(SoundBins, ADayWhoseTimecodesAreAllWrongGoesThroughTheIndex) {
  const std::vector<MediaCase> manifest = read_manifest(sound_media("day10"));
  std::vector<ProjectClip> cameras;
  std::vector<ProjectClip> takes;
  for (std::size_t i = 0; i < manifest.size(); ++i) {
    const auto n = static_cast<std::int64_t>(i);
    // Takes of 500 frames (20 s) start every 1500 frames (one minute), so they leave gaps and do
    // not overlap: 90000 to 90500, then from 91500.
    takes.push_back({manifest[i].sound, 25, false, 500, first_sound_frame + n * 1500});
    // Every camera claims the same minute, in the middle of the day's takes.
    cameras.push_back({manifest[i].camera, 25, false, 250, first_sound_frame + 5 * 1500});
  }
  const SyncRun run = sync("day10", "day10", sound_project("day10", cameras, takes), BySound::only);
  ASSERT_EQ(run.result.clips.size(), manifest.size());
  for (std::size_t i = 0; i < manifest.size(); ++i) {
    const bins::ClipOutcome& outcome = run.result.clips[i];
    SCOPED_TRACE(manifest[i].camera + ": " + outcome.line);
    ASSERT_EQ(outcome.kind, bins::ClipOutcomeKind::synced);
    EXPECT_EQ(outcome.sound_name, manifest[i].sound.substr(0, manifest[i].sound.find('.')));
    EXPECT_EQ(outcome.sync_offset, -manifest[i].frames);
  }
}

}  // namespace
}  // namespace pairloom::testing
