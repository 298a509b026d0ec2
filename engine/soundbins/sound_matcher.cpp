/*
 * Finds the sound clip that matches a picture clip by comparing the sounds themselves. A call goes
 * to Matcher::match, which refreshes the lookup of sound records, decodes the camera's sound,
 * gathers candidates by timecode window, by bin or by fingerprint, and hands them to correlate for
 * the decision. Candidates travel as positions in the caller's sound list, so they hold only for
 * the list the lookup was last set out from. The lookup and the indexes are kept between calls.
 * Without TANDREL_SOUND_SYNC a stub answers each clip with a reason.
 */
#include "engine/soundbins/sound_matcher.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#ifdef TANDREL_SOUND_SYNC
#include "engine/audio/audio_decoding.h"
#include "engine/bins/audio_matching.h"
#include "engine/soundbins/media_of_clip.h"
#include "engine/soundsync/fingerprint.h"
#include "engine/soundsync/sound_index.h"
#include "engine/soundsync/sound_matching.h"
#include "engine/trace/trace.h"
#endif

namespace pairloom::soundbins {

#ifdef TANDREL_SOUND_SYNC

namespace {

using catalogue::ClipRecord;

// The sound records as the matcher finds them: by their media path, and by
// the bins that hold them (a record under each of its enclosing bins). Set
// out again whenever the run's records change (a merge of mono recordings).
struct SoundLookup {
  const void* data = nullptr;
  std::size_t size = 0;
  std::vector<std::optional<std::string>> paths;
  std::unordered_map<std::string, std::size_t> by_path;
  std::unordered_map<std::string, std::vector<std::size_t>> by_bin;
};

class Matcher {
 public:
  explicit Matcher(SoundMatcherSettings settings)
      : settings_(std::move(settings)), media_(*settings_.files, settings_.media_roots) {
    // The threshold is read from settings_ because the parameter has been moved from. settings_
    // must stay declared before media_, which is built from it.
    offset_settings_.threshold = settings_.threshold;
  }

  bins::SoundMatchResult match(const ClipRecord& picture, std::vector<ClipRecord>& sounds);

 private:
  struct Attempt {
    bins::SoundMatchResult result;
    bool tried = false;
  };

  void follow(const std::vector<ClipRecord>& sounds);
  std::vector<std::size_t> window_candidates(const ClipRecord& picture,
                                             std::vector<ClipRecord>& sounds);
  std::vector<std::size_t> bin_candidates(const ClipRecord& picture) const;
  std::vector<std::size_t> index_candidates(const audio::MonoAudio& camera);
  bins::SoundMatchResult correlate(const audio::MonoAudio& camera,
                                   const std::vector<std::size_t>& which,
                                   soundsync::PictureRate rate) const;

  SoundMatcherSettings settings_;
  MediaFiles media_;
  soundsync::OffsetSettings offset_settings_;
  SoundLookup lookup_;
  // The sound index of each offset the pictures slip their sound by.
  std::map<std::int64_t, std::optional<bins::AudioStartIndex>> start_indexes_;
  // Empty until index_candidates first runs; a sound number it returns is a position in
  // index_paths_.
  std::optional<soundsync::SoundIndex> index_;
  std::vector<std::string> index_paths_;
};

void Matcher::follow(const std::vector<ClipRecord>& sounds) {
  // Called for each picture, so an unchanged list costs two comparisons and no new search for
  // media paths.
  if (lookup_.data == sounds.data() && lookup_.size == sounds.size()) {
    return;
  }
  lookup_ = SoundLookup{sounds.data(), sounds.size(), {}, {}, {}};
  lookup_.paths.reserve(sounds.size());
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    const media::MediaLocation location = media_.locate(sounds[i]);
    lookup_.paths.push_back(location.path);
    if (location.path) {
      // Where several records share a media file, the first stands for it.
      lookup_.by_path.try_emplace(*location.path, i);
    }
    for (const std::string& bin : sounds[i].enclosing_bins) {
      lookup_.by_bin[bin].push_back(i);
    }
  }
}

std::vector<std::size_t> Matcher::window_candidates(const ClipRecord& picture,
                                                    std::vector<ClipRecord>& sounds) {
  const catalogue::TimecodeChoice& choice = settings_.timecodes;
  if (!choice.picture || !choice.sound) {
    return {};
  }
  std::optional<bins::PictureSpan> span =
      bins::picture_span(picture, *choice.picture, *choice.picture);
  if (!span) {
    return {};
  }
  // Widened at both ends: at timebase 25 the margin is 300 * 25 = 7500 frames, so a picture at
  // frame 90000 lasting 250 is searched as 82500 lasting 15250.
  const auto margin = static_cast<std::int64_t>(timecode_window_seconds) * span->timebase;
  span->frame -= margin;
  span->duration += 2 * margin;
  const std::int64_t offset =
      settings_.offsets ? settings_.offsets->of(picture) : settings_.offset_adjustment;
  // The index slot is chosen by offset, so pictures with different offsets do not share one; an
  // offset not met before starts with an empty slot.
  bins::SoundSearch search{sounds, *settings_.files, start_indexes_[offset], choice, offset};
  return bins::find_audio_candidates(search, *span);
}

// The sound records of the innermost bin around the picture that holds any:
// its own bin's, else its day's.
std::vector<std::size_t> Matcher::bin_candidates(const ClipRecord& picture) const {
  for (const std::string& bin : picture.enclosing_bins) {
    const auto found = lookup_.by_bin.find(bin);
    if (found != lookup_.by_bin.end() && !found->second.empty()) {
      return found->second;
    }
  }
  // No enclosing bin holds sound, so every record in the lookup is a candidate.
  std::vector<std::size_t> every(lookup_.size);
  for (std::size_t i = 0; i < every.size(); ++i) {
    every[i] = i;
  }
  return every;
}

std::vector<std::size_t> Matcher::index_candidates(const audio::MonoAudio& camera) {
  if (!index_) {
    std::vector<std::filesystem::path> paths;
    for (const auto& [path, position] : lookup_.by_path) {
      index_paths_.push_back(path);
    }
    // The map has no fixed order; sorting gives the same files the same numbers on each run. paths
    // must keep this order too, as a candidate is known only by its position.
    std::sort(index_paths_.begin(), index_paths_.end());
    paths.assign(index_paths_.begin(), index_paths_.end());
    trace::line("sync by sound: indexing " + std::to_string(paths.size()) + " sound files");
    index_ = soundsync::SoundIndex::build(std::move(paths));
  }
  std::vector<std::size_t> which;
  for (const soundsync::IndexCandidate& candidate :
       index_->fingerprints().candidates(soundsync::fingerprint(camera), {})) {
    // Goes back through the path because the records may have been set out anew since the index
    // was built; a path they no longer hold is dropped.
    const auto found = lookup_.by_path.find(index_paths_[candidate.sound]);
    if (found != lookup_.by_path.end()) {
      which.push_back(found->second);
    }
  }
  return which;
}

bins::SoundMatchResult Matcher::correlate(const audio::MonoAudio& camera,
                                          const std::vector<std::size_t>& which,
                                          soundsync::PictureRate rate) const {
  bins::SoundMatchResult result;
  result.candidates = which;
  std::vector<std::filesystem::path> paths;
  std::vector<std::size_t> records;
  std::string unlocated;
  // paths and records grow together, so a position among the located files leads back to its
  // record.
  for (const std::size_t position : which) {
    if (position < lookup_.paths.size() && lookup_.paths[position]) {
      paths.emplace_back(*lookup_.paths[position]);
      records.push_back(position);
    } else if (unlocated.empty()) {
      unlocated = "the media of a candidate sound clip cannot be located";
    }
  }
  if (paths.empty()) {
    result.reason = unlocated.empty() ? "no sound clips to compare it with" : unlocated;
    return result;
  }
  std::vector<std::size_t> every(paths.size());
  for (std::size_t i = 0; i < every.size(); ++i) {
    every[i] = i;
  }
  const soundsync::SoundMatchOutcome outcome =
      soundsync::choose_sound(soundsync::place_candidates(camera, paths, every, offset_settings_),
                              paths, rate, camera.start_seconds);
  result.confidence = outcome.match ? outcome.match->offset.confidence : outcome.best_confidence;
  if (!outcome.match) {
    result.reason = outcome.reason;
    // A confidence of zero or less is reported as none, which match then ranks as -1.
    if (outcome.best_confidence <= 0.0) {
      result.confidence.reset();
    }
    return result;
  }
  result.sound = records[outcome.match->sound];
  // The sign turns over: a match of 12 frames gives a syncoffset of -12.
  result.syncoffset = -outcome.match->frames;
  return result;
}

// Runs up to two rounds of correlation against a camera sound decoded once: first the timecode
// window, then the bin's sounds or the few the index picks. The first match ends the search. A
// clip whose media, rate or sound cannot be read is answered with the reason before any candidate
// is gathered.
bins::SoundMatchResult Matcher::match(const ClipRecord& picture, std::vector<ClipRecord>& sounds) {
  follow(sounds);
  bins::SoundMatchResult none;
  const media::MediaLocation camera_path = media_.locate(picture);
  if (!camera_path.path) {
    none.reason = "its media cannot be located: " + camera_path.refusal.value_or("");
    return none;
  }
  const std::optional<MediaFiles::Rate> rate = media_.picture_rate(picture);
  if (!rate) {
    none.reason = "its picture rate is unknown";
    return none;
  }
  audio::DecodeOutcome camera = audio::decode_mono({*camera_path.path, audio::working_rate, {}});
  if (!camera.audio) {
    none.reason = camera.reason;
    return none;
  }
  const soundsync::PictureRate picture_rate{rate->timebase, rate->ntsc};

  // The best failure so far explains the clip when nothing matches.
  std::optional<bins::SoundMatchResult> best;
  // A result without confidence counts as -1, and a tie leaves the earlier one in place.
  const auto keep = [&best](bins::SoundMatchResult result) {
    if (!best || result.confidence.value_or(-1.0) > best->confidence.value_or(-1.0)) {
      best = std::move(result);
    }
  };
  const std::vector<std::size_t> near = window_candidates(picture, sounds);
  // A window with more than direct_candidates sounds is passed over, not cut short.
  if (!near.empty() && near.size() <= direct_candidates) {
    bins::SoundMatchResult result = correlate(*camera.audio, near, picture_rate);
    if (result.sound) {
      return result;
    }
    keep(std::move(result));
  }
  std::vector<std::size_t> pool = bin_candidates(picture);
  // Six sounds are correlated as they are; seven go to the index, which looks over all the files
  // it was built from and not just this bin.
  if (pool.size() > direct_candidates) {
    pool = index_candidates(*camera.audio);
    if (pool.empty()) {
      bins::SoundMatchResult result;
      result.reason = "no sound file shares its sound";
      keep(std::move(result));
      return std::move(*best);
    }
  }
  bins::SoundMatchResult result = correlate(*camera.audio, pool, picture_rate);
  if (result.sound) {
    return result;
  }
  keep(std::move(result));
  return std::move(*best);
}

}  // namespace

bool sound_sync_available() {
  return true;
}

bins::SoundMatcher make_sound_matcher(SoundMatcherSettings settings) {
  // Shared ownership lets the callable be copied while its copies use one matcher, with one lookup
  // and one fingerprint index.
  auto matcher = std::make_shared<Matcher>(std::move(settings));
  return
      [matcher](const catalogue::ClipRecord& picture, std::vector<catalogue::ClipRecord>& sounds) {
        return matcher->match(picture, sounds);
      };
}

#else

bool sound_sync_available() {
  return false;
}

bins::SoundMatcher make_sound_matcher(SoundMatcherSettings) {
  return [](const catalogue::ClipRecord&, std::vector<catalogue::ClipRecord>&) {
    bins::SoundMatchResult none;
    none.reason = "this build of tandrel cannot sync by sound (built without FFmpeg and FFTW)";
    return none;
  };
}

#endif

}  // namespace pairloom::soundbins
