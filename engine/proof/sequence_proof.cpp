/*
 * Compares the clipitems on a sequence's new audio tracks with the camera clipitems on the
 * disabled tracks after them, and adds whatever does not hold to the context as findings.
 * check_synced_sequence builds the camera side once, then takes each new item through the link,
 * file, timing and sync checks in turn; a finding in one does not stop the others. Both sides go
 * through placed_items first, so the checks work with positions already resolved at transitions.
 * The sync check counts in picture frames, using the timecodes and offsets of the context's
 * settings.
 */
#include "engine/proof/sequence_proof.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace pairloom::proof {
namespace {

// A clipitem of a track with its place in the sequence; a start or end of -1
// (beside a transition) is taken from the transition.
struct PlacedItem {
  document::Node clipitem;
  // Empty when the number is missing, or when it was -1 without a transition on that side to take
  // it from. The same holds for `end`.
  std::optional<std::int64_t> start;
  std::optional<std::int64_t> end;
};

// The track's clipitems with their real starts and ends.
std::vector<PlacedItem> placed_items(const document::Node& track) {
  // Transitions are gathered with the clipitems in document order, so that a clipitem's neighbour
  // in this list tells whether a transition touches it.
  std::vector<document::Node> elements;
  for (const document::Node& child : track.children()) {
    if (child.is_element_named("clipitem") || child.is_element_named("transitionitem")) {
      elements.push_back(child);
    }
  }
  std::vector<PlacedItem> items;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (!elements[i].is_element_named("clipitem")) {
      continue;
    }
    PlacedItem item{elements[i], integer_child(elements[i], "start"),
                    integer_child(elements[i], "end")};
    // A transition from 90 to 110 gives the clipitem after it the start 90 and the one before it
    // the end 110, so the two overlap for its whole length.
    if (item.start == -1) {
      item.start = i > 0 && elements[i - 1].is_element_named("transitionitem")
                       ? integer_child(elements[i - 1], "start")
                       : std::nullopt;
    }
    if (item.end == -1) {
      item.end = i + 1 < elements.size() && elements[i + 1].is_element_named("transitionitem")
                     ? integer_child(elements[i + 1], "end")
                     : std::nullopt;
    }
    items.push_back(item);
  }
  return items;
}

// A track without an `enabled` element counts as enabled; just the exact text FALSE makes it
// disabled.
bool is_enabled(const document::Node& track) {
  const std::optional<document::Node> enabled = track.child_element("enabled");
  return !enabled || enabled->text_content() != "FALSE";
}

// The camera clipitems of the disabled tracks, per track, by start.
using CameraTracks = std::vector<std::vector<PlacedItem>>;

CameraTracks camera_tracks(const document::NodeList& tracks, std::size_t first) {
  CameraTracks cameras;
  for (std::size_t t = first; t < tracks.size(); ++t) {
    if (is_enabled(tracks[t])) {
      continue;
    }
    std::vector<PlacedItem> items;
    for (const PlacedItem& item : placed_items(tracks[t])) {
      // Both positions must be known: the sort below and cameras_at read them without testing.
      if (item.start && item.end) {
        items.push_back(item);
      }
    }
    std::sort(items.begin(), items.end(),
              [](const PlacedItem& a, const PlacedItem& b) { return *a.start < *b.start; });
    cameras.push_back(std::move(items));
  }
  return cameras;
}

// The camera clipitems running at `frame`: at most one per track.
std::vector<PlacedItem> cameras_at(const CameraTracks& cameras, std::int64_t frame) {
  std::vector<PlacedItem> found;
  for (const std::vector<PlacedItem>& items : cameras) {
    // Finds the first item that starts after `frame`, then walks back to the nearest earlier one
    // still running. Ends are exclusive: with items 0 to 100 and 100 to 200, frame 100 gives the
    // second. The walk passes items that have ended, since a longer one that started earlier may
    // still run.
    auto after = std::upper_bound(
        items.begin(), items.end(), frame,
        [](std::int64_t value, const PlacedItem& item) { return value < *item.start; });
    while (after != items.begin()) {
      --after;
      if (*after->end > frame) {
        found.push_back(*after);
        break;
      }
    }
  }
  return found;
}

// The item's in, out, start and end hold together within the sequence.
void check_item_timing(const ProofContext& context, const PlacedItem& item,
                       const std::string& label, std::optional<std::int64_t> sequence_duration) {
  const std::optional<std::int64_t> in = integer_child(item.clipitem, "in");
  const std::optional<std::int64_t> out = integer_child(item.clipitem, "out");
  if (!in || !out || *in < 0 || *out < 0 || *in > *out) {
    context.add(label, "in and out", "0 <= in <= out",
                "in " + (in ? std::to_string(*in) : "none") + ", out " +
                    (out ? std::to_string(*out) : "none"));
  } else if (const auto length = integer_child(item.clipitem, "duration");
             length && *out > *length) {
    context.add(label, "out", "at most the sound's duration " + std::to_string(*length),
                std::to_string(*out));
  }
  if (!item.start || !item.end) {
    context.add(label, "start and end", "set, or -1 beside a transition", "-1 or missing");
    return;
  }
  // At most one finding comes from this chain. The lengths are compared last, and just for an in
  // and out already in order, so a bad pair is not reported twice. In 10, out 60 fits start 100,
  // end 150: both are 50 frames.
  if (*item.start < 0 || *item.start > *item.end) {
    context.add(label, "start and end", "0 <= start <= end",
                "start " + std::to_string(*item.start) + ", end " + std::to_string(*item.end));
  } else if (sequence_duration && *item.end > *sequence_duration) {
    context.add(label, "end",
                "at most the sequence's duration " + std::to_string(*sequence_duration),
                std::to_string(*item.end));
  } else if (in && out && *in >= 0 && *out >= *in && *out - *in != *item.end - *item.start) {
    context.add(label, "out - in (its length in the sequence, end - start)",
                std::to_string(*item.end - *item.start), std::to_string(*out - *in));
  }
}

// The sound's in point puts it at the timecode of a camera clipitem under it.
void check_item_sync(const ProofContext& context, const PlacedItem& item, const std::string& label,
                     const CameraTracks& cameras) {
  const std::optional<std::int64_t> in = integer_child(item.clipitem, "in");
  if (!item.start || !in) {
    return;
  }
  const std::vector<PlacedItem> under = cameras_at(cameras, *item.start);
  if (under.empty()) {
    context.add(label, "camera clipitem under it", "one on a disabled camera track", "none");
    return;
  }
  const std::optional<TimecodeStart> sound =
      file_start(context, item.clipitem, context.settings.sound, label);
  if (!sound) {
    return;
  }
  std::optional<std::pair<double, double>> first;  // expected in, sync offset
  for (const PlacedItem& camera : under) {
    const std::optional<TimecodeStart> picture =
        file_start(context, camera.clipitem, context.settings.picture, label);
    const std::optional<std::int64_t> camera_in = integer_child(camera.clipitem, "in");
    if (!picture || !camera_in) {
      continue;
    }
    // The sound's start, slipped by the offset for this camera file or else the run's own, is
    // taken in the picture's timebase. It can fall between two frames, hence the half-frame
    // tolerance below.
    const double offset =
        sound_start_at(
            *sound,
            context.settings.offset_of_camera_file(file_id_of(camera.clipitem).value_or("")),
            picture->timebase) -
        static_cast<double>(picture->frame);
    // The camera frame playing at the item's start, less the frames by which the sound began after
    // the picture. With camera in 20 and start 100, an item starting at 150 meets camera frame 70;
    // an offset of 30 makes the expected in 40.
    const double expected_in =
        static_cast<double>(*camera_in - *camera.start + *item.start) - offset;
    if (within_half_frame(static_cast<double>(*in), expected_in)) {
      first = {expected_in, offset};
      break;
    }
    if (!first) {
      first = {expected_in, offset};
      context.add(label,
                  "in (sound at the timecode of camera clipitem \"" +
                      camera.clipitem.attribute("id").value_or("") + "\")",
                  frames_text(expected_in), std::to_string(*in));
    }
  }
  // `syncoffset` is optional, and is compared just when some camera gave both a timecode and an in
  // point.
  if (const auto written = integer_child(item.clipitem, "syncoffset");
      first && written && !within_half_frame(static_cast<double>(*written), first->second)) {
    context.add(label, "syncoffset", frames_text(first->second), std::to_string(*written));
  }
}

}  // namespace

// The description is looked up by file id in the index, not read from the clipitem. A clipitem
// without a file id, or whose file has no description, gives false.
bool plays_picture_file(const ProofContext& context, const document::Node& clipitem) {
  const std::optional<std::string> id = file_id_of(clipitem);
  const std::optional<document::Node> file =
      id ? context.index.file_description(*id) : std::nullopt;
  return file && file->first_match("media/video");
}

void check_synced_sequence(const ProofContext& context, const document::Node& sequence,
                           std::size_t new_tracks) {
  const std::string label = "sequence \"" + sequence.attribute("id").value_or("") + "\"";
  const document::NodeList tracks = sequence.all_matches("media/audio/track");
  const std::optional<std::int64_t> duration = integer_child(sequence, "duration");
  const CameraTracks cameras = camera_tracks(tracks, std::min(new_tracks, tracks.size()));
  // Gathered once over the whole sequence, since a link may point to a clipitem on another track.
  const std::unordered_set<std::string> ids = clipitem_ids(sequence);
  for (std::size_t t = 0; t < new_tracks && t < tracks.size(); ++t) {
    for (const PlacedItem& item : placed_items(tracks[t])) {
      const std::string item_label = clipitem_label(item.clipitem, label);
      check_links(context, item.clipitem, ".//link/linkclipref", ids, label, "sequence");
      check_files(context, item.clipitem, item_label);
      check_item_timing(context, item, item_label, duration);
      check_item_sync(context, item, item_label, cameras);
    }
  }
}

}  // namespace pairloom::proof
