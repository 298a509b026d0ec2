/*
 * Places a camera's sound in each candidate file, then reduces the results to one match or one
 * reason. Placing and choosing are separate steps, so a caller may supply a shortlist or, as
 * match_by_sound does, every file. Results carry positions in the caller's path list, and the same
 * list must reach both steps.
 */
#include "engine/soundsync/sound_matching.h"

#include "engine/audio/audio_decoding.h"

namespace pairloom::soundsync {
namespace {

std::string quoted_name(const std::filesystem::path& path) {
  return "\"" + path.filename().string() + "\"";
}

}  // namespace

std::vector<CandidateResult> place_candidates(const audio::MonoAudio& camera,
                                              const std::vector<std::filesystem::path>& sounds,
                                              const std::vector<std::size_t>& which,
                                              const OffsetSettings& settings) {
  std::vector<CandidateResult> results;
  results.reserve(which.size());
  for (const std::size_t sound : which) {
    // Decoding at the camera's rate matters because find_offset refuses two sounds at different
    // rates.
    audio::DecodeOutcome decoded = audio::decode_mono({sounds[sound], camera.sample_rate, {}});
    CandidateResult result{sound, std::nullopt, {}};
    if (decoded.audio) {
      result.outcome = find_offset(*decoded.audio, camera, settings);
    } else {
      result.decode_failure = std::move(decoded.reason);
    }
    results.push_back(std::move(result));
  }
  return results;
}

SoundMatchOutcome choose_sound(const std::vector<CandidateResult>& results,
                               const std::vector<std::filesystem::path>& sounds, PictureRate rate,
                               double camera_start_seconds) {
  SoundMatchOutcome chosen;
  // Both pointers refer into results, which outlives them here, so no outcome is copied.
  const CandidateResult* first_match = nullptr;
  const CandidateResult* best_miss = nullptr;
  for (const CandidateResult& result : results) {
    if (!result.outcome) {
      continue;
    }
    chosen.best_confidence = std::max(chosen.best_confidence, result.outcome->confidence);
    if (!result.outcome->match) {
      // The strict comparison keeps the earlier candidate when two misses are equally confident.
      if (best_miss == nullptr || result.outcome->confidence > best_miss->outcome->confidence) {
        best_miss = &result;
      }
      continue;
    }
    // A second match settles the outcome as ambiguous, however far apart the confidences are. The
    // return leaves later results unread, so best_confidence covers only those up to this one.
    if (first_match != nullptr) {
      chosen.reason = "its sound matches both " + quoted_name(sounds[first_match->sound]) + " (" +
                      confidence_text(first_match->outcome->confidence) + ") and " +
                      quoted_name(sounds[result.sound]) + " (" +
                      confidence_text(result.outcome->confidence) + ")";
      return chosen;
    }
    first_match = &result;
  }
  if (first_match != nullptr) {
    const OffsetMatch& offset = *first_match->outcome->match;
    // If the camera's sound lies at 12.5 s and starts 0.5 s into its file, the picture starts at
    // 12.0 s, which is frame 300 at 25 frames a second.
    const double picture_seconds = offset.seconds - camera_start_seconds;
    const std::optional<std::int64_t> frames = seconds_to_frames(picture_seconds, rate);
    if (!frames) {
      chosen.reason = "the picture rate cannot count frames";
      return chosen;
    }
    chosen.match = SoundMatch{first_match->sound, offset, picture_seconds, *frames};
    return chosen;
  }
  // A miss that was correlated explains more than a decode failure, so its reason comes first. The
  // next branch is reached only when no candidate was decoded, and it reports the first one's
  // failure.
  if (best_miss != nullptr) {
    chosen.reason = best_miss->outcome->reason;
  } else if (!results.empty()) {
    chosen.reason = results.front().decode_failure;
  } else {
    chosen.reason = "no sound file to compare with";
  }
  return chosen;
}

SoundMatchOutcome match_by_sound(const std::filesystem::path& picture,
                                 const std::vector<std::filesystem::path>& sounds, PictureRate rate,
                                 const OffsetSettings& settings) {
  audio::DecodeOutcome camera = audio::decode_mono({picture, audio::working_rate, {}});
  if (!camera.audio) {
    return {std::nullopt, 0.0, std::move(camera.reason)};
  }
  std::vector<std::size_t> every(sounds.size());
  for (std::size_t i = 0; i < every.size(); ++i) {
    every[i] = i;
  }
  return choose_sound(place_candidates(*camera.audio, sounds, every, settings), sounds, rate,
                      camera.audio->start_seconds);
}

}  // namespace pairloom::soundsync
