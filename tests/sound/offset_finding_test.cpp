// Offsets found by correlation on generated media: every camera of the
// manifest placed in its own sound file to the frame at its picture rate
// (23.976, 25 and 29.97 fps; over a minute in; starting before and ending
// after its sound; its sound starting after its picture; 6 dB quieter with
// far more noise, at the other sample rate), and a camera recorded elsewhere
// never placed.
#include "engine/soundsync/offset_finding.h"

#include <gtest/gtest.h>

#include <regex>

#include "engine/audio/audio_decoding.h"
#include "engine/soundsync/sound_matching.h"
#include "tests/sound/sound_media.h"

namespace pairloom::testing {
namespace {

using soundsync::PictureRate;

// Places camera sound in sound files and checks the offset found, its confidence, or the reason
// given for no match. Some tests hand samples to find_offset, either read from files by decoded()
// or made by noise(); others hand paths to match_by_sound, which chooses among several sounds. The
// manifest supplies the expected sound, picture rate and frame offset, with "-" for a camera that
// belongs to no sound. When a file cannot be decoded, decoded() records a test failure and returns
// empty audio, so the caller never dereferences a missing result.
audio::MonoAudio decoded(const std::filesystem::path& path) {
  audio::DecodeOutcome outcome = audio::decode_mono({path, audio::working_rate, {}});
  EXPECT_TRUE(outcome.audio) << outcome.reason;
  return outcome.audio ? std::move(*outcome.audio) : audio::MonoAudio{};
}

// Every sound the manifest names has to be in this list, or its camera cannot be matched to it.
std::vector<std::filesystem::path> sound_files(const std::filesystem::path& folder) {
  return {folder / "speech_48k.wav", folder / "broadband_44k.wav", folder / "long_speech_48k.wav",
          folder / "other_speech_44k.wav"};
}

TEST(OffsetFinding, PlacesEveryCameraInItsSoundToTheFrame) {
  const std::filesystem::path cases = sound_media("cases");
  const std::vector<MediaCase> manifest = read_manifest(cases);
  // Stops a short or empty manifest from passing the loop below with cameras left unchecked.
  ASSERT_EQ(manifest.size(), 7u);
  for (const MediaCase& media_case : manifest) {
    if (media_case.sound == "-") {
      continue;
    }
    SCOPED_TRACE(media_case.camera);
    const audio::MonoAudio camera = decoded(cases / media_case.camera);
    const soundsync::OffsetOutcome outcome =
        soundsync::find_offset(decoded(cases / media_case.sound), camera);
    ASSERT_TRUE(outcome.match) << outcome.reason;
    EXPECT_GE(outcome.confidence, 0.7);
    // The manifest places the picture, which starts before a late sound.
    const double picture = outcome.match->seconds - camera.start_seconds;
    // With sound that starts 0.48 s after the picture, a match at 5.48 s puts the picture at 5.00
    // s, which is frame 125 at 25 fps.
    EXPECT_EQ(soundsync::seconds_to_frames(picture, media_case.rate), media_case.frames);
    // Far finer than a frame: within a millisecond of the true start.
    const double truth =
        static_cast<double>(media_case.frames) / media_case.rate.frames_per_second();
    EXPECT_NEAR(picture, truth, 0.001);
  }
}

TEST(OffsetFinding, ChoosesTheOwnSoundAmongAllAndPlacesNoneForAStranger) {
  const std::filesystem::path cases = sound_media("cases");
  const std::vector<std::filesystem::path> sounds = sound_files(cases);
  for (const MediaCase& media_case : read_manifest(cases)) {
    SCOPED_TRACE(media_case.camera);
    // Takes paths, not samples, and its frames are compared with the manifest as they are, so a
    // late sound start must already be allowed for in the result.
    const soundsync::SoundMatchOutcome outcome =
        soundsync::match_by_sound(cases / media_case.camera, sounds, media_case.rate);
    if (media_case.sound == "-") {
      EXPECT_FALSE(outcome.match);
      EXPECT_LT(outcome.best_confidence, soundsync::default_confidence_threshold);
      // The whole reason has to fit the pattern, with a best confidence printed as 0.00 to 0.49.
      EXPECT_TRUE(
          std::regex_match(outcome.reason, std::regex("best match 0\\.[0-4][0-9], below 0\\.50")))
          << outcome.reason;
      continue;
    }
    ASSERT_TRUE(outcome.match) << outcome.reason;
    // match->sound is an index into the list passed in, not a path.
    EXPECT_EQ(sounds[outcome.match->sound].filename(), media_case.sound);
    EXPECT_EQ(outcome.match->frames, media_case.frames);
  }
}

TEST(OffsetFinding, ASilentOrMissingCameraGetsItsReason) {
  const std::filesystem::path cases = sound_media("cases");
  const std::vector<std::filesystem::path> sounds = sound_files(cases);
  const soundsync::SoundMatchOutcome silent =
      soundsync::match_by_sound(cases / "cam_silent.mov", sounds, PictureRate{25, false});
  EXPECT_FALSE(silent.match);
  EXPECT_EQ(silent.reason,
            "the media file \"" + (cases / "cam_silent.mov").string() + "\" has no audio stream");
  const soundsync::SoundMatchOutcome missing =
      soundsync::match_by_sound(cases / "cam_missing.mov", sounds, PictureRate{25, false});
  EXPECT_FALSE(missing.match);
  EXPECT_EQ(missing.reason,
            "the media file \"" + (cases / "cam_missing.mov").string() + "\" does not exist");
}

TEST(OffsetFinding, AMissingSoundFileIsPassedOverAndTheSameSoundTwiceIsNoMatch) {
  const std::filesystem::path cases = sound_media("cases");
  const std::filesystem::path camera = cases / "cam_speech_25.mov";
  const soundsync::SoundMatchOutcome passed_over = soundsync::match_by_sound(
      camera, {cases / "gone.wav", cases / "speech_48k.wav"}, PictureRate{25, false});
  ASSERT_TRUE(passed_over.match) << passed_over.reason;
  // A file passed over keeps its place in the numbering: gone.wav is 0, so the match is 1.
  EXPECT_EQ(passed_over.match->sound, 1u);

  const soundsync::SoundMatchOutcome only_missing =
      soundsync::match_by_sound(camera, {cases / "gone.wav"}, PictureRate{25, false});
  // With no other sound to try, the missing file's own reason becomes the outcome's reason.
  EXPECT_EQ(only_missing.reason,
            "the media file \"" + (cases / "gone.wav").string() + "\" does not exist");

  const soundsync::SoundMatchOutcome twice = soundsync::match_by_sound(
      camera, {cases / "speech_48k.wav", cases / "speech_48k.wav"}, PictureRate{25, false});
  // Both entries fit equally well, and the tie is refused instead of going to the first one.
  EXPECT_FALSE(twice.match);
  EXPECT_NE(twice.reason.find("matches both \"speech_48k.wav\""), std::string::npos)
      << twice.reason;
}

// Repeatable noise: the same seed and rate give the same samples. The unsigned state wraps on
// overflow by definition, and its upper 24 bits, which a float holds exactly, are scaled to the
// range from -0.5 up to but not including 0.5. Seed 1 gives the state 1015568748 first, which
// shifts down to 3967065 and becomes about -0.2635.
audio::MonoAudio noise(double seconds, unsigned seed, int rate = audio::working_rate) {
  audio::MonoAudio sound{rate, std::vector<float>(static_cast<std::size_t>(seconds * rate))};
  unsigned state = seed;
  for (float& sample : sound.samples) {
    state = state * 1664525u + 1013904223u;
    sample = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
  }
  return sound;
}

TEST(OffsetFinding, WhatCannotBePlacedGetsItsReason) {
  const audio::MonoAudio sound = noise(10.0, 1);
  struct Row {
    const char* name;
    audio::MonoAudio sound;
    audio::MonoAudio camera;
    const char* reason;
  };
  // Vectors built from a size alone hold zeros, which makes the silent rows. An empty camera is
  // expected to count as silent, not as too short. The last row compares identical noise, so its
  // refusal comes from length and not from a poor fit.
  const Row rows[] = {
      {"other rate", sound, noise(5.0, 2, 16000),
       "the camera's sound and the sound file are at different rates"},
      {"silent camera", sound, audio::MonoAudio{audio::working_rate, std::vector<float>(40000)},
       "the camera's sound is silent"},
      {"empty camera", sound, audio::MonoAudio{}, "the camera's sound is silent"},
      {"silent sound", audio::MonoAudio{audio::working_rate, std::vector<float>(80000)},
       noise(5.0, 2), "the sound file is silent"},
      {"short camera", sound, noise(0.2, 2),
       "the camera's sound or the sound file is too short to place"},
      {"one place only", noise(0.6, 1), noise(0.6, 1),
       "the camera's sound or the sound file is too short to place"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const soundsync::OffsetOutcome outcome = soundsync::find_offset(row.sound, row.camera);
    EXPECT_FALSE(outcome.match);
    EXPECT_EQ(outcome.reason, row.reason);
  }
}

// Covers cutting to two decimals and padding with zeros, the form that the pattern for an
// unmatched camera relies on.
TEST(OffsetFinding, ConfidenceTextHasTwoDecimals) {
  EXPECT_EQ(soundsync::confidence_text(0.314), "0.31");
  EXPECT_EQ(soundsync::confidence_text(0.5), "0.50");
  EXPECT_EQ(soundsync::confidence_text(1.0), "1.00");
}

}  // namespace
}  // namespace pairloom::testing
