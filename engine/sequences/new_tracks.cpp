/*
 * Multiplies a finished prototype track into one copy per sound channel, working from the highest
 * channel down so that the copies end up in ascending order. Each copy goes into the audio section
 * first and is then trimmed in place: clipitems without the channel leave, the others get that
 * channel's id, source track index and media file, and the transitions follow. This relies on the
 * clipitems of a copy standing in the same order as the prototype's sounds. A copy left without
 * clipitems is taken out again.
 */
#include "engine/sequences/new_tracks.h"

#include <optional>
#include <string>

#include "engine/sequences/prototype_tracks.h"
#include "engine/trace/trace.h"

namespace pairloom::sequences {
namespace {

// Puts the nodes at the place new tracks go; the new track among them.
std::optional<document::Node> insert_track(const document::Node& audio_section,
                                           const document::NodeList& nodes) {
  if (const std::optional<document::Node> out = audio_section.child_element("out")) {
    // Going straight after `out` puts a later copy in front of the earlier ones, so channels
    // inserted as 3, 2, 1 come to stand as 1, 2, 3.
    out->insert_after(nodes);
  } else if (const std::optional<document::Node> track = audio_section.child_element("track")) {
    for (const document::Node& node : nodes) {
      track->insert_before(node);
    }
  } else {
    audio_section.append_child(nodes);
  }
  for (const document::Node& node : nodes) {
    if (node.is_element_named("track")) {
      return node;
    }
  }
  return std::nullopt;
}

// Gives a clipitem kept on the new track of sound channel `channel_number`
// its channel: the channel appended to its id and written as its source
// track index, and the sound clip's media file of that channel (the media
// file's own description for the first) in place of its `file`.
void place_clipitem(const document::Node& clipitem, const SoundClip& sound,
                    std::int64_t channel_number, const NewTracksInput& input) {
  const std::string channel = std::to_string(channel_number);
  // The prototype id plus the channel must equal the ids rewrite_clipitem wrote into the links (id
  // plus 1, 2 and so on), so the two numberings have to change together.
  clipitem.set_attribute("id", clipitem.attribute("id").value_or("") + channel);
  const std::optional<document::Node> sourcetrack = clipitem.select_first("sourcetrack");
  const std::optional<document::Node> trackindex =
      sourcetrack ? sourcetrack->select_first("trackindex") : std::nullopt;
  if (trackindex) {
    trackindex->set_text_content(channel);
  } else {
    trace::line("no sourcetrack/trackindex in " + clipitem.serialize());
  }
  const std::optional<document::Node> file = clipitem.select_first("file");
  if (!file) {
    return;
  }
  std::optional<document::Node> replacement;
  if (channel_number == 1) {
    const std::optional<std::size_t> described = input.file_index.find(sound.file_id);
    if (described && input.files[*described].xml) {
      replacement = input.files[*described].xml;
    } else {
      trace::line("no media file described with the id " + sound.file_id);
    }
  } else if (sound.files_xml) {
    // Channel 2 takes entry 1, channel 3 entry 2. Past the end of the list there is no replacement
    // and the clipitem keeps the `file` element it came with.
    const auto channel_index = static_cast<std::size_t>(channel_number - 1);
    if (channel_index < sound.files_xml->size()) {
      replacement = (*sound.files_xml)[channel_index];
    }
  }
  if (replacement) {
    // A copy is inserted because several clipitems can play the same sound file. The old element
    // marks the place, so it is removed last.
    file->insert_before(replacement->deep_copy());
    file->remove();
  }
}

}  // namespace

NewTracksResult add_new_audio_tracks(const PrototypeTrack& prototype_track, NewTracksInput& input,
                                     OperationHost& host) {
  NewTracksResult result;
  const document::Node& prototype = prototype_track.prototype;
  for (std::int64_t channel_number = input.multi_track_audio_tracks; channel_number >= 1;
       --channel_number) {
    ++input.track_counter;
    if (host.watched()) {
      host.progress_message("Adding new Track A" + std::to_string(input.track_counter) +
                            " to Sequence " + std::to_string(input.sequence_index + 1) + "...\n");
    }
    trace::line("\nTrack A" + std::to_string(channel_number));
    document::NodeList nodes;
    nodes.push_back(input.audio_section.new_text("\n\t\t\t"));
    nodes.push_back(prototype.deep_copy());
    const std::optional<document::Node> track = insert_track(input.audio_section, nodes);
    if (!track) {
      continue;
    }
    const std::string channel = std::to_string(channel_number);
    // Collected before anything is removed, so k still matches the prototype's sounds while
    // clipitems leave the track.
    const document::NodeList clipitems = track->select_all("clipitem");
    std::int64_t placed = 0;
    for (std::size_t k = 0; k < clipitems.size(); ++k) {
      const document::Node& clipitem = clipitems[k];
      host.progress_advance();
      const std::optional<ClipitemSound>& own =
          k < prototype_track.sounds.size() ? prototype_track.sounds[k] : std::nullopt;
      if (clipitem.children().empty() || !own) {
        clipitem.remove();
        continue;
      }
      const SoundClip& sound = own->sound;
      // A sound with two channels stays on tracks 1 and 2 and leaves track 3 and those above.
      if (sound.number_of_audio_tracks < channel_number) {
        clipitem.remove();
        trace::line("    not enough audio, removed from track A" + channel);
        continue;
      }
      ++placed;
      place_clipitem(clipitem, sound, channel_number, input);
    }
    const std::vector<std::int64_t>& channels = prototype_track.transition_channels;
    // Here k counts the transitions left in the prototype. One between a two-channel and an
    // eight-channel sound carries the value 2: it stays on tracks 1 and 2 and goes from track 3
    // on.
    drop_transitions(*track, [&channels, channel_number](std::size_t k) {
      return k >= channels.size() || channels[k] < channel_number;
    });
    if (placed == 0) {
      // No clipitem has sound on this channel: the track is not added.
      nodes.erase();
      // Gives the number back, so that the next track added takes it in the progress text.
      --input.track_counter;
      trace::line("    no clipitem on track A" + channel + ": not added");
      continue;
    }
    ++result.tracks_added;
    result.clipitems_placed += placed;
  }
  return result;
}

}  // namespace pairloom::sequences
