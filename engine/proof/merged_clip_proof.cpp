#include "engine/proof/merged_clip_proof.h"

#include <algorithm>
#include <string>

namespace pairloom::proof {
namespace {

// The span of a clipitem inside its clip; none when either end is missing.
struct Span {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

std::optional<Span> span_of(const document::Node& clipitem) {
  const std::optional<std::int64_t> start = integer_child(clipitem, "start");
  const std::optional<std::int64_t> end = integer_child(clipitem, "end");
  if (!start || !end) {
    return std::nullopt;
  }
  return Span{*start, *end};
}

// The span lies within the clip: 0 <= start <= end <= the clip's duration.
void check_span(const ProofContext& context, const std::string& label, const Span& span,
                std::optional<std::int64_t> clip_duration) {
  if (span.start < 0 || span.start > span.end) {
    context.add(label, "start and end", "0 <= start <= end",
                "start " + std::to_string(span.start) + ", end " + std::to_string(span.end));
  } else if (clip_duration && span.end > *clip_duration) {
    context.add(label, "end", "at most the clip's duration " + std::to_string(*clip_duration),
                std::to_string(span.end));
  }
}

// The timebase of a clipitem's own frames (its `rate`); none without one.
std::optional<std::int64_t> rate_of(const document::Node& clipitem) {
  const std::optional<document::Node> rate = clipitem.child_element("rate");
  return rate ? integer_child(*rate, "timebase") : std::nullopt;
}

// Where a synced sound clipitem must start against its picture: by the two
// timecodes, or by the offset its run recorded for a clip placed by sound.
struct SoundExpectation {
  std::int64_t picture_timebase = 0;
  std::optional<TimecodeStart> picture;  // by timecode
  std::optional<std::int64_t> recorded;  // by sound
  std::int64_t offset = 0;               // the sound's, by timecode
};

// One synced sound clipitem against the picture clipitem.
void check_sound_item(const ProofContext& context, const document::Node& item,
                      const std::string& label, const Span& picture_span,
                      const SoundExpectation& expected_at,
                      std::optional<std::int64_t> clip_duration) {
  std::optional<double> offset;
  if (expected_at.recorded) {
    offset = static_cast<double>(*expected_at.recorded);
  } else if (const std::optional<TimecodeStart> sound =
                 file_start(context, item, context.settings.sound, label)) {
    // Sound frames at the picture's first frame, counted in picture frames.
    offset = sound_start_at(*sound, expected_at.offset, expected_at.picture->timebase) -
             static_cast<double>(expected_at.picture->frame);
  }
  const std::optional<Span> span = span_of(item);
  if (!span) {
    return;  // no marks, as for the picture clipitem: nothing placed
  }
  check_span(context, label, *span, clip_duration);
  check_in_out(context, item, label, integer_child(item, "duration"));
  const std::optional<std::int64_t> length = integer_child(item, "duration");
  const std::optional<std::int64_t> rate = rate_of(item);
  if (length && rate && *rate > 0 && expected_at.picture_timebase > 0) {
    const double expected = static_cast<double>(*length) / static_cast<double>(*rate) *
                            static_cast<double>(expected_at.picture_timebase);
    if (!within_half_frame(static_cast<double>(span->end - span->start), expected)) {
      context.add(label, "length (end - start) in picture frames", frames_text(expected),
                  std::to_string(span->end - span->start));
    }
  }
  if (!offset) {
    return;
  }
  const auto placed = static_cast<double>(span->start - picture_span.start);
  if (!within_half_frame(placed, *offset)) {
    context.add(label, "sound start - picture start (picture frames)", frames_text(*offset),
                std::to_string(span->start - picture_span.start));
  }
  if (const auto written = integer_child(item, "syncoffset");
      written && !within_half_frame(static_cast<double>(*written), *offset)) {
    context.add(label, "syncoffset", frames_text(*offset), std::to_string(*written));
  }
}

// The camera's own sound stays in step with the picture.
void check_camera_item(const ProofContext& context, const document::Node& item,
                       const std::string& label, const Span& picture_span) {
  const std::optional<Span> span = span_of(item);
  if (span && (span->start != picture_span.start || span->end != picture_span.end)) {
    context.add(label, "camera sound span (start, end)",
                std::to_string(picture_span.start) + ", " + std::to_string(picture_span.end),
                std::to_string(span->start) + ", " + std::to_string(span->end));
  }
}

void check_clip_marks(const ProofContext& context, const document::Node& clip,
                      const std::string& label, std::int64_t latest_end) {
  const std::optional<std::int64_t> duration = integer_child(clip, "duration");
  if (duration && *duration != latest_end) {
    context.add(label, "duration (the latest end of its clipitems)", std::to_string(latest_end),
                std::to_string(*duration));
  }
  check_in_out(context, clip, label, duration);
}

}  // namespace

void check_merged_clip(const ProofContext& context, const document::Node& clip) {
  const std::string id = clip.attribute("id").value_or("");
  const std::string label = "clip \"" + id + "\"";
  if (const std::size_t count = context.index.clips_with_id(id); count > 1) {
    context.add(label, "clips with this id", "1", std::to_string(count));
  }
  const LinksAndFiles linked = links_and_files(clip);
  check_links(context, linked.references, clipitem_ids(linked.clipitems), label, "clip");
  check_files(context, linked.files, label);

  const std::optional<document::Node> picture_item =
      clip.select_first_child("media/video/track/clipitem");
  if (!picture_item) {
    context.add(label, "picture clipitem", "one", "none");
    return;
  }
  const std::string picture_label = clipitem_label(*picture_item, label);
  const std::optional<Span> picture_span = span_of(*picture_item);
  if (!picture_span) {
    // A clipitem without the elements its marks go beside (no `name`) keeps
    // none: a gap of the input, with nothing placed to check.
    return;
  }
  const std::optional<std::int64_t> clip_duration = integer_child(clip, "duration");
  check_span(context, picture_label, *picture_span, clip_duration);
  if (const auto length = integer_child(*picture_item, "duration");
      length && *length != picture_span->end - picture_span->start) {
    context.add(picture_label, "end - start (its duration)", std::to_string(*length),
                std::to_string(picture_span->end - picture_span->start));
  }
  // A clip placed by sound is checked by the offset its run recorded: its
  // timecodes are missing or wrong, which is why it was placed so.
  SoundExpectation expected_at;
  expected_at.offset = context.settings.offset_of(id);
  if (const auto found = context.settings.sound_offsets.find(id);
      found != context.settings.sound_offsets.end()) {
    expected_at.recorded = found->second;
    expected_at.picture_timebase = rate_of(*picture_item).value_or(0);
  } else {
    expected_at.picture =
        file_start(context, *picture_item, context.settings.picture, picture_label);
    expected_at.picture_timebase = expected_at.picture ? expected_at.picture->timebase : 0;
  }
  const bool placed = expected_at.recorded || expected_at.picture;
  const std::optional<std::string> picture_file = file_id_of(*picture_item);

  std::int64_t latest_end = picture_span->end;
  for (const document::Node& item : clip.select_children("media/audio/track/clipitem")) {
    const std::string item_label = clipitem_label(item, label);
    if (file_id_of(item) == picture_file) {
      check_camera_item(context, item, item_label, *picture_span);
    } else if (placed) {
      check_sound_item(context, item, item_label, *picture_span, expected_at, clip_duration);
    }
    if (const std::optional<Span> span = span_of(item)) {
      latest_end = std::max(latest_end, span->end);
    }
  }
  check_clip_marks(context, clip, label, latest_end);
}

}  // namespace pairloom::proof
