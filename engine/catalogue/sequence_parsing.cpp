#include "engine/catalogue/sequence_parsing.h"

#include <unordered_set>

#include "engine/catalogue/child_path.h"
#include "engine/catalogue/leading_integer.h"
#include "engine/sync_engine.h"
#include "engine/trace/trace.h"

namespace pairloom::catalogue {
namespace {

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

}  // namespace

std::string working_copy_text(std::string_view serialized_sequence) {
  std::string text(serialized_sequence);
  constexpr std::string_view declaration = "<?xml version=\"1.0\"?>";
  if (const std::size_t found = text.find(declaration); found != std::string::npos) {
    text.erase(found, declaration.size());
  }
  replace_all(text, "<link>", "<linky_dinky>");
  replace_all(text, "</link>", "</linky_dinky>");
  return text;
}

std::optional<SequenceAudioRecord> make_sequence_audio_record(const document::Node& clipitem,
                                                              const document::Node& file) {
  SequenceAudioRecord record;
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
  if (const auto subframeoffset = clipitem.select_first("subframeoffset")) {
    record.subframeoffset = leading_integer(subframeoffset->inner_markup());
  }
  if (const auto syncoffset = clipitem.select_first("syncoffset")) {
    record.syncoffset = leading_integer(syncoffset->inner_markup());
  }
  return record;
}

std::optional<Error> parse_sequence_with_id(SyncEngine& engine, std::string_view id) {
  if (!engine.xml) {
    return Error{ErrorKind::invalid_argument, "no document is loaded"};
  }
  const auto sequence = document::find_element_with_id(engine.xml->node(), "sequence", id);
  if (!sequence) {
    return Error{ErrorKind::invalid_argument, "no sequence has the id \"" + std::string(id) + "\""};
  }
  engine.parse_sequence_xml(*sequence);
  return std::nullopt;
}

}  // namespace pairloom::catalogue

namespace pairloom {

void SyncEngine::parse_sequence_xml(const document::Node& sequence) {
  using catalogue::first_child_path;
  trace::line("  START PARSING SEQUENCE");
  if (auto behaviour = first_child_path(sequence, {"updatebehavior"})) {
    behaviour->set_text_content("add");
  }

  catalogue::SequenceRecord record;
  if (auto name = first_child_path(sequence, {"name"})) {
    record.name = name->text_content();
  } else {
    trace::line("the sequence has no name");
  }

  HostController* host_ui = ui();
  auto advance = [&](std::optional<std::string> message) {
    if (progress_observer != nullptr) {
      if (message) {
        progress_observer->progress_message(*message);
      }
      progress_observer->progress_advanced(1);
    }
    if (host_ui != nullptr) {
      host_ui->progress_increment(1);
      if (message) {
        host_ui->progress_message(*message);
      }
      host_ui->progress_display();
    }
  };
  advance("Searching Sequence '" + record.name + "' for Clips...\n");
  advance(std::nullopt);

  const document::NodeList tracks =
      catalogue::all_child_path(sequence, {"media", "audio", "track"});
  number_of_audio_tracks_in_sequence = static_cast<std::int64_t>(tracks.size());
  trace::line("  audio tracks in sequence: " + std::to_string(tracks.size()));
  advance(std::nullopt);

  // Distinct file ids, lower track first, then document order in a track.
  std::unordered_set<std::string> seen_file_ids;
  for (const document::Node& track : tracks) {
    for (const document::Node& clipitem : track.select_all("clipitem")) {
      const auto file = catalogue::first_descendant(clipitem, "file");
      if (!file) {
        continue;
      }
      const std::string file_id = file->attribute("id").value_or("");
      if (seen_file_ids.count(file_id) != 0) {
        continue;
      }
      if (auto audio = catalogue::make_sequence_audio_record(clipitem, *file)) {
        seen_file_ids.insert(file_id);
        record.unique_audio_clips.push_back(std::move(*audio));
      }
    }
  }
  advance(std::nullopt);

  const std::string text = catalogue::working_copy_text(sequence.serialize());
  record.sequence_markup = document::Document::parse(text).document;
  record.sequence_working_copy = document::Document::parse(text).document;

  const auto own_timebase = [&sequence]() -> std::int64_t {
    return catalogue::leading_integer(
        catalogue::child_path_text(sequence, {"rate", "timebase"}).value_or(""));
  };
  if (auto timecode = first_child_path(sequence, {"timecode"})) {
    const auto frame = catalogue::child_path_text(*timecode, {"frame"});
    const auto timebase = catalogue::child_path_text(*timecode, {"rate", "timebase"});
    record.first_frame = catalogue::leading_integer(frame.value_or(""));
    record.fcp_rate = timebase ? catalogue::leading_integer(*timebase) : own_timebase();
    if (auto format = catalogue::child_path_text(*timecode, {"displayformat"})) {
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
  sequences.push_back(std::move(record));
}

}  // namespace pairloom
