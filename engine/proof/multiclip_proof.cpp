#include "engine/proof/multiclip_proof.h"

#include <algorithm>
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
      angle.first_match("media/video/track/clipitem");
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

// True for an element inside an `angle`.
bool inside_angle(const document::Node& element) {
  for (std::optional<document::Node> up = element.parent(); up && up->is_element();
       up = up->parent()) {
    if (up->is_element_named("angle")) {
      return true;
    }
  }
  return false;
}

// The multiclip clip's own `linkclipref`s, leaving out its angles'.
document::NodeList own_link_references(const document::Node& clip) {
  document::NodeList own;
  for (const document::Node& reference : clip.select_all("link/linkclipref")) {
    if (!inside_angle(reference)) {
      own.push_back(reference);
    }
  }
  return own;
}

// Every in and out of the multiclip clip is -1, every start 0, every end the
// longest angle's duration, every syncoffset 0: the first element of each
// name that differs is a finding.
void check_reset_timing(const ProofContext& context, const document::Node& clip,
                        const std::string& label, std::int64_t longest) {
  const std::vector<std::string_view> names{"in", "out", "start", "end", "syncoffset"};
  const std::vector<std::string> values{"-1", "-1", "0", std::to_string(longest), "0"};
  const std::vector<document::NodeList> found = clip.select_each(names);
  for (std::size_t k = 0; k < names.size(); ++k) {
    for (const document::Node& element : found[k]) {
      const std::string text = element.text_content();
      if (text != values[k]) {
        context.add(label, std::string(names[k]), values[k], text);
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
  check_links(context, own_link_references(clip), clipitem_ids(clip), label, "clip");
  check_files(context, clip, label);

  const document::NodeList sound_files = clip.all_matches("media/audio/track/clipitem");
  std::optional<TimecodeStart> sound;
  if (const std::optional<document::Node> last = sound_files.last()) {
    sound = file_start(context, *last, context.settings.sound, label);
  }

  const document::NodeList angles =
      clip.all_matches("media/video/track/clipitem/multiclip/angle/clip");
  std::int64_t longest = 0;
  for (std::size_t j = 0; j < angles.size(); ++j) {
    const document::Node& angle = angles[j];
    const std::string angle_label = "angle " + std::to_string(j + 1) + " (clip \"" +
                                    angle.attribute("id").value_or("") + "\") of " + label;
    check_links(context, angle.select_all("link/linkclipref"), clipitem_ids(angle), angle_label,
                "clip");
    const std::optional<double> delay = check_angle_delay(context, angle, angle_label, sound);
    longest = std::max(longest, integer_child(angle, "duration").value_or(0));
    const std::optional<document::Node> picture_item =
        clip.first_match("media/video/track/clipitem");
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
  check_reset_timing(context, clip, label, longest);
}

}  // namespace pairloom::proof
