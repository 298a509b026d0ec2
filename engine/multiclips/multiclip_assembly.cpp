// Grouping merged clips into multiclips: the overlap search over the picture
// records, the multiclip clip built from its base merged clip, and the angles.

#include "engine/multiclips/multiclip_assembly.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/file_record.h"
#include "engine/catalogue/leading_integer.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/document/document.h"
#include "engine/document/held_markup.h"
#include "engine/multiclips/overlap_index.h"
#include "engine/timecode/frame_arithmetic.h"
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

// Appends `suffix` to the element's `id`; an element without one is left as it
// is (there is no id to extend) and the trace says so.
void append_to_id(Node element, std::string_view suffix) {
  const std::optional<std::string> id = element.attribute("id");
  if (!id) {
    if (trace::enabled()) {
      trace::line("multiclip: a <" + element.name() + "> without an id keeps no suffix \"" +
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

// The angle copies of a group's merged clips, in group order, with each
// angle's media delay.
struct Angles {
  std::vector<Node> copies;
  std::vector<std::int64_t> media_delays;
};

// Appends `suffix` to the ids of a clip's picture clip item and sound clip
// items and to the text of its `linkclipref`s.
void append_to_clip_item_ids(const Node& clip, std::string_view suffix) {
  if (const std::optional<Node> picture_item =
          clip.select_first_child("media/video/track/clipitem")) {
    append_to_id(*picture_item, suffix);
  }
  for (Node sound_item : clip.select_children("media/audio/track/clipitem")) {
    append_to_id(sound_item, suffix);
  }
  for (Node reference : clip.select_all("linkclipref")) {
    append_to_text(reference, suffix);
  }
}

// Each finished angle's media, held as its markup.
void hold_media_as_markup(const std::vector<Node>& angles) {
  for (const Node& angle : angles) {
    if (const std::optional<Node> media = angle.child_element("media")) {
      document::hold_as_markup(document::NodeList({*media}));
    }
  }
}

// One run of the grouping over the picture records: the look-ups it builds
// once and the multiclips it adds one group at a time.
class MulticlipRun {
 public:
  MulticlipRun(const MulticlipInput& input, Node bin_children)
      : input_(input),
        pictures_(input.pictures),
        bin_children_(bin_children),
        sound_field_(input.sound_timecode.value_or(catalogue::TimecodeField::source)),
        index_(picture_ranges(), input.pictures, input.within_bin),
        most_candidates_(static_cast<std::size_t>(most_angles() - 1)) {
    // The first media file record of each id, for the sound of a merged
    // clip. A record without an id (empty) cannot be referred to.
    file_by_id_.reserve(input.files.size());
    for (const FileRecord& file : input.files) {
      if (!file.id.empty()) {
        file_by_id_.emplace(file.id, &file);
      }
    }
    if (!input.picture_timecode) {
      trace::line("multiclips: no picture timecode chosen, so no clip has a start");
    }
    if (trace::enabled()) {
      trace::line("Making multiclips of up to " + std::to_string(most_angles()) + " angles from " +
                  std::to_string(pictures_.size()) + " picture clips");
    }
  }

  // Makes the multiclip of the picture at `position` and the cameras that
  // overlap it, numbered `number`, when its merged clip, its sound and its
  // group allow one.
  void group_around(std::size_t position, const std::string& number) {
    const ClipRecord& picture = pictures_[position];
    if (picture.used_in_multiclip || !picture.merged_clip) {
      return;
    }
    const FileRecord* sound = sound_file_of(*picture.merged_clip);
    if (sound == nullptr) {
      return;
    }
    if (!sound_start_for(picture, *sound)) {
      trace::line("multiclip: the sound file \"" + sound->id + "\" of \"" + picture.name +
                  "\" has no start under the chosen sound timecode to measure media delays from");
      return;
    }
    const std::optional<std::int64_t> start = start_of(picture);
    if (!start) {
      return;
    }
    const std::vector<std::size_t> candidates =
        index_.candidates(position, TimecodeRange{*start, picture.duration}, most_candidates_);
    if (candidates.empty()) {
      return;
    }
    const std::vector<std::size_t> group = in_angle_order(position, candidates);
    result_.last_members = group;

    std::size_t base_position = position;
    if (pictures_[group.front()].defaultangle < picture.defaultangle) {
      base_position = group.front();
    }
    const std::optional<std::string> base_id = usable_base_id(pictures_[base_position], number);
    if (!base_id) {
      return;
    }
    const Angles angles = copy_angles(group, *sound, number);
    add_multiclip(*pictures_[base_position].merged_clip, *base_id, group, angles, number);
  }

  MulticlipResult take_result() { return std::move(result_); }

 private:
  [[nodiscard]] std::int64_t most_angles() const {
    return std::max<std::int64_t>(input_.number_of_angles, 2);
  }

  // A picture's start under the chosen picture timecode; none without a
  // choice or when the picture lacks the timecode.
  [[nodiscard]] std::optional<std::int64_t> start_of(const ClipRecord& record) const {
    if (!input_.picture_timecode) {
      return std::nullopt;
    }
    return catalogue::frame_of(record, *input_.picture_timecode);
  }

  // The sound file's start under the chosen sound timecode, slipped by the
  // offset and counted in the member's picture frames, so that a media delay
  // is a difference of two picture positions even when the sound timecode
  // runs at another rate (30 fps sound beside 23.976 picture). Before the
  // choice the source timecode counts. None when the file lacks the timecode.
  [[nodiscard]] std::optional<std::int64_t> sound_start_for(const ClipRecord& record,
                                                            const FileRecord& sound) const {
    const std::optional<std::int64_t> frame = catalogue::frame_of(sound, sound_field_);
    const std::optional<std::int64_t> sound_timebase = catalogue::timebase_of(sound, sound_field_);
    const std::optional<std::int64_t> picture_timebase =
        input_.picture_timecode ? catalogue::timebase_of(record, *input_.picture_timecode)
                                : std::nullopt;
    if (!frame) {
      return std::nullopt;
    }
    const std::int64_t offset =
        input_.offsets ? input_.offsets->of(record) : input_.offset_adjustment;
    const std::optional<std::int64_t> slipped = timecode::checked_add(*frame, offset);
    if (!slipped || !sound_timebase || !picture_timebase) {
      return slipped;
    }
    return timecode::to_picture_frames(*slipped, *sound_timebase, *picture_timebase);
  }

  // Each picture's span under the chosen timecode; none for a picture
  // without a start or already used in a multiclip.
  [[nodiscard]] std::vector<std::optional<TimecodeRange>> picture_ranges() const {
    std::vector<std::optional<TimecodeRange>> ranges(pictures_.size());
    for (std::size_t position = 0; position < pictures_.size(); ++position) {
      const ClipRecord& record = pictures_[position];
      const std::optional<std::int64_t> start = start_of(record);
      if (start && !record.used_in_multiclip) {
        ranges[position] = TimecodeRange{*start, record.duration};
      }
    }
    return ranges;
  }

  // The media file of the merged clip's last sound clip item; none when it
  // has no sound clip item or its file is not catalogued.
  [[nodiscard]] const FileRecord* sound_file_of(const Node& merged) const {
    const std::optional<Node> sound_file =
        merged.select_children("media/audio/track/clipitem/file").last();
    if (!sound_file) {
      return nullptr;
    }
    const std::optional<std::string> file_id = sound_file->attribute("id");
    if (!file_id) {
      return nullptr;
    }
    const auto found = file_by_id_.find(*file_id);
    return found != file_by_id_.end() ? found->second : nullptr;
  }

  // The picture and its candidates in angle order; members equal in both
  // keys keep their candidate order, so a run is reproducible.
  [[nodiscard]] std::vector<std::size_t> in_angle_order(
      std::size_t position, const std::vector<std::size_t>& candidates) const {
    std::vector<std::size_t> group{position};
    group.insert(group.end(), candidates.begin(), candidates.end());
    std::stable_sort(group.begin(), group.end(), [this](std::size_t left, std::size_t right) {
      const ClipRecord& left_record = pictures_[left];
      const ClipRecord& right_record = pictures_[right];
      if (left_record.defaultangle != right_record.defaultangle) {
        return left_record.defaultangle < right_record.defaultangle;
      }
      return left_record.name < right_record.name;
    });
    return group;
  }

  // The id of the base's merged clip. A multiclip clip needs a base merged
  // clip with an id and a picture clip item with `fielddominance` to hold the
  // `multiclip` element; without them the group is left out before anything
  // is added, and there is no id.
  [[nodiscard]] static std::optional<std::string> usable_base_id(const ClipRecord& base,
                                                                 const std::string& number) {
    if (!base.merged_clip) {
      trace::line("multiclip " + number + ": the base clip \"" + base.name +
                  "\" has no merged clip; the group is skipped");
      return std::nullopt;
    }
    const std::optional<std::string> base_id = base.merged_clip->attribute("id");
    if (!base_id) {
      trace::line("multiclip " + number + ": the merged clip of \"" + base.name +
                  "\" has no id; the group is skipped");
      return std::nullopt;
    }
    if (!base.merged_clip->select_first_child("media/video/track/clipitem/fielddominance")) {
      trace::line("multiclip " + number + ": the merged clip of \"" + base.name +
                  "\" has no picture clip item with fielddominance; the group is skipped");
      return std::nullopt;
    }
    return base_id;
  }

  // The angles: copies of the members' merged clips, in group order, each
  // with its picture start less the sound's start.
  [[nodiscard]] Angles copy_angles(const std::vector<std::size_t>& group, const FileRecord& sound,
                                   const std::string& number) const {
    Angles angles;
    for (const std::size_t member : group) {
      const ClipRecord& record = pictures_[member];
      if (!record.merged_clip) {
        trace::line("multiclip " + number + ": \"" + record.name +
                    "\" has no merged clip and gets no angle");
        continue;
      }
      angles.copies.push_back(record.merged_clip->deep_copy());
      // Every member has a start: the picture was asked for candidates by its
      // start, and only records with a start are candidates.
      angles.media_delays.push_back(timecode::saturating_sub(
          start_of(record).value_or(0), sound_start_for(record, sound).value_or(0)));
    }
    return angles;
  }

  // Adds the multiclip clip of `group`, a copy of the base's merged clip, to
  // the "Multiclips" bin, marks the members used and records its line.
  void add_multiclip(const Node& base_clip, const std::string& base_id,
                     const std::vector<std::size_t>& group, const Angles& angles,
                     const std::string& number) {
    const std::string new_id = base_id + " Multiclip" + number;
    const Node multiclip_clip = new_multiclip_clip(base_clip, new_id);
    const std::vector<std::int64_t> durations = suffix_angles(angles.copies, number);
    const Node multiclip =
        place_multiclip_element(multiclip_clip, number, new_id, angles.media_delays.front());
    place_sound_media_delays(multiclip_clip, number);
    place_angles(multiclip_clip, multiclip, angles, number);

    std::string line = "Multiclip " + number + " contains the clip angles ";
    for (std::size_t k = 0; k < group.size(); ++k) {
      line += (k == 0 ? "\"" : " and \"") + pictures_[group[k]].name + "\"";
    }
    result_.lines.push_back(line);
    result_.groups.push_back({number, group});

    reset_timing(multiclip_clip, durations, number);
    for (const std::size_t member : group) {
      pictures_[member].used_in_multiclip = true;
      index_.remove(member);
    }
    if (input_.hold_angles_as_markup) {
      hold_media_as_markup(angles.copies);
    }
    result_.last_angles = angles.copies;
    trace::line(line + ", as " + new_id);
  }

  // The multiclip clip: a copy of the base merged clip, in the bin, with the
  // new id, "6" on its clip items' ids and no `defaultangle`.
  [[nodiscard]] Node new_multiclip_clip(const Node& base_clip, const std::string& new_id) const {
    Node multiclip_clip = base_clip.deep_copy();
    if (std::optional<Node> update = multiclip_clip.select_first_child("updatebehavior")) {
      update->set_text_content("add");
    }
    bin_children_.append_child(multiclip_clip);
    multiclip_clip.set_attribute("id", new_id);
    append_to_clip_item_ids(multiclip_clip, "6");
    // Nothing refers into the fresh copy, so what it drops is freed at once.
    multiclip_clip.select_all("defaultangle").erase();
    return multiclip_clip;
  }

  // Gives each angle "4" on its id and "4" and its number on its clip items'
  // ids. Returns the angles' durations (an angle without one is left out).
  [[nodiscard]] static std::vector<std::int64_t> suffix_angles(const std::vector<Node>& angles,
                                                               const std::string& number) {
    std::vector<std::int64_t> durations;
    for (std::size_t j = 0; j < angles.size(); ++j) {
      const Node& angle = angles[j];
      if (const std::optional<Node> duration = angle.select_first_child("duration")) {
        durations.push_back(catalogue::leading_integer(duration->text_content()));
      } else {
        trace::line("multiclip " + number + ": angle " + std::to_string(j + 1) +
                    " has no duration");
      }
      append_to_id(angle, "4");
      append_to_clip_item_ids(angle, "4" + std::to_string(j + 1));
    }
    return durations;
  }

  // The multiclip element and the media delay of the first angle, right
  // after the picture clip item's fielddominance. Returns the element,
  // which holds one empty "angle".
  static Node place_multiclip_element(const Node& multiclip_clip, const std::string& number,
                                      const std::string& new_id, std::int64_t first_delay) {
    const Node multiclip = new_multiclip_element(multiclip_clip, number, new_id);
    if (const std::optional<Node> field_dominance =
            multiclip_clip.select_first_child("media/video/track/clipitem/fielddominance")) {
      field_dominance->insert_after(document::NodeList(
          {multiclip, multiclip_clip.new_text(" "),
           multiclip_clip.new_element("mediadelay", std::to_string(first_delay))}));
    } else {
      trace::line("multiclip " + number +
                  ": its picture clip item has no fielddominance to place the multiclip after");
    }
    return multiclip;
  }

  // A media delay of 0 and a reference to the multiclip after each sound
  // clip item's itemhistory.
  static void place_sound_media_delays(const Node& multiclip_clip, const std::string& number) {
    const document::NodeList sound_histories =
        multiclip_clip.select_children("media/audio/track/clipitem/itemhistory");
    for (Node history : sound_histories) {
      const Node reference = multiclip_clip.new_element("multiclip");
      reference.set_attribute("id", "Multiclip " + number + " ");
      history.insert_after(document::NodeList({multiclip_clip.new_element("mediadelay", "0"),
                                               multiclip_clip.new_text(" "), reference}));
    }
    if (sound_histories.empty() &&
        !multiclip_clip.select_children("media/audio/track/clipitem").empty()) {
      trace::line("multiclip " + number +
                  ": its sound clip items have no itemhistory to place their media delay after");
    }
  }

  // One `angle` element per angle copy, the first the multiclip's own empty
  // one, each copy with its media delay after its picture itemhistory.
  static void place_angles(const Node& multiclip_clip, const Node& multiclip, const Angles& angles,
                           const std::string& number) {
    Node angle_element = *multiclip.child_element("angle");
    for (std::size_t j = 0; j < angles.copies.size(); ++j) {
      if (j > 0) {
        const Node next_angle = multiclip_clip.new_element("angle");
        angle_element.insert_after(next_angle);
        angle_element = next_angle;
      }
      angle_element.append_child(angles.copies[j]);
      if (std::optional<Node> history =
              angle_element.select_first_child("clip/media/video/track/clipitem/itemhistory")) {
        history->insert_after(
            multiclip_clip.new_element("mediadelay", std::to_string(angles.media_delays[j])));
      } else {
        trace::line("multiclip " + number + ": angle " + std::to_string(j + 1) +
                    " has no picture itemhistory; its media delay is left out");
      }
    }
  }

  // Timing reset: the multiclip and its angles play from their start to the
  // longest angle's duration. One walk finds the elements to reset.
  static void reset_timing(const Node& multiclip_clip, const std::vector<std::int64_t>& durations,
                           const std::string& number) {
    std::optional<std::string> end;
    if (!durations.empty()) {
      end = std::to_string(*std::max_element(durations.begin(), durations.end()));
    } else {
      trace::line("multiclip " + number + ": no angle has a duration; end marks are kept");
    }
    const std::vector<std::optional<std::string>> texts{"-1", "-1", "0", end, "FALSE", "0"};
    const std::vector<document::NodeList> found =
        multiclip_clip.select_each({"in", "out", "start", "end", "ismasterclip", "syncoffset"});
    for (std::size_t k = 0; k < texts.size(); ++k) {
      if (texts[k]) {
        set_texts(found[k], *texts[k]);
      }
    }
  }

  const MulticlipInput& input_;
  std::vector<ClipRecord>& pictures_;
  Node bin_children_;
  catalogue::TimecodeField sound_field_;
  std::unordered_map<std::string_view, const FileRecord*> file_by_id_;
  CameraIndex index_;
  std::size_t most_candidates_;
  MulticlipResult result_;
};

}  // namespace

MulticlipResult make_multiclips(const MulticlipInput& input, OperationHost& host) {
  std::optional<Node> xmeml = input.working_copy.first_match("xmeml");
  if (!xmeml) {
    trace::line("multiclips: the working copy has no xmeml element");
    return {};
  }
  // The import options and the "Multiclips" bin, added also when no
  // multiclip is made.
  const Node bin_children = append_multiclip_bin(*xmeml);

  const std::int64_t total = static_cast<std::int64_t>(input.pictures.size());
  host.progress_start(progress_heading, total);
  const bool watched = host.watched();
  MulticlipRun run(input, bin_children);
  std::int64_t clip_position = 0;
  for (std::size_t position = 0; position < input.pictures.size(); ++position) {
    ++clip_position;
    if (watched) {
      host.progress_advance();
      host.progress_message(std::string(progress_heading) + " Clip " +
                            std::to_string(clip_position) + " of " + std::to_string(total) + "\n");
    }
    run.group_around(position, std::to_string(clip_position));
  }
  return run.take_result();
}

}  // namespace pairloom::multiclips
