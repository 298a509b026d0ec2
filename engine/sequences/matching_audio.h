#pragma once
// Matching: for a clipitem of a camera track, the bin sound clip that holds
// the sound of its stretch of its camera file. Each clipitem keeps its own
// match.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/bins/audio_matching.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/sequence_record.h"
#include "engine/document/document.h"
#include "engine/sequences/clipitem_sound.h"
#include "engine/sequences/sequence_lookups.h"

namespace pairloom::sequences {

// What matching reads besides the clipitem.
struct MatchingInput {
  catalogue::SequenceRecord& sequence;
  // The sequence's audio records by camera file: a clipitem whose camera file
  // has none cannot be rewritten.
  const FirstPositions& audio_records;
  const std::vector<catalogue::ClipRecord>& pictures;
  // The bin sound clips with the timecode choice and the offset.
  bins::SoundSearch& sounds;
  SequenceLookups& lookups;
};

enum class MatchKind {
  previously_synced,  // the clipitem already plays a bin sound clip
  synced,             // one sound clip found by timecode
  not_found,          // no sound clip, or the clipitem cannot be read
  several,            // more than one sound clip, no way to choose
  multiple_monos,     // more than one, the mono files of one take
};

struct ClipitemMatch {
  MatchKind kind = MatchKind::not_found;
  // The report line: for the found list (previously_synced, synced) or the
  // not-found list (not_found, several, multiple_monos).
  std::string line;
  // The converted sound start of a timecode match.
  std::optional<std::int64_t> adjusted_audio_frame;
  // The clipitem's own sound (previously_synced, synced).
  std::optional<ClipitemSound> sound;
  // The sound clips left to choose between (several, multiple_monos), as
  // positions among the bin sound clips.
  std::vector<std::size_t> candidates = {};
};

// Matches one clipitem by its own camera file, in and out points. A clipitem
// that already plays a bin sound clip keeps it at offset 0. A timecode match
// gives the sound's start against the camera file and its length, both in
// the camera file's frames: offset = converted(sound start + offset
// adjustment) - camera file start, the offset adjustment counted in sound
// frames. A match whose sound covers no frame of the clipitem, or whose camera
// file has no audio record in the sequence, is not found.
[[nodiscard]] ClipitemMatch find_matching_audio(const document::Node& clipitem,
                                                MatchingInput& input);

}  // namespace pairloom::sequences
