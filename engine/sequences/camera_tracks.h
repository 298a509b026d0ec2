#pragma once
// Camera track preparation: the sequence is renamed, loses its clip links and
// master clip references, and has its camera audio tracks disabled; one
// detached copy of each distinct camera audio track is kept for the phases
// that build the new tracks.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/catalogue/sequence_record.h"
#include "engine/document/document.h"

namespace pairloom::sequences {

// How many of a sequence's first audio tracks carry camera audio: the
// requested number, at least 1 and at most the tracks there are (0 when there
// are none).
[[nodiscard]] std::int64_t usable_camera_tracks(std::int64_t requested, std::size_t tracks);

// Drops the copies without clipitems, then those that repeat their
// neighbour: walking from the last entry down to the second, an entry is
// dropped when its clipitems and those of the entry before it (the nearest
// higher-numbered camera track with clipitems) at one of the positions 0 to 4
// refer to the same file (the `id` of the first `file` inside each;
// clipitems without one refer to none). The first entry with clipitems always
// stays; no entry is left when no track has clipitems. Returns the number of
// clipitems of the entries kept after the first, for the progress count. The
// copies dropped are freed: no handle may point into them.
[[nodiscard]] std::int64_t drop_repeated_camera_tracks(std::vector<document::Node>& tracks);

struct CameraTrackPreparation {
  std::int64_t camera_tracks = 0;         // the camera tracks used, after clamping
  std::size_t copies_before = 0;          // copies taken, before de-duplication
  std::int64_t clipitems_to_work_on = 0;  // clipitems on the distinct copies
  // One detached copy of each distinct camera audio track, in the sequence's
  // document, the highest-numbered track first.
  std::vector<document::Node> unique_tracks;
};

// Prepares the record's sequence element for syncing, in its own document:
// its name gets " Synced"; the clip links (is_clip_link) of its video and
// audio clipitems and every `masterclipid` go; of the first
// `camera_audio_tracks` audio tracks (see usable_camera_tracks), from the last
// to the first, a copy is taken and then the track's own `enabled` becomes
// "FALSE" (a track without one stays as it is). Nothing is prepared for a
// record without an element.
[[nodiscard]] CameraTrackPreparation prepare_camera_audio_tracks(catalogue::SequenceRecord& record,
                                                                 std::int64_t camera_audio_tracks);

// The `track` children of the sequence's own audio section
// (sequence/media/audio), in document order.
[[nodiscard]] std::vector<document::Node> audio_tracks_of(const document::Node& sequence);

// The sequence's own audio section, or none.
[[nodiscard]] std::optional<document::Node> audio_section_of(const document::Node& sequence);

}  // namespace pairloom::sequences
