// Grouping merged clips into multiclips: the overlap search over the picture
// records, the multiclip clip built from its base merged clip, and the angles.

#include "engine/multiclips/multiclip_assembly.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"
#include "engine/catalogue/leading_integer.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/document/document.h"
#include "engine/multiclips/overlap_index.h"
#include "engine/timecode/rate_conversion.h"
#include "engine/trace/trace.h"

namespace pairloom::multiclips {
namespace {

using catalogue::ClipRecord;
using catalogue::FileRecord;
using document::Node;

// The import options that every call adds to the working copy, in order.
struct ImportOption {
  std::string_view name;
  std::string_view value;
};
constexpr ImportOption import_options[] = {
    {"createnewproject", "FALSE"},
    {"targetprojectname", ""},
    {"defsequencepresetname", "(auto)"},
    {"filterreconnectmediafiles", "TRUE"},
    {"filterincludemarkers", "TRUE"},
    {"filterincludeeffects", "TRUE"},
    {"filterincludesequencesettings", "FALSE"},
    {"displaynonfatalerrors", "FALSE"},
    {"createfcpprojectatxmlfilepath", "FALSE"},
    {"deletethisxmlfileatimport", "FALSE"},
};

// Appends the import options and the empty "Multiclips" bin to `xmeml`, each
// child of theirs after a space and the last one followed by a space. Returns
// the bin's "children".
Node append_multiclip_bin(const Node& xmeml) {
  const Node options = xmeml.append_element("importoptions");
  for (const ImportOption& option : import_options) {
    options.append_text(" ");
    options.append_element(option.name, option.value);
  }
  options.append_text(" ");
  const Node bin = xmeml.append_element("bin");
  bin.append_text(" ");
  bin.append_element("name", "Multiclips");
  bin.append_text(" ");
  const Node children = bin.append_element("children");
  bin.append_text(" ");
  return children;
}

// The multiclip element of multiclip `number` (its id ends with a space, its
// name does not), its children each after a space, with one empty "angle".
Node new_multiclip_element(const Node& context, const std::string& number,
                           const std::string& master_clip_id) {
  const Node multiclip = context.new_element("multiclip");
  multiclip.set_attribute("id", "Multiclip " + number + " ");
  multiclip.append_text(" ");
  multiclip.append_element("name", "Multiclip " + number);
  multiclip.append_text(" ");
  multiclip.append_element("collapsed", "FALSE");
  multiclip.append_text(" ");
  multiclip.append_element("synctype", "1");
  multiclip.append_text(" ");
  multiclip.append_element("angle");
  multiclip.append_text(" ");
  multiclip.append_element("masterclipid", master_clip_id);
  multiclip.append_text(" ");
  return multiclip;
}

constexpr std::string_view progress_heading = "Making Multiclips...";

std::int64_t clamped_difference(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) {
    return b < 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
  }
  return difference;
}

void trace_line(const std::string& text) {
  trace::line(text);
}

// Appends `suffix` to the element's `id`; an element without one is left as it
// is (there is no id to extend) and the trace says so.
void append_to_id(Node element, std::string_view suffix) {
  const std::optional<std::string> id = element.attribute("id");
  if (!id) {
    if (trace::enabled()) {
      trace_line("multiclip: a <" + element.name() + "> without an id keeps no suffix \"" +
                 std::string(suffix) + "\"");
    }
    return;
  }
  element.set_attribute("id", *id + std::string(suffix));
}

void append_to_text(Node element, std::string_view suffix) {
  element.set_text_content(element.text_content() + std::string(suffix));
}

void set_texts(const document::NodeList& elements, std::string_view text) {
  for (Node element : elements) {
    element.set_text_content(text);
  }
}

// The overlap index of the cameras, or one per bin group when multiclips stay
// within their bins: the records whose enclosing bins, but for the innermost,
// are the same.
class CameraIndex {
 public:
  CameraIndex(const std::vector<std::optional<TimecodeRange>>& ranges,
              const std::vector<ClipRecord>& pictures, bool within_bin)
      : group_of_(ranges.size()), local_of_(ranges.size()) {
    std::unordered_map<std::string, std::size_t> group_of_key;
    std::vector<std::vector<std::optional<TimecodeRange>>> group_ranges;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      std::string key;
      if (within_bin) {
        const std::vector<std::string>& bins = pictures[i].enclosing_bins;
        for (std::size_t b = 1; b < bins.size(); ++b) {
          key += bins[b] + '\n';
        }
      }
      const auto [found, added] = group_of_key.try_emplace(key, members_.size());
      if (added) {
        members_.emplace_back();
        group_ranges.emplace_back();
      }
      group_of_[i] = found->second;
      local_of_[i] = members_[found->second].size();
      members_[found->second].push_back(i);
      group_ranges[found->second].push_back(ranges[i]);
    }
    indexes_.reserve(group_ranges.size());
    for (const auto& local_ranges : group_ranges) {
      indexes_.emplace_back(local_ranges);
    }
  }

  [[nodiscard]] std::vector<std::size_t> candidates(std::size_t position,
                                                    const TimecodeRange& range,
                                                    std::size_t limit) const {
    const std::size_t group = group_of_[position];
    std::vector<std::size_t> found = indexes_[group].candidates(local_of_[position], range, limit);
    for (std::size_t& each : found) {
      each = members_[group][each];
    }
    return found;
  }

  void remove(std::size_t position) { indexes_[group_of_[position]].remove(local_of_[position]); }

 private:
  std::vector<std::size_t> group_of_;
  std::vector<std::size_t> local_of_;
  std::vector<std::vector<std::size_t>> members_;
  std::vector<OverlapIndex> indexes_;
};

}  // namespace

MulticlipResult make_multiclips(const MulticlipInput& input, OperationHost& host) {
  MulticlipResult result;
  document::Document& xml_clone = input.working_copy;
  std::vector<ClipRecord>& bin_video_clips = input.pictures;
  const std::optional<catalogue::TimecodeField>& video_frame = input.picture_timecode;
  const std::int64_t total = static_cast<std::int64_t>(bin_video_clips.size());

  std::optional<Node> xmeml = xml_clone.first_match("xmeml");
  if (!xmeml) {
    trace_line("multiclips: the working copy has no xmeml element");
    return result;
  }

  // The import options and the "Multiclips" bin, added also when no multiclip
  // is made.
  const Node bin_children = append_multiclip_bin(*xmeml);

  host.progress_start(progress_heading, total);
  const bool watched = host.watched();

  // The first media file record of each id, for the sound of a merged clip. A
  // record without an id (empty) cannot be referred to.
  std::unordered_map<std::string_view, const FileRecord*> file_by_id;
  file_by_id.reserve(input.files.size());
  for (const FileRecord& file : input.files) {
    if (!file.id.empty()) {
      file_by_id.emplace(file.id, &file);
    }
  }

  const auto start_of = [&](const ClipRecord& record) -> std::optional<std::int64_t> {
    if (!video_frame) {
      return std::nullopt;
    }
    return catalogue::frame_of(record, *video_frame);
  };
  if (!video_frame) {
    trace_line("multiclips: no picture timecode chosen, so no clip has a start");
  }
  // The sound file's start under the chosen sound timecode, slipped by the
  // offset and counted in the member's picture frames, so that a media delay is
  // a difference of two picture positions even when the sound timecode runs at
  // another rate (30 fps sound beside 23.976 picture). Before the choice the
  // source timecode counts. None when the file lacks the timecode.
  const catalogue::TimecodeField sound_field =
      input.sound_timecode.value_or(catalogue::TimecodeField::source);
  const auto sound_start_for = [&](const ClipRecord& record,
                                   const FileRecord& sound) -> std::optional<std::int64_t> {
    const std::optional<std::int64_t> frame = catalogue::frame_of(sound, sound_field);
    const std::optional<std::int64_t> sound_timebase = catalogue::timebase_of(sound, sound_field);
    const std::optional<std::int64_t> picture_timebase =
        video_frame ? catalogue::timebase_of(record, *video_frame) : std::nullopt;
    if (!frame) {
      return std::nullopt;
    }
    std::int64_t slipped = 0;
    const std::int64_t offset = input.offsets ? input.offsets->of(record) : input.offset_adjustment;
    if (__builtin_add_overflow(*frame, offset, &slipped)) {
      return std::nullopt;
    }
    if (!sound_timebase || !picture_timebase) {
      return slipped;
    }
    return timecode::to_picture_frames(slipped, *sound_timebase, *picture_timebase);
  };

  std::vector<std::optional<TimecodeRange>> ranges(bin_video_clips.size());
  for (std::size_t i = 0; i < bin_video_clips.size(); ++i) {
    const ClipRecord& record = bin_video_clips[i];
    const std::optional<std::int64_t> start = start_of(record);
    if (start && !record.used_in_multiclip) {
      ranges[i] = TimecodeRange{*start, record.duration};
    }
  }
  CameraIndex index(ranges, bin_video_clips, input.within_bin);

  const std::int64_t most_angles = std::max<std::int64_t>(input.number_of_angles, 2);
  const auto most_candidates = static_cast<std::size_t>(most_angles - 1);
  if (trace::enabled()) {
    trace_line("Making multiclips of up to " + std::to_string(most_angles) + " angles from " +
               std::to_string(bin_video_clips.size()) + " picture clips");
  }

  std::int64_t clip_position = 0;
  for (std::size_t v_position = 0; v_position < bin_video_clips.size(); ++v_position) {
    ++clip_position;
    if (watched) {
      host.progress_advance();
      host.progress_message(std::string(progress_heading) + " Clip " +
                            std::to_string(clip_position) + " of " + std::to_string(total) + "\n");
    }

    ClipRecord& v = bin_video_clips[v_position];
    if (v.used_in_multiclip || !v.merged_clip) {
      continue;
    }
    Node merged = *v.merged_clip;

    // The sound: the media file of the merged clip's last sound clip item.
    const FileRecord* sound = nullptr;
    if (const std::optional<Node> sound_file =
            merged.all_matches("./media/audio/track/clipitem/file").last()) {
      if (const std::optional<std::string> file_id = sound_file->attribute("id")) {
        const auto found = file_by_id.find(*file_id);
        if (found != file_by_id.end()) {
          sound = found->second;
        }
      }
    }
    if (sound == nullptr) {
      continue;
    }
    if (!sound_start_for(v, *sound)) {
      trace_line("multiclip: the sound file \"" + sound->id + "\" of \"" + v.name +
                 "\" has no start under the chosen sound timecode to measure media delays from");
      continue;
    }
    const std::optional<std::int64_t> v_start = start_of(v);
    if (!v_start) {
      continue;
    }

    const std::vector<std::size_t> candidates =
        index.candidates(v_position, TimecodeRange{*v_start, v.duration}, most_candidates);
    if (candidates.empty()) {
      continue;
    }

    // The group in angle order; members equal in both keys keep their
    // candidate order, so a run is reproducible.
    std::vector<std::size_t> group{v_position};
    group.insert(group.end(), candidates.begin(), candidates.end());
    std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
      const ClipRecord& ra = bin_video_clips[a];
      const ClipRecord& rb = bin_video_clips[b];
      if (ra.defaultangle != rb.defaultangle) {
        return ra.defaultangle < rb.defaultangle;
      }
      return ra.name < rb.name;
    });
    result.last_members = group;

    std::size_t base_position = v_position;
    if (bin_video_clips[group.front()].defaultangle < v.defaultangle) {
      base_position = group.front();
    }
    const ClipRecord& base = bin_video_clips[base_position];
    const std::string number = std::to_string(clip_position);

    // A multiclip clip needs a base merged clip with an id and a picture clip
    // item with `fielddominance` to hold the `multiclip` element; without them
    // the group is left out before anything is added.
    if (!base.merged_clip) {
      trace_line("multiclip " + number + ": the base clip \"" + base.name +
                 "\" has no merged clip; the group is skipped");
      continue;
    }
    merged = *base.merged_clip;
    const std::optional<std::string> base_id = merged.attribute("id");
    if (!base_id) {
      trace_line("multiclip " + number + ": the merged clip of \"" + base.name +
                 "\" has no id; the group is skipped");
      continue;
    }
    if (!merged.first_match("./media/video/track/clipitem/fielddominance")) {
      trace_line("multiclip " + number + ": the merged clip of \"" + base.name +
                 "\" has no picture clip item with fielddominance; the group is skipped");
      continue;
    }

    // The angles: copies of the members' merged clips, in group order.
    std::vector<Node> angles;
    std::vector<std::int64_t> media_delays;
    for (std::size_t member : group) {
      const ClipRecord& record = bin_video_clips[member];
      if (!record.merged_clip) {
        trace_line("multiclip " + number + ": \"" + record.name +
                   "\" has no merged clip and gets no angle");
        continue;
      }
      angles.push_back(record.merged_clip->deep_copy());
      // Every member has a start: v was asked for candidates by its start, and
      // only records with a start are candidates.
      media_delays.push_back(clamped_difference(start_of(record).value_or(0),
                                                sound_start_for(record, *sound).value_or(0)));
    }

    // The multiclip clip.
    Node mc = merged.deep_copy();
    if (std::optional<Node> update = mc.first_match("./updatebehavior")) {
      update->set_text_content("add");
    }
    bin_children.append_child(mc);
    const std::string new_id = *base_id + " Multiclip" + number;
    mc.set_attribute("id", new_id);

    if (const std::optional<Node> picture_item = mc.first_match("./media/video/track/clipitem")) {
      append_to_id(*picture_item, "6");
    }
    for (Node sound_item : mc.all_matches("./media/audio/track/clipitem")) {
      append_to_id(sound_item, "6");
    }
    for (Node reference : mc.select_all("linkclipref")) {
      append_to_text(reference, "6");
    }
    // Nothing refers into the fresh copy, so what it drops is freed at once.
    mc.select_all("defaultangle").erase();

    std::vector<std::int64_t> durations;
    for (std::size_t j = 0; j < angles.size(); ++j) {
      Node angle = angles[j];
      if (const std::optional<Node> duration = angle.first_match("./duration")) {
        durations.push_back(catalogue::leading_integer(duration->text_content()));
      } else {
        trace_line("multiclip " + number + ": angle " + std::to_string(j + 1) + " has no duration");
      }
      append_to_id(angle, "4");
      const std::string suffix = "4" + std::to_string(j + 1);
      if (const std::optional<Node> picture_item =
              angle.first_match("./media/video/track/clipitem")) {
        append_to_id(*picture_item, suffix);
      }
      for (Node sound_item : angle.all_matches("./media/audio/track/clipitem")) {
        append_to_id(sound_item, suffix);
      }
      for (Node reference : angle.select_all("linkclipref")) {
        append_to_text(reference, suffix);
      }
    }

    // The multiclip element and the media delay of the first angle, right
    // after the picture clip item's fielddominance.
    const Node m = new_multiclip_element(mc, number, new_id);
    if (const std::optional<Node> field_dominance =
            mc.first_match("./media/video/track/clipitem/fielddominance")) {
      field_dominance->insert_after(
          document::NodeList({m, mc.new_text(" "),
                              mc.new_element("mediadelay", std::to_string(media_delays.front()))}));
    } else {
      trace_line("multiclip " + number +
                 ": its picture clip item has no fielddominance to place the multiclip after");
    }

    const document::NodeList sound_histories =
        mc.all_matches("./media/audio/track/clipitem/itemhistory");
    for (Node history : sound_histories) {
      const Node reference = mc.new_element("multiclip");
      reference.set_attribute("id", "Multiclip " + number + " ");
      history.insert_after(
          document::NodeList({mc.new_element("mediadelay", "0"), mc.new_text(" "), reference}));
    }
    if (sound_histories.empty() && !mc.all_matches("./media/audio/track/clipitem").empty()) {
      trace_line("multiclip " + number +
                 ": its sound clip items have no itemhistory to place their media delay after");
    }

    Node angle_element = *m.child_element("angle");
    for (std::size_t j = 0; j < angles.size(); ++j) {
      if (j > 0) {
        const Node next_angle = mc.new_element("angle");
        angle_element.insert_after(next_angle);
        angle_element = next_angle;
      }
      angle_element.append_child(angles[j]);
      if (std::optional<Node> history =
              angle_element.first_match("./clip/media/video/track/clipitem/itemhistory")) {
        history->insert_after(mc.new_element("mediadelay", std::to_string(media_delays[j])));
      } else {
        trace_line("multiclip " + number + ": angle " + std::to_string(j + 1) +
                   " has no picture itemhistory; its media delay is left out");
      }
    }

    std::string line = "Multiclip " + number + " contains the clip angles ";
    for (std::size_t k = 0; k < group.size(); ++k) {
      line += (k == 0 ? "\"" : " and \"") + bin_video_clips[group[k]].name + "\"";
    }
    result.lines.push_back(line);

    // Timing reset: the multiclip and its angles play from their start.
    set_texts(mc.select_all("in"), "-1");
    set_texts(mc.select_all("out"), "-1");
    set_texts(mc.select_all("start"), "0");
    if (!durations.empty()) {
      set_texts(mc.select_all("end"),
                std::to_string(*std::max_element(durations.begin(), durations.end())));
    } else {
      trace_line("multiclip " + number + ": no angle has a duration; end marks are kept");
    }
    set_texts(mc.select_all("ismasterclip"), "FALSE");
    set_texts(mc.select_all("syncoffset"), "0");

    for (std::size_t member : group) {
      bin_video_clips[member].used_in_multiclip = true;
      index.remove(member);
    }
    result.last_angles = angles;
    trace_line(line + ", as " + new_id);
  }
  return result;
}

}  // namespace pairloom::multiclips
