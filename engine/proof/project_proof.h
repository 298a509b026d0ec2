#pragma once
// The check of a written project: every merged clip's and every new sequence
// clipitem's sound at its picture's timecode (within half a picture frame,
// after the offset), every multiclip angle's media delay agreeing with its
// picture and the multiclip's sound, marks and spans that hold together, ids
// that name one clip, links that stay inside their clip or sequence, and
// files described in full. It walks the finished tree; findings come back as
// values.

#include <cstddef>
#include <vector>

#include "engine/document/document.h"
#include "engine/proof/finding.h"
#include "engine/proof/project_index.h"
#include "engine/proof/proof_settings.h"

namespace pairloom::proof {

// A sequence whose first `new_tracks` audio tracks carry synced sound.
struct SyncedSequence {
  document::Node sequence;
  std::size_t new_tracks = 0;
};

// What to check: elements of one document.
struct ProofTargets {
  std::vector<document::Node> merged_clips;
  std::vector<document::Node> multiclips;
  std::vector<SyncedSequence> sequences;
};

// Every merged clip, multiclip and synced sequence of a project written
// earlier, recognised by their shape: a merged clip is a clip (outside
// multiclip angles) holding a picture clipitem and a sound clipitem with a
// `syncoffset` that plays another file; a multiclip is a clip whose picture
// clipitem holds a `multiclip`; a synced sequence has a disabled audio track,
// and its new tracks are its leading audio tracks whose every clipitem has a
// `syncoffset` and plays a file that is not picture.
[[nodiscard]] ProofTargets find_proof_targets(const document::Document& project);

// The multiclips a bin sync run added: those in the last "Multiclips" bin of
// the root element.
[[nodiscard]] std::vector<document::Node> multiclips_of_last_bin(const document::Document& project);

// Checks the targets of `project` under `settings`; empty when all holds.
// With the `input` the run started from, a file that neither describes is the
// input's gap and no finding.
[[nodiscard]] Findings check_project(const document::Document& project, const ProofTargets& targets,
                                     const ProofSettings& settings,
                                     const document::Document* input = nullptr);
// The same for a project made by editing its input in place, with the files
// that input described before the run.
[[nodiscard]] Findings check_project(const document::Document& project, const ProofTargets& targets,
                                     const ProofSettings& settings, const DescribedFiles& input);

}  // namespace pairloom::proof
