// Decoding media to mono at the working rate: files at 48 and 44.1 kHz and
// in QuickTime files come out at the same rate and length, with where the
// sound starts in its file; a missing file, a file that is not media and a
// camera file without sound are outcomes with their reasons.
#include "engine/audio/audio_decoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine/trace/trace.h"
#include "tests/sound/sound_media.h"

namespace pairloom::testing {
namespace {

using audio::decode_mono;
using audio::DecodeFailure;

TEST(AudioDecoding, GivesMonoAtTheWorkingRateWhateverTheFileRate) {
  const std::filesystem::path cases = sound_media("cases");
  struct Row {
    const char* file;
    double seconds;
    double start_seconds;
  };
  for (const Row& row :
       {Row{"speech_48k.wav", 40.0, 0.0}, Row{"broadband_44k.wav", 40.0, 0.0},
        Row{"cam_speech_25.mov", 20.0, 0.0}, Row{"cam_late_sound_25.mov", 10.0, 0.48}}) {
    SCOPED_TRACE(row.file);
    const audio::DecodeOutcome outcome = decode_mono({cases / row.file, audio::working_rate, {}});
    ASSERT_TRUE(outcome.audio) << outcome.reason;
    EXPECT_EQ(outcome.audio->sample_rate, audio::working_rate);
    EXPECT_NEAR(outcome.audio->seconds(), row.seconds, 0.01);
    EXPECT_NEAR(outcome.audio->start_seconds, row.start_seconds, 0.001);
    EXPECT_FALSE(outcome.failure);
  }
}

TEST(AudioDecoding, StopsAtTheLengthAsked) {
  const audio::DecodeOutcome outcome =
      decode_mono({sound_media("cases") / "long_speech_48k.wav", 4000, 2.5});
  ASSERT_TRUE(outcome.audio) << outcome.reason;
  EXPECT_EQ(outcome.audio->samples.size(), 10000u);
}

TEST(AudioDecoding, FailuresNameThePathAndTheReason) {
  const std::filesystem::path cases = sound_media("cases");
  struct Row {
    std::filesystem::path path;
    DecodeFailure failure;
    const char* reason;
  };
  for (const Row& row : {
           Row{cases / "cam_silent.mov", DecodeFailure::no_audio_stream, "has no audio stream"},
           Row{cases / "cam_missing.mov", DecodeFailure::missing_file, "does not exist"},
           Row{cases / "not_media.mov", DecodeFailure::unreadable_file, "cannot be read"},
           Row{cases, DecodeFailure::unreadable_file, "cannot be read"},
       }) {
    SCOPED_TRACE(row.path);
    const audio::DecodeOutcome outcome = decode_mono({row.path, audio::working_rate, {}});
    EXPECT_FALSE(outcome.audio);
    EXPECT_EQ(outcome.failure, row.failure);
    EXPECT_NE(outcome.reason.find("\"" + row.path.string() + "\""), std::string::npos)
        << outcome.reason;
    EXPECT_NE(outcome.reason.find(row.reason), std::string::npos) << outcome.reason;
  }
}

// A playlist that names network media is a file like any other: FFmpeg may
// open local files only, so nothing is fetched and the file has no sound.
TEST(AudioDecoding, NeverLeavesTheLocalFiles) {
  const std::filesystem::path playlist =
      std::filesystem::path(::testing::TempDir()) / "network_playlist.m3u8";
  std::ofstream(playlist) << "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n"
                             "http://127.0.0.1:9/segment.ts\n#EXT-X-ENDLIST\n";
  std::vector<std::string> trace_lines;
  const trace::ScopedSink sink([&](std::string_view line) { trace_lines.emplace_back(line); });
  const audio::DecodeOutcome outcome = decode_mono({playlist, audio::working_rate, {}});
  EXPECT_FALSE(outcome.audio);
  // FFmpeg's own word for it, through the console trace.
  EXPECT_TRUE(std::any_of(trace_lines.begin(), trace_lines.end(), [](const std::string& line) {
    return line.find("Protocol 'http' not on whitelist 'file'") != std::string::npos;
  }));
  EXPECT_NE(outcome.reason.find("\"" + playlist.string() + "\""), std::string::npos)
      << outcome.reason;
  std::filesystem::remove(playlist);
}

}  // namespace
}  // namespace pairloom::testing
