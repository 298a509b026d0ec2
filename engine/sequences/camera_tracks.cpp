/*
 * Turns a sequence into the base of its synced version and hands back detached copies of its
 * camera audio tracks to build from. prepare_camera_audio_tracks drives the rest: it strips the
 * links first, clamps the track count, copies each camera track before disabling it, then thins
 * out the copies. The copies run from the highest track down, and that order decides that of two
 * repeats the higher-numbered one stays.
 */
#include "engine/sequences/camera_tracks.h"

#include <optional>
#include <string>

#include "engine/sequences/clip_links.h"
#include "engine/trace/trace.h"

namespace pairloom::sequences {
namespace {

std::optional<std::string> file_id_of(const document::Node& clipitem) {
  if (const std::optional<document::Node> file = clipitem.select_first("file")) {
    return file->attribute("id");
  }
  return std::nullopt;
}

std::vector<std::optional<std::string>> first_file_ids(const document::NodeList& clipitems) {
  std::vector<std::optional<std::string>> ids;
  for (std::size_t k = 0; k < clipitems.size() && k < 5; ++k) {
    // A clipitem without a file id keeps its place as an empty entry, so that positions still line
    // up between two tracks.
    ids.push_back(file_id_of(clipitems[k]));
  }
  return ids;
}

}  // namespace

std::int64_t usable_camera_tracks(std::int64_t requested, std::size_t tracks) {
  const auto available = static_cast<std::int64_t>(tracks);
  // Raising to 1 comes before the cap, so a sequence without audio tracks still gives 0. With 8
  // tracks, a request of 0 gives 1; with 2 tracks, a request of 4 gives 2.
  if (requested < 1) {
    requested = 1;
  }
  return requested < available ? requested : available;
}

std::optional<document::Node> audio_section_of(const document::Node& sequence) {
  if (const std::optional<document::Node> media = sequence.child_element("media")) {
    return media->child_element("audio");
  }
  return std::nullopt;
}

std::vector<document::Node> audio_tracks_of(const document::Node& sequence) {
  std::vector<document::Node> tracks;
  if (const std::optional<document::Node> audio = audio_section_of(sequence)) {
    for (const document::Node& child : audio->children()) {
      if (child.is_element_named("track")) {
        tracks.push_back(child);
      }
    }
  }
  return tracks;
}

std::int64_t drop_repeated_camera_tracks(std::vector<document::Node>& tracks) {
  // A track without clipitems plays nothing: it stays disabled and takes no
  // part in the comparison.
  document::NodeList dropped;
  std::erase_if(tracks, [&dropped](const document::Node& track) {
    const bool empty = track.select_all("clipitem").empty();
    if (empty) {
      dropped.push_back(track);
    }
    return empty;
  });
  std::int64_t kept_clipitems = 0;
  // Going backwards, an erase moves no entry still to be visited, and each entry meets its
  // neighbour before that one can be dropped. Three entries with the same file thus shrink to the
  // first.
  for (std::size_t n = tracks.size(); n-- > 1;) {
    const document::NodeList own = tracks[n].select_all("clipitem");
    const document::NodeList previous = tracks[n - 1].select_all("clipitem");
    bool drop = false;
    const auto own_ids = first_file_ids(own);
    const auto previous_ids = first_file_ids(previous);
    // Files are compared position by position: b, c against a, c is a repeat through position 1,
    // while a, b against b, a is not.
    for (std::size_t k = 0; k < own_ids.size() && k < previous_ids.size(); ++k) {
      if (own_ids[k] && previous_ids[k] && *own_ids[k] == *previous_ids[k]) {
        drop = true;
        break;
      }
    }
    if (drop) {
      dropped.push_back(tracks[n]);
      tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(n));
    } else {
      kept_clipitems += static_cast<std::int64_t>(own.size());
    }
  }
  dropped.erase();
  return kept_clipitems;
}

CameraTrackPreparation prepare_camera_audio_tracks(catalogue::SequenceRecord& record,
                                                   std::int64_t camera_audio_tracks) {
  CameraTrackPreparation preparation;
  if (!record.sequence) {
    return preparation;
  }
  const document::Node& sequence = *record.sequence;
  if (const std::optional<document::Node> name = sequence.child_element("name")) {
    name->set_text_content(record.name + " Synced");
  }
  // Detached, not freed: the catalogue may hold elements from inside them.
  clip_links_below(sequence, "media/video/track/clipitem").remove();
  clip_links_below(sequence, "media/audio/track/clipitem").remove();
  sequence.select_all("masterclipid").remove();

  const std::vector<document::Node> tracks = audio_tracks_of(sequence);
  preparation.camera_tracks = usable_camera_tracks(camera_audio_tracks, tracks.size());
  std::vector<document::Node> copies;
  for (std::int64_t n = preparation.camera_tracks; n-- > 0;) {
    const document::Node& track = tracks[static_cast<std::size_t>(n)];
    // The copy is taken before `enabled` changes, so it keeps the track's own value; the clip
    // links and master clip references are already gone from it.
    copies.push_back(track.deep_copy());
    if (const std::optional<document::Node> enabled = track.child_element("enabled")) {
      enabled->set_text_content("FALSE");
      trace::line("disabled camera audio track A" + std::to_string(n + 1));
    } else {
      trace::line("camera audio track A" + std::to_string(n + 1) + " has no enabled element");
    }
  }
  preparation.copies_before = copies.size();
  trace::line("camera audio tracks: " + std::to_string(copies.size()));
  const std::int64_t kept_clipitems = drop_repeated_camera_tracks(copies);
  trace::line("distinct camera audio tracks: " + std::to_string(copies.size()));
  // The returned count leaves out the first entry, so its clipitems are added here; with no copies
  // left there is no front to read.
  if (!copies.empty()) {
    preparation.clipitems_to_work_on =
        static_cast<std::int64_t>(copies.front().select_all("clipitem").size()) + kept_clipitems;
  }
  preparation.unique_tracks = std::move(copies);
  return preparation;
}

}  // namespace pairloom::sequences
