#pragma once
// Sync by sound in the bin sync run: for each picture clip, the sound clips
// worth correlating with its camera's sound, and the match among them.
//
// The candidates, in turn until one matches: where the picture has the chosen
// timecode, the sound clips within `timecode_window_seconds` around it (the
// timecode may be off, but rarely by more); then the sound clips of its bin or
// day (those sharing the most enclosing bins with it); when those are more
// than `direct_candidates`, the fingerprint index of every sound file of the
// run, built once on first use, picks the few to correlate. Correlation
// decides the offset and the confidence.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/bins/sound_match.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"
#include "engine/catalogue/offset_rules.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/media/media_location.h"

namespace pairloom::soundbins {

// How far around a picture's own timecode its sound is looked for first.
inline constexpr double timecode_window_seconds = 300.0;
// Up to this many candidates are correlated one by one; more go through the
// fingerprint index.
inline constexpr std::size_t direct_candidates = 6;

struct SoundMatcherSettings {
  // The run's media files (the records name theirs by id); they must outlive
  // the matcher.
  const std::vector<catalogue::FileRecord>* files = nullptr;
  catalogue::TimecodeChoice timecodes;
  std::int64_t offset_adjustment = 0;
  // Offsets by camera and day, over offset_adjustment: the window around a
  // picture's own timecode is slipped by its picture's offset.
  std::optional<catalogue::PictureOffsets> offsets;
  std::vector<media::MediaRoot> media_roots;
  double threshold = 0.5;
};

// True when this build decodes and correlates sound (FFmpeg and FFTW).
[[nodiscard]] bool sound_sync_available();

// The matcher the bin sync run calls for each picture clip it syncs by sound.
// Without sync by sound built in, every clip gets the reason saying so.
[[nodiscard]] bins::SoundMatcher make_sound_matcher(SoundMatcherSettings settings);

}  // namespace pairloom::soundbins
