#pragma once
// Why a picture clip got no sound, in an editor's words with the numbers
// behind them: the nearest sound clips when none overlaps, the one-second rule
// when one overlaps too little, the candidates and why none won, mono files of
// a take that were not merged.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/bins/audio_start_index.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/timecode/timecode.h"

namespace pairloom::bins {

enum class UnsyncedReasonKind {
  no_overlap,          // no sound clip runs over the picture's timecode
  under_one_second,    // a sound clip overlaps, but not by the whole seconds matching counts
  several_candidates,  // more than one sound clip, and none won
  monos_not_merged,    // mono files of one take whose lengths differ
  no_timecode,         // the picture lacks the chosen timecode
  cannot_line_up,      // chosen, but the timecodes cannot be set against each other
  element_missing,     // its clip element is not in the working copy
  unreadable,          // a clip item without name, marks, file or start
  file_unknown,        // a clip item whose file the project does not describe as needed
  outside_marks,       // sound runs over the camera file, but not over the clip item's marks
  no_sound_match,      // sync by sound found no match (or could not read the media)
};

// The nearest sound clip before or after a picture that none overlaps.
struct NearestSound {
  std::string name;
  std::string bin_path;
  // Picture frames between the sound's end and the picture's start (before),
  // or between the picture's end and the sound's start (after), and the same
  // as a span of timecode ("00:00:05:00").
  std::int64_t gap_frames = 0;
  std::string gap;
};

struct UnsyncedReason {
  UnsyncedReasonKind kind = UnsyncedReasonKind::no_overlap;
  std::string text;  // one line, without the clip's name
  // With no_overlap: the nearest sound clips, none when there is none on
  // that side.
  std::optional<NearestSound> nearest_before = std::nullopt;
  std::optional<NearestSound> nearest_after = std::nullopt;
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
  // The same for a span of picture (a camera file's, in sequence syncing),
  // its timecodes written in `format`; none means it lacks the timecode.
  [[nodiscard]] UnsyncedReason explain_no_candidate(const std::optional<PictureSpan>& picture,
                                                    timecode::DisplayFormat format) const;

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
  // The reason when none overlaps [p0, p1) at `rate`: the sound placed last
  // before `first_after` and the one there.
  [[nodiscard]] UnsyncedReason nearest_on_either_side(std::size_t first_after, std::int64_t p0,
                                                      std::int64_t p1, std::int64_t rate,
                                                      const std::string& picture_span) const;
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
