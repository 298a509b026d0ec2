/*
 * Matches a picture clip in two stages: the fingerprint table shortlists sound files by votes,
 * then the shortlisted files are decoded again and correlated for the decision. A file's position
 * in paths_ is its number in the table, the shortlist and sounds_ alike.
 */
#include "engine/soundsync/sound_index.h"

#include "engine/audio/audio_decoding.h"
#include "engine/soundsync/fingerprint.h"

namespace pairloom::soundsync {

SoundIndex SoundIndex::build(std::vector<std::filesystem::path> sounds) {
  SoundIndex built;
  built.paths_ = std::move(sounds);
  built.sounds_.reserve(built.paths_.size());
  for (std::size_t i = 0; i < built.paths_.size(); ++i) {
    audio::DecodeOutcome decoded = audio::decode_mono({built.paths_[i], audio::working_rate, {}});
    IndexedSound sound{built.paths_[i], 0.0, std::nullopt};
    if (decoded.audio) {
      sound.seconds = decoded.audio->seconds();
      built.index_.add(i, fingerprint(*decoded.audio));
    } else {
      sound.failure = std::move(decoded.reason);
    }
    // A file that failed to decode is pushed too, which keeps sounds_ in step with paths_.
    built.sounds_.push_back(std::move(sound));
  }
  built.index_.finish();
  return built;
}

SoundMatchOutcome SoundIndex::match(const std::filesystem::path& picture, PictureRate rate,
                                    const OffsetSettings& settings,
                                    const CandidateSettings& candidates) const {
  audio::DecodeOutcome camera = audio::decode_mono({picture, audio::working_rate, {}});
  if (!camera.audio) {
    return {std::nullopt, 0.0, std::move(camera.reason)};
  }
  std::vector<std::size_t> which;
  for (const IndexCandidate& candidate :
       index_.candidates(fingerprint(*camera.audio), candidates)) {
    which.push_back(candidate.sound);
  }
  if (which.empty()) {
    return {std::nullopt, 0.0, "no sound file shares its sound"};
  }
  // The full path list goes along with the shortlist because the candidate numbers are positions
  // in it.
  return choose_sound(place_candidates(*camera.audio, paths_, which, settings), paths_, rate,
                      camera.audio->start_seconds);
}

}  // namespace pairloom::soundsync
