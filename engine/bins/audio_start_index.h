#pragma once
// Candidate search: which sound clips of the catalogue overlap a picture span.
//
// Every sound clip is placed by its start in whole seconds,
//   s = floor((frame + offset_adjustment) / sound timebase),
// and its length in whole seconds, l = floor(duration / sound timebase), both
// rounded toward minus infinity. Against a picture at timebase R, starting at
// frame P0 and running to P1 = P0 + duration, the sound spans S = s * R to
// S + L with L = l * R, in picture frames. Candidates are, in this order:
//   1. every sound clip with S <= P0 <= S + L (the picture starts while the
//      sound runs), in catalogue order;
//   2. every further sound clip with P0 <= S <= P1 (the sound starts while the
//      picture runs), in catalogue order.
// A clip found by both passes appears once, at its first-pass place. All bounds
// are inclusive.
//
// Records that cannot be placed are passed over: a sound record without a value
// under the chosen frame or timebase, or with a timebase that is not above 0;
// a picture without a frame or timebase, or with a timebase not above 0, has no
// candidates. All arithmetic is exact (no overflow for any 64-bit input).
//
// AudioStartIndex answers the search from an index of the sound clips by start
// second, in O((k + 1) log n) for k candidates, with exactly the candidates and
// order of the two literal passes (scan_audio_candidates, kept as the
// reference). It follows the catalogue when several mono records of one take
// are merged into one polyphonic record.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/timecode/frame_arithmetic.h"

namespace pairloom::bins {

// A picture on its own time line: start frame, timebase and length in frames.
struct PictureSpan {
  std::int64_t frame = 0;
  std::int64_t timebase = 0;
  std::int64_t duration = 0;
};

// The span of a picture clip record, or of a camera file (sequence syncing),
// under the chosen timecode; none when the record lacks the frame or timebase.
[[nodiscard]] std::optional<PictureSpan> picture_span(const catalogue::ClipRecord& picture,
                                                      catalogue::TimecodeField frame,
                                                      catalogue::TimecodeField timebase);
[[nodiscard]] std::optional<PictureSpan> picture_span(const catalogue::FileRecord& camera_file,
                                                      catalogue::TimecodeField frame,
                                                      catalogue::TimecodeField timebase);

// How sound records are placed: the chosen sound frame and timebase fields and
// the offset (whole sound frames) added to every start.
struct SoundPlacement {
  catalogue::TimecodeField frame = catalogue::TimecodeField::source;
  catalogue::TimecodeField timebase = catalogue::TimecodeField::source;
  std::int64_t offset_adjustment = 0;

  friend bool operator==(const SoundPlacement&, const SoundPlacement&) = default;
};

// The literal two passes over the whole catalogue, as described above: the
// reference the index must agree with. Linear in the catalogue per call, so
// only for tests and benchmarks; the engine uses AudioStartIndex. Returns
// positions in `sounds`.
[[nodiscard]] std::vector<std::size_t> scan_audio_candidates(
    const std::vector<catalogue::ClipRecord>& sounds, const PictureSpan& picture,
    const SoundPlacement& placement);

class AudioStartIndex {
 public:
  // Indexes `sounds` (the sound catalogue, in catalogue order) in
  // O(n log n).
  AudioStartIndex(const std::vector<catalogue::ClipRecord>& sounds, SoundPlacement placement);

  // The candidates for a picture span, as positions in the catalogue the index
  // follows, in the order of the literal passes.
  [[nodiscard]] std::vector<std::size_t> candidates(const PictureSpan& picture) const;
  // The same as if every sound clip were placed `seconds` whole seconds later.
  // When every sound clip has timebase T, an index built with offset r answers
  // for offset r + seconds * T exactly (the start second of each clip moves by
  // `seconds`), so one index serves every offset with the same remainder.
  [[nodiscard]] std::vector<std::size_t> candidates(const PictureSpan& picture,
                                                    std::int64_t seconds) const;

  // Follows a change of the catalogue: the records at `removed` (positions
  // before the change, any order, no duplicates) left it, and `appended` joined
  // it at its end. Linear in the catalogue, like the change itself.
  void follow_merge(std::vector<std::size_t> removed, const catalogue::ClipRecord& appended);

  // The placement the index was built for and the size of the catalogue it
  // follows; a caller rebuilds the index when either differs.
  [[nodiscard]] const SoundPlacement& placement() const { return placement_; }
  [[nodiscard]] std::size_t catalogue_size() const { return catalogue_size_; }

  // Exact integers for start and end seconds: a start frame plus the offset
  // can exceed 64 bits.
  using Seconds = timecode::WideFrames;

 private:
  struct Entry {
    Seconds start = 0;  // s
    Seconds end = 0;    // s + l
    std::size_t position = 0;
    bool alive = true;
  };

  void build_tree();
  void map_positions_to_slots();
  void update_tree(std::size_t slot);
  void collect_first_pass(std::size_t node, std::size_t low, std::size_t high, std::size_t limit,
                          Seconds picture_end_second, std::vector<std::size_t>& out) const;

  SoundPlacement placement_;
  std::size_t catalogue_size_ = 0;
  std::vector<Entry> entries_;                 // placed records, sorted by start
  std::vector<Seconds> max_end_;               // segment tree of entry ends (dead: lowest)
  std::size_t leaves_ = 1;                     // leaf count of the tree (a power of two)
  std::vector<std::size_t> slot_of_position_;  // catalogue position -> entry slot, or npos
  std::vector<Entry> late_entries_;            // joined after the build, scanned directly
};

}  // namespace pairloom::bins
