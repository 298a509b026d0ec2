#pragma once
// The check of one merged clip: its synced sound at the picture's timecode,
// its marks and spans, its id, its links and its files. Internal to this layer.

#include "engine/document/document.h"
#include "engine/proof/proof_context.h"

namespace pairloom::proof {

// Adds a finding for everything of `clip` that does not hold.
void check_merged_clip(const ProofContext& context, const document::Node& clip);

}  // namespace pairloom::proof
