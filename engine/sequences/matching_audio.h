#pragma once
// Matching: for a clipitem of a camera track, the bin sound clip that holds
// the sound of its camera file, recorded in the sequence's audio record of
// that file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/bins/audio_matching.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/sequence_record.h"
#include "engine/document/document.h"
#include "engine/sequences/sequence_lookups.h"

namespace pairloom::sequences {

// What matching reads besides the clipitem.
struct MatchingInput {
  catalogue::SequenceRecord& sequence;
  // The sequence's audio records by camera file.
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
  unrecorded,         // found, but the camera file has no audio record
};

struct ClipitemMatch {
  MatchKind kind = MatchKind::not_found;
  // The report line: for the found list (previously_synced, synced) or the
  // not-found list (not_found, several, multiple_monos); empty for unrecorded.
  std::string line;
  // The converted sound start of a timecode match.
  std::optional<std::int64_t> adjusted_audio_frame;
};

// Matches one clipitem. On a match the audio record of its camera file gets
// the sound clip's `replacement_` values and links, and for a timecode match
// the sound's start, length and sync offset in the camera file's frames.
[[nodiscard]] ClipitemMatch find_matching_audio(const document::Node& clipitem,
                                                MatchingInput& input);

// The audio record takes the sound clip as its replacement: file, clip id,
// name, number of tracks, the mono files it stands for, and its links as
// `linky_dinky` elements holding their `linkclipref` only.
void take_replacement(catalogue::SequenceAudioRecord& record, const catalogue::ClipRecord& sound);

}  // namespace pairloom::sequences
