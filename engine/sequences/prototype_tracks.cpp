#include "engine/sequences/prototype_tracks.h"

#include <optional>

#include "engine/catalogue/leading_integer.h"
#include "engine/catalogue/sequence_parsing.h"
#include "engine/sequences/clipitem_reading.h"
#include "engine/sequences/frame_arithmetic.h"
#include "engine/trace/trace.h"

namespace pairloom::sequences {
namespace {

constexpr std::string_view best_take = "<label>Best Take</label>";

// The copy of the full clipitem that a reference stands for takes the
// reference's place in the track; its links are named as the working copy
// names them and it keeps no master clip reference. The reference itself
// when nothing in the document has its id.
document::Node stand_in_for_reference(const document::Node& reference,
                                      const document::Document& track,
                                      catalogue::ClipitemIndex& clipitems) {
  const std::optional<document::Node> full = referenced_clipitem(reference, clipitems);
  if (!full) {
    return reference;
  }
  const document::NodeList nodes =
      track.parse_fragment(catalogue::working_copy_text(full->serialize()));
  for (const document::Node& node : nodes) {
    if (node.is_element_named("clipitem")) {
      node.select_all("masterclipid").remove();
      reference.insert_after(node);
      reference.remove();
      return node;
    }
  }
  return reference;
}

void mark_best_take(const document::Node& clipitem) {
  clipitem.select_all("label").remove();
  if (const std::optional<document::Node> labels = clipitem.select_first("labels")) {
    labels->set_inner_markup(best_take);
  } else {
    clipitem.append_child("<labels>" + std::string(best_take) + "</labels>");
  }
}

void set_integer(const document::Node& element, std::int64_t value) {
  element.set_text_content(std::to_string(value));
}

// The elements a clipitem must hold to be rewritten.
struct Parts {
  document::Node name;
  document::Node duration;
  document::Node rate;
  document::Node in;
  document::Node out;
  document::Node start;
  document::Node end;
  document::Node file;
  document::Node sourcetrack;
};

std::optional<Parts> parts_of(const document::Node& c) {
  const auto name = c.select_first("name");
  const auto duration = c.select_first("duration");
  const auto rate = c.select_first("rate");
  const auto in = c.select_first("in");
  const auto out = c.select_first("out");
  const auto start = c.select_first("start");
  const auto end = c.select_first("end");
  const auto file = c.select_first("file");
  const auto sourcetrack = c.select_first("sourcetrack");
  if (!name || !duration || !rate || !in || !out || !start || !end || !file || !sourcetrack) {
    return std::nullopt;
  }
  return Parts{*name, *duration, *rate, *in, *out, *start, *end, *file, *sourcetrack};
}

std::int64_t integer_of(const document::Node& element) {
  return catalogue::leading_integer(element.text_content());
}

void rewrite_clipitem(const document::Node& c, std::size_t position,
                      catalogue::SequenceAudioRecord& e, PrototypeInput& input,
                      PrototypeResult& result) {
  if (e.replacement_number_of_audio_tracks &&
      *e.replacement_number_of_audio_tracks > input.multi_track_audio_tracks) {
    input.multi_track_audio_tracks = *e.replacement_number_of_audio_tracks;
  }
  const std::optional<Parts> parts = parts_of(c);
  if (!parts) {
    c.set_inner_markup("");
    trace::line("  removing clip " + std::to_string(position) + " (an element is missing)");
    return;
  }
  const std::string record_tc = record_timecode(clipitem_start(c).value_or(0), input.sequence);
  const std::string sound = e.replacement_name.value_or("");

  const std::string id =
      prototype_clipitem_id(e.replacement_clip_id.value_or(""), input.sequence_index, position);
  c.set_attribute("id", id);
  parts->name.set_text_content(sound);
  set_integer(parts->duration, e.duration);
  if (const auto ntsc = parts->rate.child_element("ntsc")) {
    ntsc->set_text_content(e.ntsc);
  }
  if (const auto timebase = parts->rate.child_element("timebase")) {
    set_integer(*timebase, e.timebase);
  }

  const std::int64_t new_in = frames_minus(integer_of(parts->in), e.syncoffset);
  if (new_in >= 0) {
    set_integer(parts->in, new_in);
  } else {
    parts->in.set_text_content("-1");
    const std::int64_t later_by = frames_magnitude(new_in);
    e.syncoffset = frames_plus(e.syncoffset, later_by);
    if (integer_of(parts->start) == -1) {
      trace::line("audio_track_start = -1");
    } else {
      set_integer(parts->start, frames_plus(integer_of(parts->start), later_by));
      mark_best_take(c);
      result.problem_lines.push_back(record_tc + " Replacement audio \"" + sound +
                                     "\" begins later than the original audio");
    }
  }

  const std::int64_t new_out = frames_minus(integer_of(parts->out), e.syncoffset);
  if (new_out <= e.duration) {
    set_integer(parts->out, new_out);
  } else {
    parts->out.set_text_content("-1");
    if (integer_of(parts->end) == -1) {
      trace::line("audio_track_end = -1");
    } else {
      set_integer(parts->end, frames_plus(integer_of(parts->start), e.duration));
      mark_best_take(c);
      result.problem_lines.push_back(record_tc + " Replacement audio \"" + sound +
                                     "\" is shorter than the original audio");
    }
  }

  c.select_all("subframeoffset").remove();
  c.select_all("syncoffset").remove();
  parts->end.insert_after("\n\t\t\t\t\t <subframeoffset>" + std::to_string(e.subframeoffset) +
                          "</subframeoffset>\n\t\t\t\t\t <syncoffset>" +
                          std::to_string(e.syncoffset) + "</syncoffset>");

  parts->file.set_inner_markup("");
  parts->file.set_attribute("id", e.replacement_file_id.value_or(""));

  std::string links = "\n";
  for (std::size_t k = 0; k < e.link_markup.size(); ++k) {
    const document::Node& link = e.link_markup[k];
    if (const auto reference = link.select_first("linkclipref")) {
      reference->set_text_content(id + std::to_string(k + 1));
    }
    links += link.serialize();
  }
  c.select_all("linky_dinky").remove();
  parts->sourcetrack.insert_after(links);
}

}  // namespace

std::string prototype_clipitem_id(const std::string& replacement_clip_id,
                                  std::size_t sequence_index, std::size_t position) {
  return replacement_clip_id + std::to_string(sequence_index) + std::to_string(position);
}

PrototypeResult create_prototype_audio_tracks(document::Document& track, PrototypeInput& input,
                                              OperationHost& host) {
  PrototypeResult result;
  track.select_all("outputchannelindex").remove();
  const document::NodeList clipitems = track.select_all("clipitem");
  trace::line("track_clipitems has " + std::to_string(clipitems.size()) + " clipitems");
  for (std::size_t p = clipitems.size(); p-- > 0;) {
    document::Node c = clipitems[p];
    if (!c.select_first("name")) {
      c = stand_in_for_reference(c, track, input.clipitems);
    }
    ++input.clip_counter;
    host.progress_advance();
    if (host.watched()) {
      host.progress_message("Creating replacement Audio tracks (Clip " +
                            std::to_string(input.clip_counter) + ", Sequence " +
                            std::to_string(input.sequence_index + 1) + ")... \n");
    }
    const std::optional<document::Node> file = c.select_first("file");
    const std::optional<std::size_t> record =
        file ? input.audio_records.find(file->attribute("id").value_or("")) : std::nullopt;
    if (!record) {
      c.set_inner_markup("");
      trace::line("  removing clip " + std::to_string(p) + " (no audio record for its file)");
      continue;
    }
    catalogue::SequenceAudioRecord& e = input.sequence.unique_audio_clips[*record];
    if (!e.replacement_file_id) {
      c.set_inner_markup("");
      trace::line("  removing clip " + std::to_string(p) + " (no replacement clip)");
      continue;
    }
    rewrite_clipitem(c, p, e, input, result);
  }
  trace::line("track_clipitems has " + std::to_string(clipitems.size()) + " clipitems");
  return result;
}

}  // namespace pairloom::sequences
