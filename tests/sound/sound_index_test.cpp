// A day of ten takes without timecode through the fingerprint index: each
// camera finds its own take, to the frame, and a camera recorded elsewhere
// finds none.
#include "engine/soundsync/sound_index.h"

#include <gtest/gtest.h>

#include "tests/sound/sound_media.h"

namespace pairloom::testing {
namespace {

TEST(SoundIndex, EveryCameraOfADayFindsItsOwnTake) {
  const std::filesystem::path day = sound_media("day10");
  const std::vector<MediaCase> manifest = read_manifest(day);
  ASSERT_EQ(manifest.size(), 10u);
  std::vector<std::filesystem::path> takes;
  for (const MediaCase& media_case : manifest) {
    takes.push_back(day / media_case.sound);
  }
  takes.push_back(day / "take_missing.wav");
  const soundsync::SoundIndex index = soundsync::SoundIndex::build(takes);
  ASSERT_EQ(index.sounds().size(), 11u);
  EXPECT_EQ(index.sounds().back().failure,
            "the media file \"" + takes.back().string() + "\" does not exist");
  // Small next to the sound itself: 200 s at 8 kHz are 6.4 MB of floats.
  EXPECT_LT(index.fingerprints().memory_bytes(), 1'000'000u);

  for (std::size_t i = 0; i < manifest.size(); ++i) {
    SCOPED_TRACE(manifest[i].camera);
    const soundsync::SoundMatchOutcome outcome =
        index.match(day / manifest[i].camera, manifest[i].rate);
    ASSERT_TRUE(outcome.match) << outcome.reason;
    EXPECT_EQ(outcome.match->sound, i);
    EXPECT_EQ(outcome.match->frames, manifest[i].frames);
  }
  const soundsync::SoundMatchOutcome stranger =
      index.match(sound_media("cases") / "cam_unrelated.mov", {25, false});
  EXPECT_FALSE(stranger.match);
  const soundsync::SoundMatchOutcome silent =
      index.match(sound_media("cases") / "cam_silent.mov", {25, false});
  EXPECT_NE(silent.reason.find("has no audio stream"), std::string::npos);
}

}  // namespace
}  // namespace pairloom::testing
