#pragma once
// New tracks: a copy of each prototype enters the sequence once per sound
// channel, before the sequence's own audio tracks. Track n keeps the
// clipitems whose sound has a channel n, numbered for that channel, and the
// transitions whose clipitems are all there; the first track describes each
// sound file in full. A track left without clipitems is not added.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/operation_host.h"
#include "engine/catalogue/file_record.h"
#include "engine/catalogue/id_index.h"
#include "engine/document/document.h"
#include "engine/sequences/clipitem_sound.h"
#include "engine/sequences/sequence_lookups.h"

namespace pairloom::sequences {

struct NewTracksInput {
  std::size_t sequence_index = 0;
  // The audio section of the sequence, which receives the tracks.
  document::Node audio_section;
  const std::vector<catalogue::FileRecord>& files;
  const catalogue::FileIndex& file_index;
  // Tracks per prototype: one per sound channel.
  std::int64_t multi_track_audio_tracks = 0;
  // Counts the new tracks of the sequence for the progress text.
  std::int64_t& track_counter;
};

struct NewTracksResult {
  std::int64_t tracks_added = 0;
  std::int64_t clipitems_placed = 0;  // clipitems kept on the new tracks
};

// One prototype with what the phases before left beside it.
struct PrototypeTrack {
  // The prototype's `track` element (detached).
  const document::Node& prototype;
  // Each clipitem's own sound, by its position among the prototype's
  // clipitems (those without one were emptied).
  const std::vector<std::optional<ClipitemSound>>& sounds;
  // The fewest sound channels among the clipitems each kept transition
  // touches, in track order.
  const std::vector<std::int64_t>& transition_channels;
};

// Inserts the copies of the prototype for channels M down to 1 (M =
// multi_track_audio_tracks), each in front of the tracks inserted before it:
// after the audio section's own `out` element, or, when it has none, before
// its first `track` (at its end when it has no track either). A transition
// whose clipitems do not all have channel n leaves track n, its neighbours
// taking their real start and end. The prototype is not changed.
[[nodiscard]] NewTracksResult add_new_audio_tracks(const PrototypeTrack& track,
                                                   NewTracksInput& input, OperationHost& host);

}  // namespace pairloom::sequences
