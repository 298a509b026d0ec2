#include "engine/sequences/sequence_sync_run.h"

#include <utility>

#include "engine/catalogue/sequence_parsing.h"
#include "engine/sequences/camera_tracks.h"
#include "engine/sequences/matching_audio.h"
#include "engine/sequences/new_tracks.h"
#include "engine/sequences/prototype_tracks.h"
#include "engine/sequences/sequence_lookups.h"
#include "engine/sequences/sequence_report.h"
#include "engine/trace/trace.h"

namespace pairloom::sequences {
namespace {

constexpr std::string_view disabling_text = "Disabling camera audio tracks... \n";

// The element a record is written over: its own, or, for a record that holds
// none, the sequence element of its position in the document.
std::optional<document::Node> target_of(const catalogue::SequenceRecord& record,
                                        std::size_t sequence_index,
                                        const document::NodeList& document_sequences) {
  if (record.sequence && record.sequence->parent()) {
    return record.sequence;
  }
  if (!record.sequence && sequence_index < document_sequences.size()) {
    return document_sequences[sequence_index];
  }
  return std::nullopt;
}

}  // namespace

std::string with_links_restored(std::string text) {
  if (text.find("linky_dinky>") != std::string::npos) {
    catalogue::replace_all(text, "<linky_dinky>", "<link>");
    catalogue::replace_all(text, "</linky_dinky>", "</link>");
  }
  return text;
}

std::optional<document::Node> write_back(const document::Document& xml,
                                         const document::Node& target,
                                         const document::Node& sequence) {
  if (!target.parent()) {
    return std::nullopt;
  }
  const document::NodeList nodes = xml.parse_fragment(with_links_restored(sequence.serialize()));
  std::optional<document::Node> written;
  for (const document::Node& node : nodes) {
    if (node.is_element_named("sequence")) {
      written = node;
      break;
    }
  }
  if (!written) {
    return std::nullopt;
  }
  target.insert_after(*written);
  target.remove();
  return written;
}

SequenceSyncResult sync_sequences(SequenceSyncInput& input, OperationHost& host) {
  SequenceSyncResult result;
  result.multi_track_audio_tracks = input.multi_track_audio_tracks;
  SequenceReportLines lines;
  const document::NodeList document_sequences = input.xml.select_all("sequence");

  host.progress_wait(disabling_text);
  for (catalogue::SequenceRecord& record : input.sequences) {
    const CameraTrackPreparation preparation =
        prepare_camera_audio_tracks(record, input.camera_audio_tracks);
    result.total_clips_to_work_on += preparation.clipitems_to_work_on;
  }
  result.progress_length = result.total_clips_to_work_on * 2 +
                           result.total_clips_to_work_on * result.multi_track_audio_tracks;
  trace::line("progress length: " + std::to_string(result.progress_length));
  host.progress_start(disabling_text, result.progress_length);

  SequenceLookups lookups(input.xml, input.sounds.files, input.pictures, input.sounds.sounds);
  for (std::size_t sequence_index = 0; sequence_index < input.sequences.size(); ++sequence_index) {
    catalogue::SequenceRecord& record = input.sequences[sequence_index];
    if (!record.sequence_working_copy) {
      continue;
    }
    const FirstPositions audio_records = audio_records_by_file(record.unique_audio_clips);
    lines.sequence_worked_on = true;

    trace::line("\n\n1. FINDING MATCHING AUDIO");
    std::int64_t clip_counter = 0;
    MatchingInput matching{record, audio_records, input.pictures, input.sounds, lookups};
    // Each clipitem's own sound, track by track, by its position on the track.
    std::vector<std::vector<std::optional<ClipitemSound>>> sounds;
    for (const document::Document& track : record.unique_camera_audio_tracks) {
      std::vector<std::optional<ClipitemSound>>& own = sounds.emplace_back();
      for (const document::Node& clipitem : track.select_all("clipitem")) {
        ++clip_counter;
        host.progress_advance();
        if (host.watched()) {
          host.progress_message("Finding Audio for Clip " + std::to_string(clip_counter) +
                                " of the Sequence... \n");
        }
        ClipitemMatch match = find_matching_audio(clipitem, matching);
        add_clipitem_outcome(clipitem_outcome(clipitem, match, matching), result.clipitems,
                             lines.reasons);
        own.push_back(std::move(match.sound));
        switch (match.kind) {
          case MatchKind::previously_synced:
            lines.found.push_back(std::move(match.line));
            break;
          case MatchKind::synced:
            lines.found.push_back(std::move(match.line));
            result.adjusted_audio_frame = match.adjusted_audio_frame;
            break;
          case MatchKind::multiple_monos:
            lines.multiple_monos_found = true;
            lines.not_found.push_back(std::move(match.line));
            break;
          case MatchKind::not_found:
          case MatchKind::several:
            lines.not_found.push_back(std::move(match.line));
            break;
        }
      }
    }

    trace::line("\n\n2. CREATING PROTOTYPE AUDIO TRACKS");
    clip_counter = 0;
    PrototypeInput prototype{record,        sequence_index,
                             audio_records, lookups.clipitems,
                             clip_counter,  result.multi_track_audio_tracks};
    std::vector<std::vector<std::int64_t>> transition_channels;
    for (std::size_t t = 0; t < record.unique_camera_audio_tracks.size(); ++t) {
      PrototypeResult made = create_prototype_audio_tracks(record.unique_camera_audio_tracks[t],
                                                           sounds[t], prototype, host);
      for (std::string& line : made.problem_lines) {
        lines.problems.push_back(std::move(line));
      }
      transition_channels.push_back(std::move(made.transition_channels));
    }

    trace::line("\n\n3. ADDING NEW AUDIO TRACKS");
    const std::optional<document::Node> sequence = record.sequence_working_copy->root();
    const std::optional<document::Node> audio_section =
        sequence ? audio_section_of(*sequence) : std::nullopt;
    if (audio_section) {
      std::int64_t track_counter = 0;
      NewTracksInput tracks{record,         sequence_index,
                            *audio_section, input.sounds.files,
                            lookups.files,  result.multi_track_audio_tracks,
                            track_counter};
      for (std::size_t t = 0; t < record.unique_camera_audio_tracks.size(); ++t) {
        const NewTracksResult added = add_new_audio_tracks(
            {record.unique_camera_audio_tracks[t], sounds[t], transition_channels[t]}, tracks,
            host);
        result.clipitems_placed += added.clipitems_placed;
      }
    }

    if (sequence) {
      if (const std::optional<document::Node> target =
              target_of(record, sequence_index, document_sequences)) {
        if (const std::optional<document::Node> written =
                write_back(input.xml, *target, *sequence)) {
          if (record.sequence) {
            record.sequence = written;
          }
        }
      } else {
        trace::line("the sequence " + record.name + " is no longer in the document: not written");
      }
    }
    record.sequence_working_copy.reset();
    host.progress_advance();
  }

  result.report = sequence_report(input.no_timecode_lines, std::move(lines));
  trace::line("\n\n\nREPORT:");
  trace::line(result.report.message);
  trace::line(result.report.text);
  // Written back with their names restored, the sequences hold no renamed
  // link: only a document that had such names of its own is copied here.
  result.new_xml = with_links_restored(input.xml.serialize());
  return result;
}

}  // namespace pairloom::sequences
