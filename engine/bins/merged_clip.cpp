/*
 * Turns a picture clip element into a merged clip in place: the sound record's tracks are copied,
 * the copies get marks and links, and then the copies move into the clip. The two working values,
 * the track copies and one LinkSet, are made early and handed from step to step in a fixed order.
 * Link references are written with the suffix "5" from the start, while the clip items themselves
 * get it only in the last step, once they all sit below the clip. The outcome is also noted in the
 * picture record.
 */
#include "engine/bins/merged_clip.h"

#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/bins/file_names.h"
#include "engine/document/held_markup.h"
#include "engine/document/partial_copy.h"
#include "engine/trace/trace.h"

namespace pairloom::bins {
namespace {

using document::Node;
using document::NodeList;

// An absent element is skipped, so callers pass a lookup's result straight in without testing it.
void set(const std::optional<Node>& node, std::string_view value) {
  if (node)
    node->set_text_content(value);
}

void set(const std::optional<Node>& node, std::int64_t value) {
  set(node, std::to_string(value));
}

void set_all(const NodeList& nodes, std::string_view value) {
  for (const Node& node : nodes)
    node.set_text_content(value);
}

// White space off both ends, as the log notes are taken.
std::string_view trimmed(std::string_view text) {
  // The length is given because the set ends in a NUL: built from the literal alone, the view
  // would stop before it and NULs would stay on the text.
  constexpr std::string_view space = std::string_view(" \t\n\v\f\r\0", 7);
  const auto first = text.find_first_not_of(space);
  // Text that is all white space, or empty, has no first character to keep, and substr at npos
  // would throw.
  if (first == std::string_view::npos)
    return {};
  const auto last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

// A track's clip item: its first "clipitem" child.
std::optional<Node> clip_item_of(const Node& track) {
  return track.child_element("clipitem");
}

// New empty elements of these names, in order, in `context`'s document.
NodeList empty_elements(const Node& context, std::initializer_list<std::string_view> names) {
  NodeList elements;
  for (const std::string_view name : names)
    elements.push_back(context.new_element(name));
  return elements;
}

// Inserts empty elements directly after the item's "name" when it has no
// "in" (left out when it has no "name" either).
void insert_missing_marks(const Node& item, std::initializer_list<std::string_view> marks) {
  // "in" stands for the whole set of marks: an item that has it is left as it is, even when
  // another mark is absent.
  if (item.child_element("in"))
    return;
  if (const auto name = item.child_element("name")) {
    name->insert_after(empty_elements(item, marks));
    trace::line("Inserted missing in and out marks");
  }
}

// The first clip item of the working track copies that has `path`.
std::optional<Node> first_in_tracks(const NodeList& tracks, std::string_view path) {
  // The path is relative to the clip item. The first track in list order that has the element
  // decides, even when its text is empty.
  const std::string query = "clipitem/" + std::string(path);
  for (const Node& track : tracks) {
    if (auto found = track.first_match(query))
      return found;
  }
  return std::nullopt;
}

// The sound clip's log notes and comments replace the clip's.
void transfer_log_notes(const Node& clip, const catalogue::ClipRecord& sound,
                        const NodeList& tracks) {
  // An existing description is overwritten with the record's text. A new one is made only when one
  // of the sound's tracks has the element, and it needs the clip's "scene" as its anchor.
  if (const auto description = clip.first_match("logginginfo/description")) {
    description->set_text_content(sound.description);
  } else if (first_in_tracks(tracks, "logginginfo/description")) {
    if (const auto scene = clip.first_match("logginginfo/scene")) {
      scene->insert_before(clip.new_element("description", sound.description));
    }
  }
  set(clip.first_match("logginginfo/scene"), sound.scene);
  set(clip.first_match("logginginfo/shottake"), sound.shottake);
  set(clip.first_match("logginginfo/lognote"), sound.lognote);
  // Read from the track copies, not from the record; when no track has it, the clip keeps its own
  // value.
  if (const auto good = first_in_tracks(tracks, "logginginfo/good")) {
    set(clip.first_match("logginginfo/good"), good->text_content());
  }
  // These four are only overwritten, never created: both a track and the clip must have the
  // element.
  for (const std::string_view comment :
       {"mastercomment1", "mastercomment2", "mastercomment3", "mastercomment4"}) {
    const std::string path = "comments/" + std::string(comment);
    if (const auto source = first_in_tracks(tracks, path)) {
      set(clip.first_match(path), trimmed(source->text_content()));
    }
  }
  // Unlike the master comments, these two are created when the clip lacks them, provided it has a
  // "mastercomment4" to follow.
  for (const std::string_view comment : {"clipcommenta", "clipcommentb"}) {
    const std::string path = "comments/" + std::string(comment);
    const auto source = first_in_tracks(tracks, path);
    if (!source)
      continue;
    // trimmed returns a view into its argument, so the text is copied before later statements use
    // it.
    const std::string text(trimmed(source->text_content()));
    if (const auto own = clip.first_match(path)) {
      own->set_text_content(text);
    } else if (const auto anchor = clip.first_match("comments/mastercomment4")) {
      anchor->insert_after(clip.new_element(comment, text));
    }
  }
}

// Ids keep the order of the items. link_set_nodes pairs sound ids with group indexes by position,
// so a skipped item moves the later ones up.
std::vector<std::string> ids_of(const NodeList& items) {
  std::vector<std::string> ids;
  ids.reserve(items.size());
  for (const Node& item : items) {
    // A clip item without id cannot be linked to.
    if (auto id = item.attribute("id"))
      ids.push_back(std::move(*id));
  }
  return ids;
}

}  // namespace

void mark_bins_synced(const Node& clip, std::size_t number_of_enclosing_bins) {
  set(clip.child_element("updatebehavior"), "add");
  const auto grandparent = [](const Node& node) -> std::optional<Node> {
    const auto parent = node.parent();
    return parent ? parent->parent() : std::nullopt;
  };
  std::optional<Node> bin = grandparent(clip);
  for (std::size_t level = 0; level < number_of_enclosing_bins && bin; ++level) {
    const auto behaviour = bin->child_element("updatebehavior");
    // Renaming hangs on the same test as marking, so a bin that already says "add" in the input is
    // not renamed either.
    if (behaviour && behaviour->text_content() != "add") {
      behaviour->set_text_content("add");
      if (const auto name = bin->child_element("name")) {
        name->set_text_content(name->text_content() + " Synced");
      }
    }
    // The climb goes on past a bin that was left alone, since an outer bin may still need marking.
    bin = grandparent(*bin);
  }
}

std::string merged_clip_name(const catalogue::ClipRecord& picture,
                             const catalogue::ClipRecord& sound, const MergedClipOptions& options) {
  std::string name =
      name_without_extension(options.use_video_clip_name ? picture.name : sound.name);
  if (options.add_synced_to_clip_name)
    name += " Synced";
  return name;
}

NodeList link_set_nodes(const Node& context, const LinkSet& ids) {
  NodeList nodes;
  nodes.push_back(context.new_text("\n"));
  const auto add_link = [&](const std::string& id, const std::string* group_index) {
    const Node link = context.new_element("link");
    link.append_text("\n");
    link.append_element("linkclipref", id + "5");
    link.append_text("\n");
    if (group_index != nullptr) {
      link.append_element("groupindex", *group_index);
      link.append_text("\n");
    }
    nodes.push_back(link);
    nodes.push_back(context.new_text("\n"));
  };
  for (const std::string& id : ids.picture_ids)
    add_link(id, nullptr);
  const std::size_t n = ids.sound_ids.size();
  // The list holds the group indexes of all items in a row, n for each item when every item links
  // to all n. With n = 3 the links to self are at 0, 4 and 8: for i = 1, 1 * 3 + 1 = 4.
  for (std::size_t i = 0; i < n; ++i) {
    // The group index of the item's link to itself, when the list reaches it.
    const std::size_t own = i * n + i;
    // A list shorter than n * n is allowed: with n = 2 and three indexes, item 0 reads position 0,
    // while item 1 wants position 3 and gets no "groupindex".
    const bool indexed = !ids.group_indexes.empty() && own < ids.group_indexes.size();
    add_link(ids.sound_ids[i], indexed ? &ids.group_indexes[own] : nullptr);
  }
  return nodes;
}

namespace {

// Bins marked for import, mono layouts, no source channels.
void prepare_clip(const Node& clip, const catalogue::ClipRecord& picture) {
  // Runs while the clip holds only its own media, so the layouts and source channels of the
  // sound's tracks are not touched by the two edits below.
  mark_bins_synced(clip, picture.enclosing_bins.size());
  set_all(clip.select_all("media/audio/layout"), "mono");
  clip.select_all("media/audio/audiochannel/sourcechannel").erase();
}

// The working copies of the sound's tracks, without their links (the link
// set takes their place); all edits go to them.
NodeList copy_sound_tracks(catalogue::ClipRecord& sound) {
  std::vector<Node> copies;
  copies.reserve(sound.track_nodes.size());
  for (const Node& track : sound.track_nodes)
    copies.push_back(document::deep_copy_without(track, "link"));
  NodeList tracks(std::move(copies));
  sound.track_nodes_copy = tracks;
  return tracks;
}

// The link set that joins every clip item of the result, its group indexes
// those of the sound's own tracks. The old links of the clip go (the working
// tracks were copied without theirs).
LinkSet take_link_set(const Node& clip, const catalogue::ClipRecord& sound,
                      const NodeList& sound_tracks) {
  // Must come before any new link set is placed, or the new links would be erased with the old
  // ones.
  clip.select_all("link").erase();
  LinkSet links;
  // Read from the record's own tracks, because the working copies were made without their links.
  for (const Node& track : sound.track_nodes) {
    for (const Node& index : track.select_all("link/groupindex")) {
      links.group_indexes.push_back(index.text_content());
    }
  }
  for (const Node& track : sound_tracks) {
    for (std::string& id : ids_of(track.all_matches("clipitem")))
      links.sound_ids.push_back(std::move(id));
  }
  // Taken before the sound tracks enter the clip; later, this search would find their items too
  // and link them twice. The clip items of the camera's sound are included here.
  links.picture_ids = ids_of(clip.select_all("clipitem"));
  return links;
}

// One sound clip item: marks, offset, master clip, layout, links. Every place
// gets its own new nodes of the link set.
void place_sound_item(const Node& clip, const Node& item, const SyncTiming& timing,
                      const std::string& merged_id, bool only_track, const LinkSet& links) {
  insert_missing_marks(item, {"in", "out", "start", "end"});
  set(item.child_element("in"), timing.item_in);
  set(item.child_element("out"), timing.item_out);
  set(item.child_element("start"), timing.audio_start);
  set(item.child_element("end"), timing.audio_end);
  // Looked up after the marks were inserted, so that a new "end" can serve as the anchor below.
  const auto end = item.child_element("end");
  if (const auto offset = item.child_element("syncoffset")) {
    offset->set_text_content(std::to_string(timing.syncoffset));
  } else if (end) {
    end->insert_after(clip.new_element("syncoffset", std::to_string(timing.syncoffset)));
  }
  // When "syncoffset" and "masterclipid" are both new, each goes directly after "end", which
  // leaves "masterclipid" first.
  if (const auto master = item.child_element("masterclipid")) {
    master->set_text_content(merged_id);
  } else if (end) {
    end->insert_after(clip.new_element("masterclipid", merged_id));
  }
  // The layout is changed only for a sound with a single track; with two or more tracks it stays
  // as the copy has it.
  if (only_track) {
    if (const auto layout = item.first_match("file/media/audio/layout")) {
      layout->set_text_content("mono");
    } else if (const auto audio = item.first_match("file/media/audio")) {
      audio->append_element("layout", "mono");
    }
  }
  if (const auto source_track = item.child_element("sourcetrack")) {
    source_track->insert_after(link_set_nodes(clip, links));
  }
}

void place_sound_items(const Node& clip, const NodeList& sound_tracks, const SyncTiming& timing,
                       const std::string& merged_id, const LinkSet& links) {
  for (const Node& track : sound_tracks) {
    // Marks and links go to the first clip item of each track; a track without one is passed over.
    if (const auto item = clip_item_of(track)) {
      place_sound_item(clip, *item, timing, merged_id, sound_tracks.size() == 1, links);
    }
  }
}

// The clip's id, name, length and marks.
void name_and_mark_clip(const Node& clip, catalogue::ClipRecord& picture,
                        const catalogue::ClipRecord& sound, const SyncTiming& timing,
                        const MergedClipOptions& options, const std::string& merged_id) {
  clip.set_attribute("id", merged_id);
  picture.synced_clip_id = merged_id;
  // Built from the names in the records, not from the clip's "name" element, so a suffix already
  // in that element is not doubled.
  const std::string name = merged_clip_name(picture, sound, options);
  set(clip.child_element("name"), name);
  picture.new_name = name;
  set(clip.child_element("duration"), timing.clip_duration);
  insert_missing_marks(clip, {"in", "out"});
  set(clip.child_element("in"), timing.clip_in);
  set(clip.child_element("out"), timing.clip_out);
}

// The picture clip item: its place in the clip and its links.
void place_picture_item(const Node& clip, const SyncTiming& timing, const LinkSet& links) {
  const auto item = clip.first_match("media/video/track/clipitem");
  if (!item)
    return;
  // Tests "start" rather than "in", because the picture item's own "in" and "out" are left as they
  // are and only its place in the clip is set.
  if (!item->child_element("start")) {
    if (const auto item_name = item->child_element("name")) {
      item_name->insert_after(empty_elements(clip, {"start", "end"}));
    }
  }
  set(item->child_element("start"), timing.video_start);
  set(item->child_element("end"), timing.video_end);
  if (const auto source_track = item->child_element("sourcetrack")) {
    source_track->insert_after(link_set_nodes(clip, links));
  } else if (const auto file = item->child_element("file")) {
    file->insert_after(link_set_nodes(clip, links));
  }
}

// The camera's sound stays in step with the picture, is linked, and the
// working tracks follow it.
void join_camera_sound(const Node& clip, const NodeList& camera_tracks,
                       const NodeList& sound_tracks, const SyncTiming& timing,
                       const LinkSet& links) {
  set(clip.first_match("media/audio/in"), timing.audio_in);
  set(clip.first_match("media/audio/out"), timing.audio_out);
  // Missing marks are inserted first, since the edits below reach only elements that exist.
  for (const Node& track : camera_tracks) {
    if (const auto item = clip_item_of(track)) {
      insert_missing_marks(*item, {"in", "out", "start", "end"});
    }
  }
  // These four edits reach every audio clip item below the clip, so they must run before the sound
  // tracks are inserted. Afterwards they would overwrite the marks place_sound_item gave the
  // copies, and the sound would lose its offset against the picture.
  set_all(clip.select_all("media/audio/track/clipitem/in"), std::to_string(timing.clip_in));
  set_all(clip.select_all("media/audio/track/clipitem/out"), std::to_string(timing.clip_out));
  set_all(clip.select_all("media/audio/track/clipitem/start"), std::to_string(timing.video_start));
  set_all(clip.select_all("media/audio/track/clipitem/end"), std::to_string(timing.video_end));
  for (const Node& track : camera_tracks) {
    if (const auto item = clip_item_of(track))
      item->append_child(link_set_nodes(clip, links));
  }
  // The working tracks are discarded after this: they enter the clip
  // themselves, which is the same as entering as copies.
  camera_tracks.last()->insert_after(sound_tracks);
}

// The sound section: the camera's tracks followed by the working tracks, or,
// without camera sound, a new "audio" directly after "video" holding them.
void place_sound_section(const Node& clip, const NodeList& sound_tracks, const SyncTiming& timing,
                         std::int64_t camera_sound_count, const LinkSet& links) {
  const NodeList camera_tracks = clip.all_matches("media/audio/track");
  // The count alone is not enough: join_camera_sound inserts after the last camera track, so there
  // must be at least one. A clip counted as having camera sound but without tracks gets the new
  // section.
  if (camera_sound_count != 0 && !camera_tracks.empty()) {
    join_camera_sound(clip, camera_tracks, sound_tracks, timing, links);
  } else if (const auto video = clip.first_match("media/video")) {
    const Node audio = clip.new_element("audio");
    audio.append_element("in", std::to_string(timing.audio_in));
    const Node out = audio.append_element("out", std::to_string(timing.audio_out));
    video->insert_after(audio);
    // Inserting after "out" gives the section the order "in", "out", tracks.
    out.insert_after(sound_tracks);
  }
}

// Roll name, master clip ids and the clip item ids of the result.
void finish_ids(const Node& clip, catalogue::ClipRecord& picture, catalogue::ClipRecord& sound,
                const std::string& merged_id) {
  picture.sound_rollname = sound.source_reelname;
  // The record lets go of the working copies, which belong to the clip from here on.
  sound.track_nodes_copy.reset();
  set_all(clip.select_all("masterclipid"), merged_id);
  // Must run once, with all tracks in the clip: an item "clipitem-7" becomes "clipitem-75", the
  // text the links to it already hold. A second pass would break every link.
  for (const Node& item : clip.select_all("clipitem")) {
    if (const auto id = item.attribute("id"))
      item.set_attribute("id", *id + "5");
  }
  picture.merged_clip = clip;
  if (trace::enabled()) {
    trace::line("Merged clip \"" + picture.new_name.value_or("") + "\" (" +
                picture.synced_clip_id.value_or("") + "), sound roll \"" +
                picture.sound_rollname.value_or("") + "\"");
  }
}

}  // namespace

void build_merged_clip(const Node& clip, catalogue::ClipRecord& picture,
                       catalogue::ClipRecord& sound, const SyncTiming& timing,
                       std::int64_t camera_sound_count, const MergedClipOptions& options,
                       const std::string& merged_id) {
  // The order matters: links are gathered before new ones are placed, the copies are finished
  // before they enter the clip, and the ids change last.
  prepare_clip(clip, picture);
  const NodeList sound_tracks = copy_sound_tracks(sound);
  const LinkSet links = take_link_set(clip, sound, sound_tracks);
  place_sound_items(clip, sound_tracks, timing, merged_id, links);
  name_and_mark_clip(clip, picture, sound, timing, options, merged_id);
  if (options.lognotes == LogNotesSource::sound)
    transfer_log_notes(clip, sound, sound_tracks);
  place_picture_item(clip, timing, links);
  place_sound_section(clip, sound_tracks, timing, camera_sound_count, links);
  finish_ids(clip, picture, sound, merged_id);
  // Left to the end because finish_ids still edits elements inside these tracks.
  if (options.hold_sound_tracks_as_markup) {
    document::hold_as_markup(sound_tracks);
  }
}

// Uses the plain suffix without checking whether another clip has that id; MergedIds does that for
// callers that pass an id.
void build_merged_clip(const Node& clip, catalogue::ClipRecord& picture,
                       catalogue::ClipRecord& sound, const SyncTiming& timing,
                       std::int64_t camera_sound_count, const MergedClipOptions& options) {
  build_merged_clip(clip, picture, sound, timing, camera_sound_count, options,
                    picture.clip_id + "5");
}

}  // namespace pairloom::bins
