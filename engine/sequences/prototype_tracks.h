#pragma once
// Prototype tracks: each distinct camera track copy becomes the model of the
// new sound tracks. Every clipitem is rewritten to play the sound clip that
// matching recorded for its camera file, at the same place in the sequence,
// with the sync offset and links to the clipitems the new tracks will hold;
// clipitems without sound are emptied so that the new tracks leave them out.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/operation_host.h"
#include "engine/catalogue/id_index.h"
#include "engine/catalogue/sequence_record.h"
#include "engine/document/document.h"
#include "engine/sequences/sequence_lookups.h"

namespace pairloom::sequences {

struct PrototypeInput {
  catalogue::SequenceRecord& sequence;
  std::size_t sequence_index = 0;
  // The sequence's audio records by camera file.
  const FirstPositions& audio_records;
  // Resolves clipitems written only as a reference.
  catalogue::ClipitemIndex& clipitems;
  // Counts the clipitems of the sequence for the progress text.
  std::int64_t& clip_counter;
  // The number of new tracks per camera track, raised here to the largest
  // number of tracks of a sound clip met.
  std::int64_t& multi_track_audio_tracks;
};

struct PrototypeResult {
  // "begins later" and "is shorter" lines, in the order they were made (the
  // last clipitem of the track first).
  std::vector<std::string> problem_lines;
};

// Rewrites `track` (a copy of one camera audio track) into a prototype,
// clipitems from the last to the first. A clipitem written as a reference is
// replaced by a copy of the clipitem it stands for, which is then rewritten.
[[nodiscard]] PrototypeResult create_prototype_audio_tracks(document::Document& track,
                                                            PrototypeInput& input,
                                                            OperationHost& host);

// The identifier of the clipitem at `position` of a prototype: the sound
// clip's id, the sequence's index and the position, joined.
[[nodiscard]] std::string prototype_clipitem_id(const std::string& replacement_clip_id,
                                                std::size_t sequence_index, std::size_t position);

}  // namespace pairloom::sequences
