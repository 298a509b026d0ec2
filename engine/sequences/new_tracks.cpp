#include "engine/sequences/new_tracks.h"

#include <optional>
#include <string>

#include "engine/trace/trace.h"

namespace pairloom::sequences {
namespace {

// Puts the nodes at the place new tracks go; the new track among them.
std::optional<document::Node> insert_track(const document::Node& audio_section,
                                           const document::NodeList& nodes) {
  if (const std::optional<document::Node> out = audio_section.child_element("out")) {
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

}  // namespace

NewTracksResult add_new_audio_tracks(const document::Document& prototype, NewTracksInput& input,
                                     OperationHost& host) {
  NewTracksResult result;
  const std::optional<document::Node> prototype_root = prototype.root();
  if (!prototype_root) {
    return result;
  }
  const std::string markup = "\n\t\t\t" + prototype_root->serialize();
  const document::Document& working_copy = *input.sequence.sequence_working_copy;
  for (std::int64_t n = input.multi_track_audio_tracks; n >= 1; --n) {
    ++input.track_counter;
    if (host.watched()) {
      host.progress_message("Adding new Track A" + std::to_string(input.track_counter) +
                            " to Sequence " + std::to_string(input.sequence_index + 1) + "...\n");
    }
    trace::line("\nTrack A" + std::to_string(n));
    const std::optional<document::Node> track =
        insert_track(input.audio_section, working_copy.parse_fragment(markup));
    if (!track) {
      continue;
    }
    ++result.tracks_added;
    const std::string channel = std::to_string(n);
    for (const document::Node& c : track->select_all("clipitem")) {
      host.progress_advance();
      if (c.children().empty()) {
        c.remove();
        continue;
      }
      const std::optional<document::Node> file = c.select_first("file");
      const std::string file_id = file ? file->attribute("id").value_or("") : std::string();
      const std::optional<std::size_t> record =
          file ? input.replacements.find(file_id) : std::nullopt;
      if (!record) {
        c.remove();
        trace::line("    no sound for this clipitem, removed from track A" + channel);
        continue;
      }
      const catalogue::SequenceAudioRecord& e = input.sequence.unique_audio_clips[*record];
      if (e.replacement_number_of_audio_tracks.value_or(0) < n) {
        c.remove();
        trace::line("    not enough audio, removed from track A" + channel);
        continue;
      }
      ++result.clipitems_placed;
      c.set_attribute("id", c.attribute("id").value_or("") + channel);
      const std::optional<document::Node> sourcetrack = c.select_first("sourcetrack");
      const std::optional<document::Node> trackindex =
          sourcetrack ? sourcetrack->select_first("trackindex") : std::nullopt;
      if (trackindex) {
        trackindex->set_text_content(channel);
      } else {
        trace::line("no sourcetrack/trackindex in " + c.serialize());
      }
      if (n == 1) {
        const std::optional<std::size_t> described = input.file_index.find(file_id);
        if (described && input.files[*described].xml) {
          file->replace_with(input.files[*described].xml->serialize());
        } else {
          trace::line("no media file described with the id " + file_id);
        }
      } else if (e.replacement_files_xml) {
        const auto channel_index = static_cast<std::size_t>(n - 1);
        if (channel_index < e.replacement_files_xml->size()) {
          file->replace_with((*e.replacement_files_xml)[channel_index].serialize());
        }
      }
    }
  }
  return result;
}

}  // namespace pairloom::sequences
