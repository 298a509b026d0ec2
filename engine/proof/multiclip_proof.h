#pragma once
// The check of one multiclip: each angle's media delay against its picture
// and the multiclip's sound, the reset timing, the ids, links and files.
// Internal to this layer.

#include "engine/document/document.h"
#include "engine/proof/proof_context.h"

namespace pairloom::proof {

// Adds a finding for everything of the multiclip clip `clip` that does not
// hold.
void check_multiclip(const ProofContext& context, const document::Node& clip);

}  // namespace pairloom::proof
