#pragma once
// Matching sound to a picture clip: the candidate search through the sound
// index and the choice among the candidates, which may merge mono recordings
// of one take into one polyphonic record.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/bins/audio_start_index.h"
#include "engine/bins/match_outcome.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"
#include "engine/catalogue/timecode_field.h"

namespace pairloom::bins {

// The sound catalogue as matching searches it. `index` is built on first use
// and rebuilt when the placement or the catalogue's size changed; merging
// monos keeps it in step. Whoever refills `sounds` otherwise resets it.
struct SoundSearch {
  std::vector<catalogue::ClipRecord>& sounds;
  const std::vector<catalogue::FileRecord>& files;
  std::optional<AudioStartIndex>& index;
  catalogue::TimecodeChoice choice;
  std::int64_t offset_adjustment = 0;
};

// The sound records whose span overlaps the picture clip's under the chosen
// timecodes, as positions in `sounds`: first the clips running when the
// picture starts, then those starting while it runs, each in catalogue order
// and once. Empty before the timecode choice, or when the picture lacks the
// chosen timecode.
[[nodiscard]] std::vector<std::size_t> find_audio_candidates(SoundSearch& search,
                                                             const catalogue::ClipRecord& picture);
// The same for any picture span, e.g. a camera file's.
[[nodiscard]] std::vector<std::size_t> find_audio_candidates(SoundSearch& search,
                                                             const PictureSpan& picture);

// Settles on one of the candidates (positions in `sounds`) or says why not.
// When the candidates are mono recordings of one take it merges them with
// merge_mono_takes and chooses the merged record, so the positions given may
// be stale afterwards. Positions out of range are ignored.
[[nodiscard]] MatchOutcome choose_audio(SoundSearch& search, const catalogue::ClipRecord& picture,
                                        const std::vector<std::size_t>& candidates);

// Merges the records at `records` (positions in `sounds`) into one polyphonic
// record at the end of `sounds` (multiclips::multiple_monos_to_polyphonic) and
// keeps the index in step; its position, or none for an empty list.
std::optional<std::size_t> merge_mono_takes(SoundSearch& search,
                                            const std::vector<std::size_t>& records);

}  // namespace pairloom::bins
