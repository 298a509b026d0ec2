#pragma once
// The merged clip: a picture clip element of the output document turned, in
// place, into one clip whose clip items are linked with copies of the chosen
// sound clip's audio tracks, offset and trimmed by its SyncTiming, and the
// marking of the bins that hold it so that the import puts it into new bins.
//
// Every element made from a value (numbers, ids, names, log notes) holds the
// value as text, never as markup. A step that needs an element the clip lacks
// (a clip item without "name" or "sourcetrack", a clip without "duration", a
// one-track sound file given by reference without "media/audio", ...) leaves
// that single edit out; nothing else changes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/choices.h"
#include "engine/bins/sync_timing.h"
#include "engine/catalogue/clip_record.h"
#include "engine/document/document.h"

namespace pairloom::bins {

// The user's choices for the merged clip.
struct MergedClipOptions {
  bool use_video_clip_name = true;      // else the sound clip's name
  bool add_synced_to_clip_name = true;  // append " Synced"
  LogNotesSource lognotes = LogNotesSource::picture;
  // Once the clip is built, its copies of the sound's tracks are held as the
  // text they are written as (document/held_markup.h), for a run in which
  // nothing but the check of the written project reads them again.
  bool hold_sound_tracks_as_markup = false;
};

// Marks `clip` and its bins for import: its "updatebehavior" (when it has one)
// becomes "add"; then, for `number_of_enclosing_bins` levels starting with the
// clip's bin (its grandparent, through the bin's "children"), a bin whose
// "updatebehavior" is not yet "add" gets "add" and " Synced" appended to its
// "name". So a bin gains the suffix once, with its first synced clip; bins
// without "updatebehavior" never do. Stops early at the top of the tree.
void mark_bins_synced(const document::Node& clip, std::size_t number_of_enclosing_bins);

// The merged clip's name: the picture's name (or the sound's, when
// `use_video_clip_name` is false) without its extension, followed by " Synced"
// when `add_synced_to_clip_name` is true. "A001.mov" gives "A001 Synced".
[[nodiscard]] std::string merged_clip_name(const catalogue::ClipRecord& picture,
                                           const catalogue::ClipRecord& sound,
                                           const MergedClipOptions& options);

// The clip item ids a link set joins, and the group indexes of the sound's links.
struct LinkSet {
  std::vector<std::string> picture_ids;
  std::vector<std::string> sound_ids;
  std::vector<std::string> group_indexes;
};

// The link set as new nodes of `context`'s document: a line feed, then one
// "link" per picture-side clip item id and one per sound clip item id, each id
// followed by "5" (the merged clip's clip items get that suffix), each link and
// each of its children followed by a line feed. The i-th sound link carries the
// group index `group_indexes[i * n + i]` (n the number of sound ids: the index
// of an item's link to itself) when `group_indexes` is not empty; a link whose
// group index is missing from the list has no "groupindex". Ids and indexes are
// text, whatever characters they hold.
[[nodiscard]] document::NodeList link_set_nodes(const document::Node& context, const LinkSet& ids);

// Turns `clip` into the merged clip of `picture` and `sound` with `timing`:
//  - marks the bins (mark_bins_synced with picture's enclosing bin count);
//  - sets every audio "layout" below the clip to "mono" and removes its
//    "sourcechannel"s and links;
//  - copies the sound's tracks (sound.track_nodes_copy while building, none
//    afterwards), with their clip items' links replaced by the link set and
//    "in", "out", "start", "end", "syncoffset" and "masterclipid" set from
//    `timing` (the four marks inserted after "name" when missing; a one-track
//    sound's layout set to, or given, "mono");
//  - gives the clip the id M (the picture's clip_id + "5"), the name of
//    merged_clip_name, "duration" timing.clip_duration and "in"/"out"
//    timing.clip_in and timing.clip_out (inserted after "name" when missing);
//  - with LogNotesSource::sound, takes the sound clip's log notes and comments;
//  - sets the picture clip item's "start"/"end" (inserted when missing) and
//    gives it the link set after its "sourcetrack" (else after its "file");
//  - with `camera_sound_count` 0 inserts a new "audio" section after
//    "media/video" holding the sound marks and the copied tracks; otherwise
//    keeps the camera tracks in step with the picture, links them and puts the
//    copied tracks after them;
//  - sets every "masterclipid" below the clip to M and appends "5" to every
//    clip item id below it.
// Sets picture.synced_clip_id (M), new_name, sound_rollname (the sound's
// source_reelname) and merged_clip (`clip`). The sound's own tracks and their
// document are not changed.
// `clip` is an element of the working copy, which no record refers into below
// its clip elements: the links and source channels it drops are freed at once.
void build_merged_clip(const document::Node& clip, catalogue::ClipRecord& picture,
                       catalogue::ClipRecord& sound, const SyncTiming& timing,
                       std::int64_t camera_sound_count, const MergedClipOptions& options);

// The same with the merged clip's id M given (see MergedIds), written
// wherever the id above is: the clip's id, every "masterclipid" and
// picture.synced_clip_id.
void build_merged_clip(const document::Node& clip, catalogue::ClipRecord& picture,
                       catalogue::ClipRecord& sound, const SyncTiming& timing,
                       std::int64_t camera_sound_count, const MergedClipOptions& options,
                       const std::string& merged_id);

}  // namespace pairloom::bins
