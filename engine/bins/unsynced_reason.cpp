/*
 * Puts into words why a picture clip got no sound, counting exact frames where matching counts
 * whole seconds. SoundTimeline sorts the sounds by start once and notes, for each place, which
 * sound so far ends last; explain_no_candidate bisects that order and either names an overlapping
 * sound or leaves the answer to nearest_on_either_side. explain_several_candidates needs no time
 * line and works from the list of candidates. Times are kept as 128-bit frame counts over a
 * timebase and narrowed only when they become picture frames or text.
 */
#include "engine/bins/unsynced_reason.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/bins/audio_choice.h"
#include "engine/bins/clip_naming.h"
#include "engine/bins/file_names.h"
#include "engine/timecode/timecode.h"

namespace pairloom::bins {
namespace {

// Wide enough for the product of two 64-bit numbers, so that a frame count can be multiplied by a
// rate before it is divided.
__extension__ using Wide = __int128;

// The picture's own way of writing timecode (drop-frame or not).
timecode::DisplayFormat display_of(const catalogue::ClipRecord& picture) {
  // A missing format is read as "NDF" and an unrecognised one also ends as non-drop-frame, so
  // callers get a format they can write with.
  const timecode::DisplayFormat format =
      timecode::display_format_from_text(picture.source_displayformat.value_or("NDF"));
  return format == timecode::DisplayFormat::unrecognised ? timecode::DisplayFormat::non_drop_frame
                                                         : format;
}

// A value out of range stops at the nearest 64-bit limit; a bare cast would drop the high bits and
// could turn a far position into a near one, or change its sign.
std::int64_t narrowed(Wide value) {
  constexpr Wide low = std::numeric_limits<std::int64_t>::min();
  constexpr Wide high = std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(std::clamp(value, low, high));
}

// `frames` at `timebase` as frames at `rate`, rounded down.
std::int64_t at_rate(Wide frames, std::int64_t timebase, std::int64_t rate) {
  // Multiplying first keeps the part of a second: 50 frames at 30 become 1250 / 30 = 41 at 25,
  // where whole seconds alone would give 25. The timebase must not be zero, which sound_span sees
  // to.
  const Wide scaled = frames * rate;
  Wide quotient = scaled / timebase;
  // Integer division cuts towards zero, so a negative result with a remainder needs one less: -50
  // frames at 30 give -41 from the division and -42 here. Positions before zero are thus rounded
  // the same way as those after it.
  if ((scaled % timebase != 0) && ((scaled < 0) != (timebase < 0))) {
    --quotient;
  }
  return narrowed(quotient);
}

// Rounds down like at_rate but keeps the wide type, as its callers still multiply or narrow the
// result. Used for whole seconds: -1 frame at 25 lies in second -1, where plain division would say
// 0.
Wide floor_div(Wide a, std::int64_t b) {
  Wide q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) {
    --q;
  }
  return q;
}

// A sound record's exact span in frames of its own timebase, offset applied.
struct SoundSpan {
  Wide start;
  Wide end;
  std::int64_t timebase;
};

// Gives none for a sound without the chosen frame or with a timebase of zero or less. The
// divisions and the cross-multiplied comparisons elsewhere count on that positive timebase.
std::optional<SoundSpan> sound_span(const catalogue::ClipRecord& sound,
                                    catalogue::TimecodeField field, std::int64_t offset) {
  const auto frame = catalogue::frame_of(sound, field);
  const auto timebase = catalogue::timebase_of(sound, field);
  if (!frame || !timebase || *timebase <= 0) {
    return std::nullopt;
  }
  // One operand is widened before the offset is added, so the sum is made in 128 bits and cannot
  // overflow.
  const Wide start = Wide{*frame} + offset;
  return SoundSpan{start, start + sound.duration, *timebase};
}

// Frames of the picture's rate that the sound and the picture [p0, p1) share.
std::int64_t overlap_frames(const SoundSpan& sound, std::int64_t p0, std::int64_t p1,
                            std::int64_t rate) {
  // Both ends are brought to the picture's rate before they are compared. A sound of 90 to 150 at
  // 30 is 75 to 125 at 25, and shares 25 frames with a picture of 100 to 200. Spans that lie apart
  // give a negative difference, which becomes 0.
  const std::int64_t start = at_rate(sound.start, sound.timebase, rate);
  const std::int64_t end = at_rate(sound.end, sound.timebase, rate);
  return std::max<std::int64_t>(0, std::min(end, p1) - std::max(start, p0));
}

}  // namespace

const char* reason_code(UnsyncedReasonKind kind) {
  // There is no default label, so a compiler can warn when a new kind has no case; a value outside
  // the enumeration falls to the return at the end.
  switch (kind) {
    case UnsyncedReasonKind::no_overlap:
      return "no_overlap";
    case UnsyncedReasonKind::under_one_second:
      return "under_one_second";
    case UnsyncedReasonKind::several_candidates:
      return "several_candidates";
    case UnsyncedReasonKind::monos_not_merged:
      return "monos_not_merged";
    case UnsyncedReasonKind::no_timecode:
      return "no_timecode";
    case UnsyncedReasonKind::cannot_line_up:
      return "cannot_line_up";
    case UnsyncedReasonKind::element_missing:
      return "element_missing";
    case UnsyncedReasonKind::unreadable:
      return "unreadable";
    case UnsyncedReasonKind::file_unknown:
      return "file_unknown";
    case UnsyncedReasonKind::outside_marks:
      return "outside_marks";
    case UnsyncedReasonKind::no_sound_match:
      return "no_sound_match";
  }
  return "no_overlap";
}

bool SoundTimeline::earlier(const Time& a, const Time& b) {
  // Compares two fractions without rounding: 50/25 is earlier than 61/30, as 50 * 30 = 1500 is
  // less than 61 * 25 = 1525. The direction holds only while both timebases are positive. Equal
  // times are not earlier either way round, which the sort and the searches need.
  return a.frames * b.timebase < b.frames * a.timebase;
}

SoundTimeline::SoundTimeline(const std::vector<catalogue::ClipRecord>& sounds,
                             catalogue::TimecodeChoice choice, std::int64_t offset_adjustment)
    : choice_(choice), catalogue_(sounds.data()), catalogue_size_(sounds.size()) {
  // Without a chosen sound timecode the time line stays empty, and explain_no_candidate reports
  // that no sound clip carries one.
  if (!choice.sound) {
    return;
  }
  placed_.reserve(sounds.size());
  for (const catalogue::ClipRecord& sound : sounds) {
    // Sounds without a usable timecode are left out, so a place in placed_ is not a place in
    // `sounds`. The stored address points into the caller's vector.
    if (const auto span = sound_span(sound, *choice.sound, offset_adjustment)) {
      placed_.push_back({{span->start, span->timebase}, {span->end, span->timebase}, &sound});
    }
  }
  // Stable, so sounds that start together keep their catalogue order and the same one is named
  // each time.
  std::stable_sort(placed_.begin(), placed_.end(),
                   [](const Placed& a, const Placed& b) { return earlier(a.start, b.start); });
  latest_end_.resize(placed_.size());
  for (std::size_t i = 0; i < placed_.size(); ++i) {
    // A running maximum, kept as an index. For sounds of 0 to 100, 10 to 20 and 30 to 110 at one
    // rate the entries are 0, 0 and 2. The order by start does not tell which sound reaches
    // furthest, as a long early one can outlast those after it. On equal ends the earlier place
    // stays.
    latest_end_[i] =
        i > 0 && !earlier(placed_[latest_end_[i - 1]].end, placed_[i].end) ? latest_end_[i - 1] : i;
  }
}

UnsyncedReason SoundTimeline::explain_no_candidate(const catalogue::ClipRecord& picture) const {
  std::optional<PictureSpan> span;
  if (choice_.picture) {
    // One field serves for both frame and timebase. Without a picture choice the span stays empty,
    // and the other overload answers no_timecode.
    span = picture_span(picture, *choice_.picture, *choice_.picture);
  }
  return explain_no_candidate(span, display_of(picture));
}

UnsyncedReason SoundTimeline::explain_no_candidate(const std::optional<PictureSpan>& picture,
                                                   timecode::DisplayFormat format) const {
  // The fallback to source only supplies a name for the text; without a choice the next test
  // returns before any position is worked out.
  const auto field = choice_.picture.value_or(catalogue::TimecodeField::source);
  if (!choice_.picture || !picture || picture->timebase <= 0) {
    return {UnsyncedReasonKind::no_timecode,
            "it has no " + std::string(catalogue::preference_text(field)), std::nullopt,
            std::nullopt};
  }
  const std::int64_t p0 = picture->frame;
  const std::int64_t rate = picture->timebase;
  const std::int64_t p1 = narrowed(Wide{p0} + picture->duration);
  const auto tc = [&](std::int64_t frames) {
    return timecode::to_timecode(frames, static_cast<double>(rate), format);
  };
  const std::string sound_tc = std::string(
      catalogue::preference_text(choice_.sound.value_or(catalogue::TimecodeField::source)));
  // Tested after the picture's own timecode, so a picture that lacks one is told so even when no
  // sound could be placed.
  if (placed_.empty()) {
    return {UnsyncedReasonKind::no_overlap, "no sound clip carries " + sound_tc, std::nullopt,
            std::nullopt};
  }

  const Time t0{p0, rate};
  const Time t1{p1, rate};
  // The first sound that starts at or after the picture's start. All places before it start
  // strictly earlier, so the two tests below cover both ways a sound can overlap.
  const auto first_after =
      static_cast<std::size_t>(std::lower_bound(placed_.begin(), placed_.end(), t0,
                                                [](const Placed& placed, const Time& t) {
                                                  return earlier(placed.start, t);
                                                }) -
                               placed_.begin());
  const Placed* overlapping = nullptr;
  // Either a sound starts inside the picture, or one that started before it is still running. For
  // the second case the latest end so far is enough: with a picture of 100 to 200 and sounds of 0
  // to 300 and 50 to 80, the nearest start has ended but the first sound still runs. Both
  // comparisons are strict, so spans that only touch do not overlap.
  if (first_after < placed_.size() && earlier(placed_[first_after].start, t1)) {
    overlapping = &placed_[first_after];
  } else if (first_after > 0 && earlier(t0, placed_[latest_end_[first_after - 1]].end)) {
    overlapping = &placed_[latest_end_[first_after - 1]];
  }
  if (overlapping) {
    const catalogue::ClipRecord& sound = *overlapping->record;
    const SoundSpan exact{overlapping->start.frames, overlapping->end.frames,
                          overlapping->start.timebase};
    // The start as matching counts it: rounded down to whole seconds at the sound's own timebase,
    // then written at the picture's rate. A start at frame 149 of 25 counts as 5 seconds, frame
    // 125. exact.start already holds the offset, so it must not be added again.
    const std::int64_t whole_start = narrowed(floor_div(exact.start, exact.timebase) * Wide{rate});
    return {UnsyncedReasonKind::under_one_second,
            named_in_bin(sound) + " runs over it by " +
                std::to_string(overlap_frames(exact, p0, p1, rate)) +
                " frames, but sound is matched by whole seconds: its start counts as " +
                tc(whole_start) + " and its length as " +
                std::to_string(narrowed(floor_div(sound.duration, exact.timebase))) +
                " seconds, which do not reach the picture's " + tc(p0) + " to " + tc(p1),
            std::nullopt, std::nullopt};
  }
  return nearest_on_either_side(first_after, p0, p1, rate, tc(p0) + " to " + tc(p1));
}

UnsyncedReason SoundTimeline::nearest_on_either_side(std::size_t first_after, std::int64_t p0,
                                                     std::int64_t p1, std::int64_t rate,
                                                     const std::string& picture_span) const {
  // `from` must be the earlier position. The callers have ruled out an overlap and at_rate rounds
  // down to a whole frame, so the gap is zero or more; zero means the two touch.
  const auto nearest = [&](const Placed& placed, std::int64_t from, std::int64_t to) {
    return NearestSound{placed.record->name, shown_bin_path(*placed.record), to - from,
                        timecode::to_timecode(to - from, static_cast<double>(rate),
                                              timecode::DisplayFormat::non_drop_frame)};
  };
  const auto field = choice_.picture.value_or(catalogue::TimecodeField::source);
  UnsyncedReason reason{UnsyncedReasonKind::no_overlap,
                        "no sound clip runs over its " +
                            std::string(catalogue::preference_text(field)) + " " + picture_span,
                        std::nullopt, std::nullopt};
  if (first_after > 0) {
    // The sound with the latest end is the nearest one before, which need not be the one that
    // started last. For sounds of 0 to 90 and 10 to 20 before a picture at 100, it is the first,
    // 10 frames away.
    const Placed& before = placed_[latest_end_[first_after - 1]];
    const std::int64_t end = at_rate(before.end.frames, before.end.timebase, rate);
    reason.nearest_before = nearest(before, end, p0);
    reason.text += "; nearest before: " + named_in_bin(*before.record) + ", ending " +
                   reason.nearest_before->gap + " before it";
  } else {
    reason.text += "; no sound clip before it";
  }
  if (first_after < placed_.size()) {
    // Sorted by start, so this place holds the nearest sound after. If it starts at frame 270 of
    // 30 and the picture ends at 200 of 25, the start becomes 225 and the gap 25 frames.
    const Placed& after = placed_[first_after];
    const std::int64_t start = at_rate(after.start.frames, after.start.timebase, rate);
    reason.nearest_after = nearest(after, p1, start);
    reason.text += "; nearest after: " + named_in_bin(*after.record) + ", starting " +
                   reason.nearest_after->gap + " after it";
  } else {
    reason.text += "; no sound clip after it";
  }
  return reason;
}

UnsyncedReason explain_several_candidates(
    const catalogue::ClipRecord& picture,
    const std::vector<const catalogue::ClipRecord*>& candidates, catalogue::TimecodeChoice choice,
    std::int64_t offset_adjustment) {
  const bool all_mono =
      std::all_of(candidates.begin(), candidates.end(),
                  [](const catalogue::ClipRecord* c) { return c->number_of_audio_tracks == 1; });
  // front() is read only inside the lambda, which does not run for an empty list, so no candidates
  // at all is harmless here.
  const bool one_length = std::all_of(
      candidates.begin(), candidates.end(),
      [&](const catalogue::ClipRecord* c) { return c->duration == candidates.front()->duration; });
  const auto sound_field = choice.sound.value_or(catalogue::TimecodeField::source);
  // Only mono files of differing lengths get this text, with each length in frames and as timecode
  // so that the odd one stands out.
  if (all_mono && !one_length) {
    std::string text = "mono files of one take were not merged, as their lengths differ:";
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const catalogue::ClipRecord& c = *candidates[i];
      const double timebase =
          static_cast<double>(catalogue::timebase_of(c, sound_field).value_or(0));
      text += (i > 0 ? ", " : " ") + named_in_bin(c) + " " + std::to_string(c.duration) +
              " frames (" +
              timecode::to_timecode(c.duration, timebase, timecode::DisplayFormat::non_drop_frame) +
              ")";
    }
    return {UnsyncedReasonKind::monos_not_merged, text, std::nullopt, std::nullopt};
  }

  const auto field = choice.picture.value_or(catalogue::TimecodeField::source);
  const std::int64_t p0 = catalogue::frame_of(picture, field).value_or(0);
  // A rate of 0 stands for a picture without the timecode; the loop below then writes an overlap
  // of 0.
  const std::int64_t rate = catalogue::timebase_of(picture, field).value_or(0);
  const std::int64_t p1 = narrowed(Wide{p0} + picture.duration);
  const std::string_view stem = file_name_stem(picture.name);
  std::size_t same_name = 0;
  std::size_t most_bins = 0;
  std::string text = std::to_string(candidates.size()) + " sound clips run over it and none won:";
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const catalogue::ClipRecord& c = *candidates[i];
    same_name += file_name_stem(c.name) == stem ? 1U : 0U;
    const std::size_t shared = bins_in_common(picture, c);
    most_bins = std::max(most_bins, shared);
    // The same offset as on the time line, so the overlaps are those of the slipped sounds.
    const auto exact = sound_span(c, sound_field, offset_adjustment);
    text += (i > 0 ? ", " : " ") + named_in_bin(c) + " (overlap " +
            (exact && rate > 0 ? std::to_string(overlap_frames(*exact, p0, p1, rate)) : "0") +
            " frames, shares " + std::to_string(shared) + " bins with it)";
  }
  // A second pass, because the highest count of shared bins is known only after the first. With 1,
  // 2 and 2 bins shared, most_bins is 2 and with_most is 2, which shows that the bins did not
  // settle it.
  std::size_t with_most = 0;
  for (const catalogue::ClipRecord* c : candidates) {
    with_most += bins_in_common(picture, *c) == most_bins ? 1U : 0U;
  }
  text += same_name == 0 ? "; none is named like it"
                         : "; " + std::to_string(same_name) + " are named like it";
  text += "; they are not mono files of one take";
  text += "; " + std::to_string(with_most) + " share the most bins with it (" +
          std::to_string(most_bins) + ")";
  return {UnsyncedReasonKind::several_candidates, text, std::nullopt, std::nullopt};
}

}  // namespace pairloom::bins
