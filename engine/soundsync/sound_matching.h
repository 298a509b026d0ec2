#pragma once
// Sync by sound for one picture clip: its camera's sound against candidate
// sound files, decoded from their media, each placed by `find_offset`; the
// one that fits is the match. Exactly one candidate at or above the
// threshold matches; none, or two (the same sound in two files, where
// picking one would be a guess), is no match with its reason.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/mono_audio.h"
#include "engine/soundsync/offset_finding.h"
#include "engine/soundsync/picture_rate.h"

namespace pairloom::soundsync {

struct SoundMatch {
  // The candidate's position in the list given.
  std::size_t sound = 0;
  OffsetMatch offset;
  // Where the camera file's picture starts in the sound, in seconds and in
  // picture frames (negative when the camera starts before the sound): the
  // offset of its sound less the time by which its sound starts after its
  // picture.
  double picture_seconds = 0.0;
  std::int64_t frames = 0;
};

struct SoundMatchOutcome {
  std::optional<SoundMatch> match;
  // The best confidence any candidate reached (0 with none placed).
  double best_confidence = 0.0;
  // Why there is no match: "best match 0.31, below 0.50", a camera or
  // sound file that cannot be read (naming the path tried), or two matches.
  std::string reason;
};

// What one candidate gave: its offset outcome, or the reason it could not
// be decoded.
struct CandidateResult {
  std::size_t sound = 0;
  std::optional<OffsetOutcome> outcome;
  std::string decode_failure;
};

// The picture clip's media against every candidate sound file. The camera
// file's sound is decoded once; each candidate in turn.
[[nodiscard]] SoundMatchOutcome match_by_sound(const std::filesystem::path& picture,
                                               const std::vector<std::filesystem::path>& sounds,
                                               PictureRate rate,
                                               const OffsetSettings& settings = {});

// The camera's decoded sound against the candidates named by `which`
// (positions in `sounds`), decoding each.
[[nodiscard]] std::vector<CandidateResult> place_candidates(
    const audio::MonoAudio& camera, const std::vector<std::filesystem::path>& sounds,
    const std::vector<std::size_t>& which, const OffsetSettings& settings);

// The decision over the candidates' results, as `match_by_sound` makes it.
// `camera_start_seconds` is where the camera's sound starts in its file.
[[nodiscard]] SoundMatchOutcome choose_sound(const std::vector<CandidateResult>& results,
                                             const std::vector<std::filesystem::path>& sounds,
                                             PictureRate rate, double camera_start_seconds);

}  // namespace pairloom::soundsync
