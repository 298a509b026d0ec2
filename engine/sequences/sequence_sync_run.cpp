#include "engine/sequences/sequence_sync_run.h"

#include <utility>

#include "engine/catalogue/sequence_parsing.h"
#include "engine/document/partial_copy.h"
#include "engine/sequences/camera_tracks.h"
#include "engine/sequences/clipitem_offsets.h"
#include "engine/sequences/matching_audio.h"
#include "engine/sequences/new_tracks.h"
#include "engine/sequences/prototype_tracks.h"
#include "engine/sequences/sequence_lookups.h"
#include "engine/sequences/sequence_report.h"
#include "engine/trace/trace.h"

namespace pairloom::sequences {
namespace {

constexpr std::string_view disabling_text = "Disabling camera audio tracks... \n";

// The element a fresh copy of a record's original takes the place of: the
// record's own, or, for a record that holds none, the sequence element of its
// position in the document.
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

namespace {

// What every step of a run shares: its input, the look-ups over the loaded
// document, the report lines gathered so far, the result, the host and the
// sound search of each offset.
struct SequenceRun {
  SequenceSyncInput& input;
  SequenceLookups& lookups;
  SequenceReportLines& lines;
  SequenceSyncResult& result;
  OperationHost& host;
  ClipitemSearches& searches;
};

// Each clipitem's own sound, camera track by camera track, by the
// clipitem's position on its track.
using TrackSounds = std::vector<std::vector<std::optional<ClipitemSound>>>;

// Puts a fresh copy of the record's original in place of its element (or,
// for a record without one, of the document's sequence at its position) and
// points the record at the copy; nothing for a record that keeps no original.
void start_from_original(catalogue::SequenceRecord& record, std::size_t sequence_index,
                         const document::NodeList& document_sequences) {
  if (!record.original) {
    return;
  }
  const std::optional<document::Node> target =
      target_of(record, sequence_index, document_sequences);
  if (!target) {
    trace::line("the sequence " + record.name + " is no longer in the document");
    return;
  }
  const document::Node fresh = record.original->deep_copy();
  target->insert_after(fresh);
  target->remove();
  record.sequence = fresh;
}

// Disables and copies every sequence's camera audio tracks, counts the
// clipitems to work on and starts the progress over them. Returns each
// sequence's distinct camera track copies.
std::vector<std::vector<document::Node>> prepare_camera_tracks(
    SequenceSyncInput& input, const document::NodeList& document_sequences,
    SequenceSyncResult& result, OperationHost& host) {
  host.progress_wait(disabling_text);
  std::vector<std::vector<document::Node>> camera_tracks;
  for (std::size_t index = 0; index < input.sequences.size(); ++index) {
    catalogue::SequenceRecord& record = input.sequences[index];
    start_from_original(record, index, document_sequences);
    CameraTrackPreparation preparation =
        prepare_camera_audio_tracks(record, input.camera_audio_tracks);
    result.total_clips_to_work_on += preparation.clipitems_to_work_on;
    camera_tracks.push_back(std::move(preparation.unique_tracks));
  }
  result.progress_length = result.total_clips_to_work_on * 2 +
                           result.total_clips_to_work_on * result.multi_track_audio_tracks;
  trace::line("progress length: " + std::to_string(result.progress_length));
  host.progress_start(disabling_text, result.progress_length);
  return camera_tracks;
}

// Files a clipitem's match under the report's found or not-found lines.
void file_match(ClipitemMatch& match, SequenceReportLines& lines, SequenceSyncResult& result) {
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

// The record's sequence with its distinct camera track copies (detached, in
// the sequence's document), the highest-numbered first.
struct SequenceWork {
  catalogue::SequenceRecord& record;
  std::size_t sequence_index = 0;
  const std::vector<document::Node>& camera_tracks;
};

// The first phase: every clipitem of the record's camera track copies finds
// its own sound.
TrackSounds find_clipitem_sounds(const SequenceWork& work, const FirstPositions& audio_records,
                                 SequenceRun& run) {
  trace::line("\n\n1. FINDING MATCHING AUDIO");
  std::int64_t clip_counter = 0;
  TrackSounds sounds;
  for (const document::Node& track : work.camera_tracks) {
    std::vector<std::optional<ClipitemSound>>& track_sounds = sounds.emplace_back();
    for (const document::Node& clipitem : track.select_all("clipitem")) {
      ++clip_counter;
      run.host.progress_advance();
      if (run.host.watched()) {
        run.host.progress_message("Finding Audio for Clip " + std::to_string(clip_counter) +
                                  " of the Sequence... \n");
      }
      MatchingInput matching{work.record, audio_records, run.input.pictures,
                             run.searches.of(clipitem, run.lookups, run.input.pictures),
                             run.lookups};
      ClipitemMatch match = find_matching_audio(clipitem, matching);
      add_clipitem_outcome(clipitem_outcome(clipitem, match, matching), run.result.clipitems,
                           run.lines.reasons);
      track_sounds.push_back(std::move(match.sound));
      file_match(match, run.lines, run.result);
    }
  }
  return sounds;
}

// The second phase: each camera track copy becomes a prototype of its new
// tracks. Returns, track by track, the channels of the transitions kept.
std::vector<std::vector<std::int64_t>> make_prototypes(const SequenceWork& work,
                                                       const FirstPositions& audio_records,
                                                       const TrackSounds& sounds,
                                                       SequenceRun& run) {
  trace::line("\n\n2. CREATING PROTOTYPE AUDIO TRACKS");
  std::int64_t clip_counter = 0;
  PrototypeInput prototype{work.record,   work.sequence_index,
                           audio_records, run.lookups.clipitems,
                           clip_counter,  run.result.multi_track_audio_tracks};
  std::vector<std::vector<std::int64_t>> transition_channels;
  for (std::size_t track_index = 0; track_index < work.camera_tracks.size(); ++track_index) {
    PrototypeResult made = create_prototype_audio_tracks(work.camera_tracks[track_index],
                                                         sounds[track_index], prototype, run.host);
    for (std::string& line : made.problem_lines) {
      run.lines.problems.push_back(std::move(line));
    }
    transition_channels.push_back(std::move(made.transition_channels));
  }
  return transition_channels;
}

// The third phase: each prototype enters the audio section of the record's
// sequence once per sound channel.
void add_tracks(const SequenceWork& work, const TrackSounds& sounds,
                const std::vector<std::vector<std::int64_t>>& transition_channels,
                SequenceRun& run) {
  const std::optional<document::Node> audio_section = audio_section_of(*work.record.sequence);
  if (!audio_section) {
    return;
  }
  std::int64_t track_counter = 0;
  NewTracksInput tracks{work.sequence_index,
                        *audio_section,
                        run.input.sounds.files,
                        run.lookups.files,
                        run.result.multi_track_audio_tracks,
                        track_counter};
  for (std::size_t track_index = 0; track_index < work.camera_tracks.size(); ++track_index) {
    const NewTracksResult added = add_new_audio_tracks(
        {work.camera_tracks[track_index], sounds[track_index], transition_channels[track_index]},
        tracks, run.host);
    run.result.clipitems_placed += added.clipitems_placed;
  }
}

// Syncs one catalogued sequence in its own document: its phases in order;
// the camera track copies are spent.
void sync_sequence(const SequenceWork& work, SequenceRun& run) {
  const FirstPositions audio_records = audio_records_by_file(work.record.unique_audio_clips);
  run.lines.sequence_worked_on = true;

  const TrackSounds sounds = find_clipitem_sounds(work, audio_records, run);
  const std::vector<std::vector<std::int64_t>> transition_channels =
      make_prototypes(work, audio_records, sounds, run);

  trace::line("\n\n3. ADDING NEW AUDIO TRACKS");
  add_tracks(work, sounds, transition_channels, run);
  run.host.progress_advance();
}

}  // namespace

SequenceSyncResult sync_sequences(SequenceSyncInput& input, OperationHost& host) {
  SequenceSyncResult result;
  result.multi_track_audio_tracks = input.multi_track_audio_tracks;
  SequenceReportLines lines;
  const document::NodeList document_sequences = input.xml.select_all("sequence");

  const std::vector<std::vector<document::Node>> camera_tracks =
      prepare_camera_tracks(input, document_sequences, result, host);

  SequenceLookups lookups(input.xml, input.sounds.files, input.pictures, input.sounds.sounds);
  ClipitemSearches searches(input.sounds, input.offsets);
  SequenceRun run{input, lookups, lines, result, host, searches};
  for (std::size_t sequence_index = 0; sequence_index < input.sequences.size(); ++sequence_index) {
    catalogue::SequenceRecord& record = input.sequences[sequence_index];
    if (record.sequence) {
      sync_sequence({record, sequence_index, camera_tracks[sequence_index]}, run);
    }
    // Nothing points into the copies once their tracks are added.
    document::NodeList spent;
    for (const document::Node& track : camera_tracks[sequence_index]) {
      spent.push_back(track);
    }
    spent.erase();
  }

  result.camera_file_offsets = searches.camera_file_offsets();
  result.report = sequence_report(input.no_timecode_lines, std::move(lines));
  trace::line("\n\n\nREPORT:");
  trace::line(result.report.message);
  trace::line(result.report.text);
  // Only a document that had links spelt `linky_dinky` of its own is copied
  // here, with those written `link`.
  if (input.document_is_output && !document::serializes_with(input.xml, "linky_dinky>")) {
    result.new_xml_made = false;
    return result;
  }
  result.new_xml = with_links_restored(input.xml.serialize());
  return result;
}

}  // namespace pairloom::sequences
