#pragma once
// Why a picture clip got no sound, in an editor's words with the numbers
// behind them: the nearest sound clips when none overlaps, the one-second rule
// when one overlaps too little, the candidates and why none won, mono files of
// a take that were not merged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/timecode_field.h"

namespace pairloom::bins {

enum class UnsyncedReasonKind {
  no_overlap,          // no sound clip runs over the picture's timecode
  under_one_second,    // a sound clip overlaps, but not by the whole seconds matching counts
  several_candidates,  // more than one sound clip, and none won
  monos_not_merged,    // mono files of one take whose lengths differ
  no_timecode,         // the picture lacks the chosen timecode
  cannot_line_up,      // chosen, but the timecodes cannot be set against each other
  element_missing,     // its clip element is not in the working copy
  no_sound_match,      // sync by sound found no match (or could not read the media)
};

struct UnsyncedReason {
  UnsyncedReasonKind kind = UnsyncedReasonKind::no_overlap;
  std::string text;  // one line, without the clip's name
};

// The code of a kind in the report for programs: "no_overlap", ...
[[nodiscard]] const char* reason_code(UnsyncedReasonKind kind);

// The sound catalogue set out on one exact time line (every start and end to
// the frame, not to the second), sorted by start, so that the sound nearest to
// any picture is found in O(log n). Built once per run, when a first clip needs
// it; the records must outlive it and keep their places.
class SoundTimeline {
 public:
  SoundTimeline(const std::vector<catalogue::ClipRecord>& sounds, catalogue::TimecodeChoice choice,
                std::int64_t offset_adjustment);

  // Why `picture` has no candidate: no timecode of the chosen kind, a sound
  // clip that overlaps it under the one-second rule, or the nearest sound clip
  // before and after it and how far they are.
  [[nodiscard]] UnsyncedReason explain_no_candidate(const catalogue::ClipRecord& picture) const;

  // Whether it still stands for `sounds` (a merge of mono records changes
  // the catalogue's size).
  [[nodiscard]] bool follows(const std::vector<catalogue::ClipRecord>& sounds) const {
    return sounds.data() == catalogue_ && sounds.size() == catalogue_size_;
  }

 private:
  // A time in seconds as a fraction: frames over timebase (timebase > 0).
  struct Time {
    __extension__ __int128 frames;
    std::int64_t timebase;
  };
  struct Placed {
    Time start;
    Time end;
    const catalogue::ClipRecord* record;
  };
  static bool earlier(const Time& a, const Time& b);
  std::vector<Placed> placed_;           // by start
  std::vector<std::size_t> latest_end_;  // for each place, the placed clip ending last up to it
  catalogue::TimecodeChoice choice_;
  const catalogue::ClipRecord* catalogue_;
  std::size_t catalogue_size_;
};

// Why none of several candidates won: each with its bin path and overlap with
// the picture, and why neither the name, nor one take, nor the bins settled it;
// monos_not_merged when they are mono files whose lengths differ.
[[nodiscard]] UnsyncedReason explain_several_candidates(
    const catalogue::ClipRecord& picture,
    const std::vector<const catalogue::ClipRecord*>& candidates, catalogue::TimecodeChoice choice,
    std::int64_t offset_adjustment);

}  // namespace pairloom::bins
