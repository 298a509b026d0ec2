/*
 * Turns one clip element at a time into a record and appends it to the picture or the sound list,
 * or writes a report line when that fails. The free functions work out where a clip lies: its
 * bin's name, path and identifiers, and whether it is nested in a multiclip or another clip. The
 * cataloguer then reads the element's fields, adds the bin data and looks up the media file, whose
 * timecodes are copied in. A record reaches its list only after the file is found, so a failed
 * lookup leaves the lists and audio totals untouched.
 */
#include "engine/catalogue/clip_cataloguing.h"

#include <algorithm>
#include <utility>

#include "engine/catalogue/child_path.h"
#include "engine/trace/trace.h"

namespace pairloom::catalogue {
namespace {

// Nested bins are climbed two levels at a time, since one element stands between a bin and the bin
// around it.
std::optional<document::Node> grandparent_of(const document::Node& node) {
  if (auto parent = node.parent()) {
    return parent->parent();
  }
  return std::nullopt;
}

void no_file_line(std::vector<std::string>& report, std::string_view kind,
                  const ClipRecord& record) {
  report.push_back(std::string(kind) + " Clip \"" + record.name + "\" in Bin \"" +
                   record.bin.value_or("") + "\" has no timecode in the file");
}

}  // namespace

std::vector<std::string> enclosing_bins(const std::optional<document::Node>& enclosing,
                                        const BinIdentifiers& identifiers) {
  std::vector<std::string> uuids;
  if (!enclosing || enclosing->kind() == document::NodeKind::document) {
    return uuids;
  }
  // A bin's own `uuid` wins over the identifier given to it. A bin with neither adds nothing, so
  // positions in the list need not match nesting levels.
  const auto add_identifier = [&](const document::Node& bin) {
    if (auto uuid = bin.child_element("uuid")) {
      uuids.push_back(uuid->text_content());
    } else if (const std::string* given = identifiers.given_to(bin)) {
      uuids.push_back(*given);
    }
  };
  add_identifier(*enclosing);
  std::optional<document::Node> up = grandparent_of(*enclosing);
  // Six outer bins plus the enclosing element fill the seven places of EnclosingBinKeys. Raising
  // this limit alone would make keys_of give none for deeply nested clips. The climb also ends at
  // the first grandparent that is not a `bin`.
  for (int level = 0; level < 6 && up && up->is_element_named("bin"); ++level) {
    add_identifier(*up);
    up = grandparent_of(*up);
  }
  return uuids;
}

std::optional<std::string> bin_name(const std::optional<document::Node>& enclosing) {
  if (!enclosing) {
    return std::nullopt;
  }
  if (auto name = enclosing->child_element("name")) {
    return name->text_content();
  }
  return std::nullopt;
}

std::string bin_path(const std::optional<document::Node>& enclosing) {
  if (!enclosing || !enclosing->is_element_named("bin")) {
    return bin_name(enclosing).value_or("");
  }
  std::vector<std::string> names;
  for (std::optional<document::Node> up = enclosing; up && up->is_element_named("bin");
       up = grandparent_of(*up)) {
    names.push_back(bin_name(up).value_or(""));
  }
  std::string path;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    // The separator depends on the path so far, not on the position: an unnamed outermost bin
    // leaves no leading slash ("", "Day 02" gives "Day 02"), while an unnamed bin further in shows
    // as an empty part ("Dailies", "", "Picture" gives "Dailies//Picture").
    path += (path.empty() ? "" : "/") + *name;
  }
  return path;
}

bool is_multiclip_member(const std::optional<document::Node>& enclosing,
                         const std::optional<std::string>& bin) {
  // The name test is case-sensitive and matches anywhere in the name: "Day 1 Multiclips" counts,
  // "multiclip" does not.
  return (enclosing && enclosing->is_element_named("multiclip")) ||
         (bin && bin->find("Multiclip") != std::string::npos);
}

std::optional<document::Node> outermost_enclosing_clip(const document::Node& clip) {
  std::optional<document::Node> outermost;
  // The climb goes on to the root and overwrites earlier finds, so the last one is the outermost.
  // It starts at the parent, so `clip` itself never counts.
  for (std::optional<document::Node> up = clip.parent(); up; up = up->parent()) {
    if (up->is_element_named("clip")) {
      outermost = up;
    }
  }
  return outermost;
}

bool lies_inside_a_clip(const document::Node& clip) {
  return outermost_enclosing_clip(clip).has_value();
}

std::string left_out_line(const document::Node& clip, const std::optional<std::string>& bin,
                          std::string_view reason) {
  std::optional<std::string> name;
  if (const auto name_node = clip.child_element("name")) {
    name = name_node->text_content();
  }
  return "\"" + name.value_or(clip.attribute("id").value_or("")) + "\" in bin \"" +
         bin.value_or("") + "\" was left out: " + std::string(reason);
}

// Both indexes are built once, so each clip costs lookups instead of a walk through the document.
// The file index yields positions in `files`, which must therefore keep its order while the
// cataloguer is in use.
ClipCataloguer::ClipCataloguer(const document::Document& document,
                               const std::vector<FileRecord>& files,
                               const BinIdentifiers& identifiers, ClipCatalogue out)
    : document_(document),
      files_(files),
      identifiers_(identifiers),
      file_index_(files),
      clipitem_index_(document),
      out_(out) {}

void ClipCataloguer::add(const document::Node& clip,
                         const std::optional<document::Node>& enclosing) {
  const bool picture = first_child_path(clip, {"media", "video", "track"}).has_value();
  // Picture takes precedence: a clip with both video and audio tracks is catalogued once, as a
  // picture clip, and its audio tracks are counted there.
  const bool sound = !picture && first_child_path(clip, {"media", "audio", "track"}).has_value();
  if (!picture && !sound) {
    out_.left_out_report.push_back(left_out_line(clip, bin_name(enclosing), "it has no media"));
    return;
  }
  const ClipKind kind = picture ? ClipKind::picture : ClipKind::sound;
  std::optional<ClipRecord> record = read_clip_element(clip, kind);
  if (!record) {
    out_.left_out_report.push_back(left_out_line(
        clip, bin_name(enclosing), "it has no " + missing_clip_field(clip, kind).value_or("name")));
    return;
  }
  record->bin = bin_name(enclosing);
  record->bin_path = bin_path(enclosing);
  record->enclosing_bins = enclosing_bins(enclosing, identifiers_);
  record->enclosing_bin_keys = keys_of(record->enclosing_bins);
  if (picture) {
    add_picture(clip, std::move(*record));
  } else {
    add_sound(clip, std::move(*record));
  }
}

void ClipCataloguer::add_picture(const document::Node& clip, ClipRecord record) {
  // The media file: the first picture clip item's own `file`, else the `file`
  // of the first clip item of the document with that clip item's id.
  const auto first_clipitem = first_child_path(clip, {"media", "video", "track", "clipitem"});
  // None means that no `file` element was found; an empty string means one was found without an
  // `id`, and that is still looked up.
  std::optional<std::string> file_id;
  if (auto file = first_child_path(clip, {"media", "video", "track", "clipitem", "file"})) {
    file_id = file->attribute("id").value_or("");
  } else if (auto clipitem_id = first_clipitem ? first_clipitem->attribute("id") : std::nullopt) {
    if (auto described = clipitem_index_.find(*clipitem_id)) {
      if (auto file_elsewhere = described->child_element("file")) {
        file_id = file_elsewhere->attribute("id").value_or("");
      }
    }
  }
  const auto position = file_id ? file_index_.find(*file_id) : std::nullopt;
  if (!position) {
    no_file_line(out_.no_file_tc_report, "Video", record);
    return;
  }
  record.file_id = *file_id;
  copy_file_timecodes(record, files_[*position]);

  const document::NodeList audio_tracks = all_child_path(clip, {"media", "audio", "track"});
  record.number_of_audio_tracks = static_cast<std::int64_t>(audio_tracks.size());
  // Set only after the file lookup, so a clip that ends up in the report does not count as camera
  // audio.
  if (!audio_tracks.empty()) {
    out_.has_camera_audio = true;
  }
  record.link_nodes = all_child_path(clip, {"media", "video", "track", "clipitem", "link"});
  if (record.link_nodes.empty()) {
    // Keeps the rule that `link_nodes` is never empty: a clip without links gets one that refers
    // to its own first clip item.
    record.link_nodes =
        made_link(first_clipitem ? first_clipitem->attribute("id").value_or("") : "");
  }
  out_.bin_video_clips.push_back(std::move(record));
}

void ClipCataloguer::add_sound(const document::Node& clip, ClipRecord record) {
  record.track_nodes = all_child_path(clip, {"media", "audio", "track"});
  record.number_of_audio_tracks = static_cast<std::int64_t>(record.track_nodes.size());
  const auto first_clipitem = first_child_path(clip, {"media", "audio", "track", "clipitem"});
  const auto file = first_child_path(clip, {"media", "audio", "track", "clipitem", "file"});
  // Unlike for pictures, a clip item without a `file` is not looked up elsewhere in the document.
  const auto position = file ? file_index_.find(file->attribute("id").value_or("")) : std::nullopt;
  if (!position || !first_clipitem) {
    no_file_line(out_.no_file_tc_report, "Audio", record);
    return;
  }
  record.file_id = file->attribute("id").value_or("");
  copy_file_timecodes(record, files_[*position]);

  // Only the first clip item's links are taken, whereas a picture clip collects those of every
  // clip item on its video tracks. The `file` above may come from a later clip item if the first
  // has none.
  for (const document::Node& child : first_clipitem->children()) {
    if (child.is_element_named("link")) {
      record.link_nodes.push_back(child);
    }
  }
  if (record.link_nodes.empty()) {
    record.link_nodes = made_link(first_clipitem->attribute("id").value_or(""));
  }
  // The largest track count among the catalogued sound clips: clips with 2, 8 and 4 tracks leave
  // 8.
  out_.multi_track_audio_tracks =
      std::max(out_.multi_track_audio_tracks, record.number_of_audio_tracks);
  out_.bin_audio_clips.push_back(std::move(record));
}

std::optional<EnclosingBinKeys> ClipCataloguer::keys_of(const std::vector<std::string>& uuids) {
  if (uuids.size() > EnclosingBinKeys::capacity) {
    return std::nullopt;
  }
  EnclosingBinKeys keys;
  for (const std::string& uuid : uuids) {
    const auto next = static_cast<std::uint32_t>(bin_keys_.size());
    // A new uuid takes the map's size as its key, and a known one keeps the key it has: "A", "B"
    // get 0, 1, and a later "C", "A" gets 2, 0. Keys are comparable only between clips of the same
    // cataloguer.
    keys.keys[keys.count++] = bin_keys_.try_emplace(uuid, next).first->second;
  }
  return keys;
}

document::NodeList ClipCataloguer::made_link(const std::string& clipitem_id) const {
  const document::Node link = document_.new_element("link");
  link.append_element("linkclipref", clipitem_id);
  return document::NodeList({link});
}

}  // namespace pairloom::catalogue
