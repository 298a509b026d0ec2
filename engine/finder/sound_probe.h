#pragma once
// What a rerun would match: the sound a picture span would get at a given
// offset, decided as the bin sync run decides (the candidate search through
// the sound index, then the choice among the candidates), without changing
// the catalogue (mono recordings of one take count as chosen, unmerged).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "engine/bins/audio_start_index.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/timecode_field.h"

namespace pairloom::finder {

class SoundProbe {
 public:
  SoundProbe(std::vector<catalogue::ClipRecord>& sounds, catalogue::TimecodeChoice choice);

  // The sound record `picture` would be synced with when its span starts at
  // `span` and the sound clips are slipped by `offset` sound frames; none when
  // it would get none or several. When every sound clip has one timebase T,
  // one sound index serves all offsets of the same remainder modulo T (at
  // most T indexes); otherwise one is kept per offset, and the kept ones are
  // let go when there are many. So the probe's memory does not grow with the
  // number of offsets a finder tries.
  [[nodiscard]] std::optional<std::size_t> chosen(const catalogue::ClipRecord& picture,
                                                  const bins::PictureSpan& span,
                                                  std::int64_t offset);

  [[nodiscard]] const std::vector<catalogue::ClipRecord>& sounds() const { return sounds_; }
  [[nodiscard]] catalogue::TimecodeChoice choice() const { return choice_; }

 private:
  std::vector<catalogue::ClipRecord>& sounds_;
  catalogue::TimecodeChoice choice_;
  // The timebase every sound clip that can be placed has under the chosen
  // sound timecode; none when they differ or none can be placed.
  std::optional<std::int64_t> shared_timebase_;
  std::map<std::int64_t, std::optional<bins::AudioStartIndex>> indexes_;

  [[nodiscard]] std::vector<std::size_t> candidates(const bins::PictureSpan& span,
                                                    std::int64_t offset);
};

}  // namespace pairloom::finder
