#pragma once
// A media file's sound decoded to mono at a working rate, with FFmpeg's
// libraries. Decoding streams: packets are decoded, mixed down and resampled
// one at a time, so a long file is never held at its own rate, only at the
// working rate.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/audio/mono_audio.h"

namespace pairloom::audio {

enum class DecodeFailure {
  missing_file,     // nothing exists at the path
  unreadable_file,  // it exists but no demuxer or decoder can read it
  no_audio_stream,  // it is media, but holds no sound
};

// The decoded sound, or the failure with a sentence naming the path tried.
struct DecodeOutcome {
  std::optional<MonoAudio> audio;
  std::optional<DecodeFailure> failure;
  std::string reason;
};

struct DecodeRequest {
  std::filesystem::path path;
  int sample_rate = working_rate;
  // Decoding stops after this much sound; none decodes the whole stream.
  std::optional<double> max_seconds;
};

// The first audio stream of the file (FFmpeg's best stream) with every
// channel mixed into one, at `sample_rate`. Only local files are opened:
// FFmpeg is limited to its "file" protocol, so a path never reaches the
// network or another protocol. A stream that breaks off part-way gives the
// sound decoded until then. FFmpeg's own warnings go to the console trace
// (its log callback is set on the first call, for the whole process).
[[nodiscard]] DecodeOutcome decode_mono(const DecodeRequest& request);

}  // namespace pairloom::audio
