/*
 * Catalogues one sequence: its name, start and rate, and one audio record per distinct file id.
 * parse_sequence walks the audio tracks in order, takes the first `file` inside each clipitem and
 * passes both to make_sequence_audio_record, which may refuse them. The loaded document is changed
 * on the way, because the update behaviour is rewritten in place. Progress calls to the host sit
 * between the steps, and replace_all stands apart from this flow.
 */
#include "engine/catalogue/sequence_parsing.h"

#include <unordered_set>

#include "engine/catalogue/child_path.h"
#include "engine/catalogue/leading_integer.h"
#include "engine/trace/trace.h"

namespace pairloom::catalogue {
// Builds the result aside and searches on from behind each match, so inserted text is not searched
// again: "a" to "aa" turns "aba" into "aabaa". `from` must hold at least one character, since the
// search advances by its length.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::string result;
  result.reserve(text.size() + text.size() / 8);
  std::size_t position = 0;
  for (std::size_t found = text.find(from); found != std::string::npos;
       found = text.find(from, position)) {
    result.append(text, position, found - position);
    result.append(to);
    position = found + from.size();
  }
  result.append(text, position, std::string::npos);
  text = std::move(result);
}

std::optional<SequenceAudioRecord> make_sequence_audio_record(const document::Node& clipitem,
                                                              const document::Node& file) {
  SequenceAudioRecord record;
  // The ids are read before the check below so that its trace line can name the clipitem.
  record.clipitem_id = clipitem.attribute("id").value_or("");
  record.file_id = file.attribute("id").value_or("");
  const auto name = clipitem.select_first("name");
  const auto duration = clipitem.select_first("duration");
  const auto ntsc = clipitem.select_first("rate/ntsc");
  const auto timebase = clipitem.select_first("rate/timebase");
  if (!name || !duration || !ntsc || !timebase) {
    trace::line("sequence clipitem " + record.clipitem_id +
                " lacks name, duration, rate/ntsc or rate/timebase: left out");
    return std::nullopt;
  }
  record.name = name->inner_markup();
  record.duration = leading_integer(duration->inner_markup());
  record.ntsc = ntsc->inner_markup();
  record.timebase = leading_integer(timebase->inner_markup());
  // Both offsets are optional and stay 0 when their element is absent.
  if (const auto subframeoffset = clipitem.select_first("subframeoffset")) {
    record.subframeoffset = leading_integer(subframeoffset->inner_markup());
  }
  if (const auto syncoffset = clipitem.select_first("syncoffset")) {
    record.syncoffset = leading_integer(syncoffset->inner_markup());
  }
  return record;
}

SequenceCatalogue parse_sequence(const document::Node& sequence, OperationHost& host) {
  trace::line("  START PARSING SEQUENCE");
  // A sequence without this element is left as it is; none is added.
  if (auto behaviour = first_child_path(sequence, {"updatebehavior"})) {
    behaviour->set_text_content("add");
  }

  SequenceRecord record;
  record.sequence = sequence;
  if (auto name = first_child_path(sequence, {"name"})) {
    record.name = name->text_content();
  } else {
    trace::line("the sequence has no name");
  }

  host.progress_advance();
  host.progress_message("Searching Sequence '" + record.name + "' for Clips...\n");
  host.progress_advance();

  const document::NodeList tracks = all_child_path(sequence, {"media", "audio", "track"});
  trace::line("  audio tracks in sequence: " + std::to_string(tracks.size()));
  host.progress_advance();

  // Distinct file ids, lower track first, then document order in a track.
  std::unordered_set<std::string> seen_file_ids;
  for (const document::Node& track : tracks) {
    for (const document::Node& clipitem : track.select_all("clipitem")) {
      const auto file = first_descendant(clipitem, "file");
      if (!file) {
        continue;
      }
      const std::string file_id = file->attribute("id").value_or("");
      if (seen_file_ids.count(file_id) != 0) {
        continue;
      }
      // An id is marked as seen only once its record exists, so if one clipitem lacks a needed
      // element, the next clipitem of the same file is tried. `file` elements without an id share
      // the empty id and yield at most one record together.
      if (auto audio = make_sequence_audio_record(clipitem, *file)) {
        seen_file_ids.insert(file_id);
        record.unique_audio_clips.push_back(std::move(*audio));
      }
    }
  }
  host.progress_advance();

  // Gives 0 when the sequence has no rate of its own; both branches below fall back on it.
  const auto own_timebase = [&sequence]() -> std::int64_t {
    return leading_integer(child_path_text(sequence, {"rate", "timebase"}).value_or(""));
  };
  if (auto timecode = first_child_path(sequence, {"timecode"})) {
    const auto frame = child_path_text(*timecode, {"frame"});
    const auto timebase = child_path_text(*timecode, {"rate", "timebase"});
    record.first_frame = leading_integer(frame.value_or(""));
    // The fallback depends on the element being there, not on its value: a timebase of "0" stays
    // 0. Frame and rate fall back separately, so a timecode without a timebase still keeps its
    // frame.
    record.fcp_rate = timebase ? leading_integer(*timebase) : own_timebase();
    if (auto format = child_path_text(*timecode, {"displayformat"})) {
      record.display_format = *format;
    }
    if (!frame || !timebase) {
      trace::line("the sequence timecode lacks frame or rate/timebase: 0 and the sequence rate");
    }
  } else {
    record.first_frame = 0;
    record.fcp_rate = own_timebase();
    record.display_format = "NDF";
    trace::line("the sequence has no timecode: first frame 0, the sequence rate, NDF");
  }
  // The count covers all audio tracks found, including those that gave no record.
  return SequenceCatalogue{std::move(record), static_cast<std::int64_t>(tracks.size())};
}

}  // namespace pairloom::catalogue
