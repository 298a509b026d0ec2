#include "engine/proof/multiclip_proof.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace pairloom::proof {
namespace {

// The angle's media delay against the multiclip's sound; returns the delay
// expected, none when it cannot be worked out.
std::optional<double> check_angle_delay(const ProofContext& context, const document::Node& angle,
                                        const std::string& label,
                                        const std::optional<TimecodeStart>& sound) {
  const std::optional<document::Node> picture_item =
      angle.select_first_child("media/video/track/clipitem");
  if (!picture_item) {
    context.add(label, "picture clipitem", "one", "none");
    return std::nullopt;
  }
  const std::optional<TimecodeStart> picture =
      file_start(context, *picture_item, context.settings.picture, label);
  if (!picture || !sound) {
    return std::nullopt;
  }
  const double delay =
      static_cast<double>(picture->frame) -
      sound_start_at(*sound, context.settings.offset_of(angle.attribute("id").value_or("")),
                     picture->timebase);
  // An angle whose picture clipitem has no `itemhistory` has no place for its
  // own media delay; the multiclip's gives the first angle's.
  const std::optional<std::int64_t> written = integer_child(*picture_item, "mediadelay");
  if (written && !within_half_frame(static_cast<double>(*written), delay)) {
    context.add(label, "mediadelay", frames_text(delay), std::to_string(*written));
  }
  return delay;
}

// The names of the elements the check reads below a multiclip clip, found in
// one walk: the link references, clipitems and files, then the timing that
// the reset sets.
const std::vector<std::string_view> found_names{"linkclipref", "clipitem", "file", "in",
                                                "out",         "start",    "end",  "syncoffset"};
constexpr std::size_t found_references = 0;
constexpr std::size_t found_clipitems = 1;
constexpr std::size_t found_files = 2;
constexpr std::size_t found_timing = 3;

// Where an element below the multiclip clip lies: in which of its angles
// (none outside them), and whether an `angle` element encloses it below the
// clip.
struct Place {
  std::optional<std::size_t> angle;
  bool under_angle = false;
};

Place place_of(const document::Node& element, const document::Node& clip,
               const document::NodeList& angles) {
  Place place;
  for (std::optional<document::Node> up = element.parent(); up && !(*up == clip);
       up = up->parent()) {
    for (std::size_t j = 0; j < angles.size() && !place.angle; ++j) {
      if (*up == angles[j]) {
        place.angle = j;
      }
    }
    place.under_angle = place.under_angle || up->is_element_named("angle");
  }
  return place;
}

// What the check reads below a multiclip clip, in document order, sorted by
// the angle it lies in: the link references (`linkclipref`s in a `link`) and
// clipitems of each angle; the clip's own link references, those inside no
// `angle`; every clipitem and file; and the timing the reset sets.
struct MulticlipParts {
  document::NodeList own_references;
  document::NodeList clipitems;
  document::NodeList files;
  std::vector<document::NodeList> angle_references;
  std::vector<document::NodeList> angle_clipitems;
  std::vector<document::NodeList> timing;
};

MulticlipParts parts_of(const document::Node& clip, const document::NodeList& angles) {
  std::vector<document::NodeList> found = clip.select_each(found_names);
  MulticlipParts parts;
  parts.angle_references.resize(angles.size());
  parts.angle_clipitems.resize(angles.size());
  const bool clip_inside_angle = inside_angle(clip);
  for (const document::Node& reference : found[found_references]) {
    if (!is_link_reference(reference, clip)) {
      continue;
    }
    const Place place = place_of(reference, clip, angles);
    if (place.angle) {
      parts.angle_references[*place.angle].push_back(reference);
    }
    if (!place.under_angle && !clip_inside_angle) {
      parts.own_references.push_back(reference);
    }
  }
  for (const document::Node& clipitem : found[found_clipitems]) {
    if (const Place place = place_of(clipitem, clip, angles); place.angle) {
      parts.angle_clipitems[*place.angle].push_back(clipitem);
    }
  }
  parts.clipitems = std::move(found[found_clipitems]);
  parts.files = std::move(found[found_files]);
  parts.timing.assign(std::make_move_iterator(found.begin() + found_timing),
                      std::make_move_iterator(found.end()));
  return parts;
}

// Every in and out of the multiclip clip is -1, every start 0, every end the
// longest angle's duration, every syncoffset 0: the first element of each
// name that differs is a finding. `timing` holds the elements of each name,
// as MulticlipParts finds them.
void check_reset_timing(const ProofContext& context, const std::vector<document::NodeList>& timing,
                        const std::string& label, std::int64_t longest) {
  const std::vector<std::string> values{"-1", "-1", "0", std::to_string(longest), "0"};
  for (std::size_t k = 0; k < values.size(); ++k) {
    for (const document::Node& element : timing[k]) {
      const std::string text = element.text_content();
      if (text != values[k]) {
        context.add(label, std::string(found_names[found_timing + k]), values[k], text);
        break;
      }
    }
  }
}

}  // namespace

void check_multiclip(const ProofContext& context, const document::Node& clip) {
  const std::string id = clip.attribute("id").value_or("");
  const std::string label = "multiclip clip \"" + id + "\"";
  if (const std::size_t count = context.index.clips_with_id(id); count > 1) {
    context.add(label, "clips with this id", "1", std::to_string(count));
  }
  const document::NodeList angles =
      clip.select_children("media/video/track/clipitem/multiclip/angle/clip");
  const MulticlipParts parts = parts_of(clip, angles);
  check_links(context, parts.own_references, clipitem_ids(parts.clipitems), label, "clip");
  check_files(context, parts.files, label);

  const document::NodeList sound_files = clip.select_children("media/audio/track/clipitem");
  std::optional<TimecodeStart> sound;
  if (const std::optional<document::Node> last = sound_files.last()) {
    sound = file_start(context, *last, context.settings.sound, label);
  }

  const std::optional<document::Node> picture_item =
      clip.select_first_child("media/video/track/clipitem");
  std::int64_t longest = 0;
  for (std::size_t j = 0; j < angles.size(); ++j) {
    const document::Node& angle = angles[j];
    const std::string angle_label = "angle " + std::to_string(j + 1) + " (clip \"" +
                                    angle.attribute("id").value_or("") + "\") of " + label;
    check_links(context, parts.angle_references[j], clipitem_ids(parts.angle_clipitems[j]),
                angle_label, "clip");
    const std::optional<double> delay = check_angle_delay(context, angle, angle_label, sound);
    longest = std::max(longest, integer_child(angle, "duration").value_or(0));
    if (j == 0 && delay && picture_item) {
      const std::optional<std::int64_t> written = integer_child(*picture_item, "mediadelay");
      if (!written || !within_half_frame(static_cast<double>(*written), *delay)) {
        context.add(label, "mediadelay (its first angle's)", frames_text(*delay),
                    written ? std::to_string(*written) : "none");
      }
    }
  }
  if (angles.empty()) {
    context.add(label, "angles", "at least one", "none");
    return;
  }
  check_reset_timing(context, parts.timing, label, longest);
}

}  // namespace pairloom::proof
