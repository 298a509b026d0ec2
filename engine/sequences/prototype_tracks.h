#pragma once
// Prototype tracks: each distinct camera track copy becomes the model of the
// new sound tracks. Every clipitem is rewritten to play its own sound clip at
// its own place in the sequence, with its sync offset and links to the
// clipitems the new tracks will hold; where the sound covers less than the
// camera sound the clipitem alone is cut to the sound. Clipitems without
// sound are emptied so that the new tracks leave them out, and a transition
// stays only where every clipitem it touches is there and uncut at that edge.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/operation_host.h"
#include "engine/catalogue/id_index.h"
#include "engine/catalogue/sequence_record.h"
#include "engine/document/document.h"
#include "engine/sequences/clipitem_sound.h"
#include "engine/sequences/sequence_lookups.h"

namespace pairloom::sequences {

struct PrototypeInput {
  catalogue::SequenceRecord& sequence;
  std::size_t sequence_index = 0;
  // The sequence's audio records by camera file (the camera's rate and
  // subframe offset).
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
  // For each transition kept on the prototype, in track order: the fewest
  // sound channels among the clipitems it touches. On a new track of a higher
  // channel one of them is missing and the transition goes.
  std::vector<std::int64_t> transition_channels;
};

// Rewrites `track` (a detached copy of one camera audio track) into a prototype.
// `sounds` holds each clipitem's own match, by its position among the track's
// `clipitem` elements (document order); a clipitem without one is emptied. A
// clipitem written as a reference is replaced by a copy of the clipitem it
// stands for, which is then rewritten. No new clipitem gets an in or out below
// 0, a start after its end, or a place outside its camera clipitem's.
[[nodiscard]] PrototypeResult create_prototype_audio_tracks(
    const document::Node& track, const std::vector<std::optional<ClipitemSound>>& sounds,
    PrototypeInput& input, OperationHost& host);

// The identifier of the clipitem at `position` of a prototype: the sound
// clip's id, the sequence's index and the position, joined.
[[nodiscard]] std::string prototype_clipitem_id(const std::string& replacement_clip_id,
                                                std::size_t sequence_index, std::size_t position);

// Removes from `track` the `transitionitem` children for which `drop` gives
// true (called with each one's index among them, in track order). The
// clipitem before a removed transition that ends in it (`end` -1) then ends at
// the transition's end; the clipitem after it that starts in it (`start` -1)
// starts at the transition's start. One walk over the track's children.
void drop_transitions(const document::Node& track, const std::function<bool(std::size_t)>& drop);

}  // namespace pairloom::sequences
