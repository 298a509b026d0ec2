#pragma once
// The check of one synced sequence: every clipitem on its new audio tracks
// plays its sound at the timecode of the camera clipitem it replaces, with
// real in and out points inside the sequence, links within the sequence and
// described files. Internal to this layer.

#include <cstddef>

#include "engine/document/document.h"
#include "engine/proof/proof_context.h"

namespace pairloom::proof {

// Adds a finding for every clipitem of the first `new_tracks` audio tracks of
// `sequence` that does not hold. The camera clipitems are those on the
// sequence's disabled audio tracks after them.
void check_synced_sequence(const ProofContext& context, const document::Node& sequence,
                           std::size_t new_tracks);

// True when `clipitem`'s file is described as picture (it has `media/video`).
[[nodiscard]] bool plays_picture_file(const ProofContext& context, const document::Node& clipitem);

}  // namespace pairloom::proof
