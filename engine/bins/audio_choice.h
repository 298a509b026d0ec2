#pragma once
// Choosing one sound record among a picture clip's candidates, and the report
// lines of a failed choice. Pure functions of the records; the engine's
// choose_audio applies the decision (and merges mono recordings when told to).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/timecode_field.h"

namespace pairloom::bins {

enum class AudioDecisionKind {
  none,            // no candidate
  only_candidate,  // exactly one candidate
  same_name,       // exactly one candidate has the picture's name as a file name
  one_take,        // the candidates are mono recordings of one take: merge them
  bin_affinity,    // one candidate shares the most bins with the picture
  ambiguous,       // two or more candidates share the most bins
};

struct AudioDecision {
  AudioDecisionKind kind = AudioDecisionKind::none;
  // The chosen candidate, as an index into the candidate list (kinds
  // only_candidate, same_name and bin_affinity).
  std::size_t candidate = 0;
  // The report line (kinds none and ambiguous).
  std::string line;
};

// Decides among `candidates` (in candidate order) for `picture`:
//  - none without candidates, only_candidate with one;
//  - with more: the bin affinity set is the candidates sharing the most
//    distinct `enclosing_bins` identifiers with the picture (all of them when
//    none shares any), in candidate order; then, in this order of precedence,
//    exactly one candidate whose name as a file name (file_name_stem) equals
//    the picture's wins; then `one_take` (the caller's multiple-mono check gave
//    the number of candidates) asks for the merge; then a bin affinity set of
//    one wins; otherwise ambiguous, with the line of ambiguous_audio_line for
//    the set's members.
// `sound_frame` is the chosen sound frame field, read for the overlap count.
// A caller that only asks what would be chosen (a probe of other offsets)
// leaves the report line out: for a picture with many candidates it costs
// more than the decision.
enum class DecisionLine { written, left_out };
[[nodiscard]] AudioDecision decide_audio(
    const catalogue::ClipRecord& picture,
    const std::vector<const catalogue::ClipRecord*>& candidates, bool one_take,
    catalogue::TimecodeField sound_frame, DecisionLine line = DecisionLine::written);

// The number of distinct bin identifiers that occur in both records'
// `enclosing_bins`.
[[nodiscard]] std::size_t bins_in_common(const catalogue::ClipRecord& picture,
                                         const catalogue::ClipRecord& sound);

// "Could not find audio for \"NAME\" in bin \"BIN\"" (BIN empty when the
// picture clip's bin has no name).
[[nodiscard]] std::string no_audio_line(const catalogue::ClipRecord& picture);

// "Found N audio clips for \"NAME\" in bin \"BIN\" (unable to choose between
// NAMES; K of these clips have overlapping timecode)": NAMES are the members'
// names in byte order joined with " and "; K counts the distinct names of
// members that overlap a neighbour when the members are ordered by their stored
// start frame under `sound_frame` (a member starting no later than the previous
// member's start plus its duration overlaps it). Sorts are stable, so equal
// names and equal starts keep candidate order.
[[nodiscard]] std::string ambiguous_audio_line(
    const catalogue::ClipRecord& picture, const std::vector<const catalogue::ClipRecord*>& members,
    catalogue::TimecodeField sound_frame);

}  // namespace pairloom::bins
