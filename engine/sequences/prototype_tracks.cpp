/*
 * Turns a camera track into a prototype whose clipitems play their own matched sound. Everything
 * is read first: layout_of finds the real position of each clipitem, plan_of cuts it to its sound,
 * and the transitions are judged against those plans. Only then are the clipitems rewritten, and
 * the transitions that cannot stay are dropped last. A clipitem that cannot be rewritten is
 * emptied but left in the track, so that positions go on matching the list of sounds. The
 * rewriting also raises the channel count in the input that decides how many copies of the
 * prototype are made later.
 */
#include "engine/sequences/prototype_tracks.h"

#include <limits>
#include <optional>
#include <unordered_map>

#include "engine/catalogue/leading_integer.h"
#include "engine/sequences/clip_links.h"
#include "engine/sequences/clipitem_reading.h"
#include "engine/timecode/frame_arithmetic.h"
#include "engine/timecode/timecode.h"
#include "engine/trace/trace.h"

namespace pairloom::sequences {
namespace {

// The copy of the full clipitem that a reference stands for takes the
// reference's place in the track, without its master clip references. The
// reference itself when nothing in the document has its id.
document::Node stand_in_for_reference(const document::Node& reference,
                                      catalogue::ClipitemIndex& clipitems) {
  const std::optional<document::Node> full = referenced_clipitem(reference, clipitems);
  if (!full) {
    return reference;
  }
  // The full clipitem can stand elsewhere in the document and has to stay as it is, so the track
  // gets a copy. The reference marks the place until the copy is in.
  const document::Node copy = full->deep_copy();
  copy.select_all("masterclipid").erase();
  reference.insert_after(copy);
  reference.remove();
  return copy;
}

// Leaves the clipitem with a single label: old `label` elements go wherever they are found, and an
// existing `labels` element is emptied and used again before a new one is made.
void mark_best_take(const document::Node& clipitem) {
  clipitem.select_all("label").remove();
  const document::Node label = clipitem.new_element("label", "Best Take");
  if (const std::optional<document::Node> labels = clipitem.select_first("labels")) {
    labels->children().remove();
    labels->append_child(label);
  } else {
    clipitem.append_element("labels").append_child(label);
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

// All nine elements or nothing, so that a rewrite does not begin on a clipitem it could not
// finish.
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

// Leaves out the text between elements, so that the entries at i - 1 and i + 1 are true
// neighbours. The list is separate from the tree, which lets drop_transitions remove nodes while
// walking it.
std::vector<document::Node> element_children(const document::Node& node) {
  std::vector<document::Node> elements;
  for (const document::Node& child : node.children()) {
    if (child.is_element()) {
      elements.push_back(child);
    }
  }
  return elements;
}

// Where a clipitem of the track sits: its real start and end in the sequence
// and the transitions (indexes among the track's transitions) it opens and
// closes with.
struct Edges {
  // Stays empty when the clipitem has no usable value and no transition beside it supplies one;
  // plan_of then gives no plan.
  std::optional<std::int64_t> start;
  std::optional<std::int64_t> end;
  std::optional<std::size_t> head_transition;
  std::optional<std::size_t> tail_transition;
};

// A transition of the track and the clipitems ending and starting in it.
struct Transition {
  document::Node node;
  // Positions among the track's clipitems, set only when the neighbour has -1 on the side that
  // faces the transition.
  std::optional<std::size_t> before;
  std::optional<std::size_t> after;
};

struct TrackLayout {
  std::vector<document::Node> sources;  // the clipitem, or the one a reference stands for
  std::vector<Edges> edges;             // by clipitem position
  std::vector<Transition> transitions;  // in track order
};

// Works in two passes: the first takes the start and end written in each clipitem, the second
// fills in those written as -1 from the transition next to them. With a clipitem from 100 to -1, a
// transition from 190 to 210 and a clipitem from -1 to 300, the real ranges become 100 to 210 and
// 190 to 300, which overlap for the length of the transition.
TrackLayout layout_of(const document::Node& root, const document::NodeList& clipitems,
                      catalogue::ClipitemIndex& index) {
  TrackLayout layout;
  std::unordered_map<const void*, std::size_t> position_of;
  for (std::size_t p = 0; p < clipitems.size(); ++p) {
    const document::Node& c = clipitems[p];
    position_of.emplace(c.raw(), p);
    // A reference is measured by the full clipitem it stands for, while the position stays that of
    // the node in the track.
    layout.sources.push_back(referenced_clipitem(c, index).value_or(c));
    Edges edges;
    const auto start = integer_of_first(layout.sources.back(), "start");
    const auto end = integer_of_first(layout.sources.back(), "end");
    if (start && *start != -1) {
      edges.start = start;
    }
    if (end && *end != -1) {
      edges.end = end;
    }
    layout.edges.push_back(edges);
  }
  const auto position = [&](const document::Node& node) -> std::optional<std::size_t> {
    if (!node.is_element_named("clipitem")) {
      return std::nullopt;
    }
    const auto found = position_of.find(node.raw());
    return found == position_of.end() ? std::nullopt : std::optional(found->second);
  };
  const std::vector<document::Node> elements = element_children(root);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (!elements[i].is_element_named("transitionitem")) {
      continue;
    }
    const std::size_t k = layout.transitions.size();
    Transition& transition = layout.transitions.emplace_back(Transition{elements[i], {}, {}});
    // A missing `end` does not equal -1, so such a clipitem is not tied to the transition. The
    // same holds for `start` below.
    if (const auto before = i > 0 ? position(elements[i - 1]) : std::nullopt;
        before && integer_of_first(layout.sources[*before], "end") == -1) {
      layout.edges[*before].tail_transition = k;
      layout.edges[*before].end = integer_of_first(elements[i], "end");
      transition.before = before;
    }
    if (const auto after = i + 1 < elements.size() ? position(elements[i + 1]) : std::nullopt;
        after && integer_of_first(layout.sources[*after], "start") == -1) {
      layout.edges[*after].head_transition = k;
      layout.edges[*after].start = integer_of_first(elements[i], "start");
      transition.after = after;
    }
  }
  return layout;
}

// What a clipitem becomes: its camera file's audio record and its cut to its
// own sound.
struct Plan {
  // Position in the sequence's unique_audio_clips, looked up by the id of the camera file.
  std::size_t record = 0;
  SoundCut cut;
};

std::optional<Plan> plan_of(const document::Node& source, const Edges& edges,
                            const std::optional<ClipitemSound>& sound,
                            const PrototypeInput& input) {
  // Without a plan the clipitem is later emptied. A plan therefore guarantees a sound and both
  // real edges, and the code further down uses them without asking again.
  if (!sound || !edges.start || !edges.end || !parts_of(source)) {
    return std::nullopt;
  }
  const std::optional<document::Node> file = source.select_first("file");
  const std::optional<std::size_t> record =
      file ? input.audio_records.find(file->attribute("id").value_or("")) : std::nullopt;
  const auto in = integer_of_first(source, "in");
  const auto out = integer_of_first(source, "out");
  if (!record || !in || !out) {
    return std::nullopt;
  }
  // The cut works on the real edges, not on the -1 values, so the frames under a transition count
  // as part of the clipitem.
  const std::optional<SoundCut> cut =
      cut_to_sound({*in, *out, *edges.start, *edges.end}, sound->syncoffset, sound->duration);
  if (!cut) {
    return std::nullopt;
  }
  return Plan{*record, *cut};
}

// The edit point of a transition: its start for "start" alignment, its end
// for "end", otherwise its middle.
std::optional<std::int64_t> edit_point(const document::Node& transition) {
  const auto start = integer_of_first(transition, "start");
  const auto end = integer_of_first(transition, "end");
  if (!start || !end) {
    return std::nullopt;
  }
  const std::optional<document::Node> alignment = transition.select_first("alignment");
  const std::string aligned = alignment ? alignment->text_content() : "";
  if (aligned == "start") {
    return start;
  }
  if (aligned == "end") {
    return end;
  }
  // Half the length is added to the start: 190 to 211 gives 190 + 10 = 200, the odd frame falling
  // to the later side. A missing or different alignment ends up here too.
  return timecode::saturating_add(*start, timecode::saturating_sub(*end, *start) / 2);
}

// Two clipitems that both stay where the transition between them goes meet
// at its edit point instead of overlapping: the one before ends there, the
// one after starts there, each losing its share of the transition's frames.
// A clipitem left with no frame goes.
void meet_at_edit_point(const Transition& transition, std::vector<std::optional<Plan>>& plans) {
  // When only one of the two has a plan there is nothing to overlap with, and it keeps its frames
  // under the transition.
  if (!transition.before || !transition.after || !plans[*transition.before] ||
      !plans[*transition.after]) {
    return;
  }
  const std::optional<std::int64_t> edit = edit_point(transition.node);
  if (!edit) {
    return;
  }
  SoundCut& before = plans[*transition.before]->cut;
  if (before.end > *edit) {
    // The loss is measured from the old end, so `out` has to change before `end`. With an end of
    // 210 and an edit point of 200, both go down by 10. A sound that already stops before the edit
    // point loses nothing.
    before.out = timecode::saturating_sub(before.out, timecode::saturating_sub(before.end, *edit));
    before.end = *edit;
  }
  SoundCut& after = plans[*transition.after]->cut;
  if (after.start < *edit) {
    // The mirror case: a start of 190 moves to 200 and `in` goes up by the same 10 frames, which
    // keeps picture and sound together.
    after.in = timecode::saturating_add(after.in, timecode::saturating_sub(*edit, after.start));
    after.start = *edit;
  }
  for (const std::size_t p : {*transition.before, *transition.after}) {
    if (plans[p]->cut.out <= plans[p]->cut.in) {
      plans[p].reset();
    }
  }
}

// A stretch of frames as a count and as timecode at the sequence's rate.
std::string frames_and_timecode(std::int64_t frames, const catalogue::SequenceRecord& sequence) {
  return std::to_string(frames) + " frames (" +
         timecode::to_timecode(frames, static_cast<double>(sequence.fcp_rate),
                               timecode::DisplayFormat::non_drop_frame) +
         ")";
}

// The sound's subframe and sync offsets, as the new clipitem holds them after
// its `end`, each on a line of its own.
document::NodeList offsets_after_end(const document::Node& clipitem, std::int64_t subframeoffset,
                                     std::int64_t syncoffset) {
  constexpr std::string_view indent = "\n\t\t\t\t\t ";
  document::NodeList nodes;
  nodes.push_back(clipitem.new_text(indent));
  nodes.push_back(clipitem.new_element("subframeoffset", std::to_string(subframeoffset)));
  nodes.push_back(clipitem.new_text(indent));
  nodes.push_back(clipitem.new_element("syncoffset", std::to_string(syncoffset)));
  return nodes;
}

// Everything one clipitem needs for its rewrite. The sound and the camera record are references
// into the caller's lists, so a Rewrite must not outlive them.
struct Rewrite {
  std::size_t position = 0;
  const ClipitemSound& sound;
  const catalogue::SequenceAudioRecord& camera;
  SoundCut cut;
  bool keep_head = false;  // the clipitem opens with a transition that stays
  bool keep_tail = false;  // and closes with one
  std::int64_t place = 0;  // where the camera clipitem begins in the sequence
};

void rewrite_clipitem(const document::Node& c, const Rewrite& r, PrototypeInput& input,
                      PrototypeResult& result) {
  const SoundClip& sound = r.sound.sound;
  // Keeps the highest channel count met so far: sounds with 2 and 6 channels lead to six copies of
  // the prototype.
  if (sound.number_of_audio_tracks > input.multi_track_audio_tracks) {
    input.multi_track_audio_tracks = sound.number_of_audio_tracks;
  }
  // The plan was made from the source; the node in the track is checked again before anything in
  // it is changed.
  const std::optional<Parts> parts = parts_of(c);
  if (!parts) {
    c.children().remove();
    trace::line("  removing clip " + std::to_string(r.position) + " (an element is missing)");
    return;
  }
  // Uses the place where the camera clipitem began, so the report points there even when the sound
  // starts later.
  const std::string record_tc = record_timecode(r.place, input.sequence);
  const std::string id = prototype_clipitem_id(sound.clip_id, input.sequence_index, r.position);
  c.set_attribute("id", id);
  parts->name.set_text_content(sound.name);
  // The duration is that of the whole sound, while `in` and `out` below hold the part that is
  // played.
  set_integer(parts->duration, r.sound.duration);
  if (const auto ntsc = parts->rate.child_element("ntsc")) {
    ntsc->set_text_content(r.camera.ntsc);
  }
  if (const auto timebase = parts->rate.child_element("timebase")) {
    set_integer(*timebase, r.camera.timebase);
  }
  set_integer(parts->in, r.cut.in);
  set_integer(parts->out, r.cut.out);
  // A -1 says that the edge lies in the neighbouring transition. drop_transitions puts the real
  // number back on a copy that loses the transition.
  if (r.keep_head) {
    parts->start.set_text_content("-1");
  } else {
    set_integer(parts->start, r.cut.start);
  }
  if (r.keep_tail) {
    parts->end.set_text_content("-1");
  } else {
    set_integer(parts->end, r.cut.end);
  }
  if (r.cut.cut_head > 0 || r.cut.cut_tail > 0) {
    mark_best_take(c);
  }
  const std::string line = record_tc + " Replacement audio \"" + sound.name + "\" ";
  // One clipitem can give both lines, for a late beginning and an early end. Since the caller goes
  // through the track backwards, the lines are collected from the last clipitem to the first.
  if (r.cut.cut_head > 0) {
    result.problem_lines.push_back(line + "begins later than the original audio by " +
                                   frames_and_timecode(r.cut.cut_head, input.sequence));
  }
  if (r.cut.cut_tail > 0) {
    result.problem_lines.push_back(line + "is shorter than the original audio by " +
                                   frames_and_timecode(r.cut.cut_tail, input.sequence));
  }

  // The old offsets go first, so that each element is present once after the insertion.
  c.select_all("subframeoffset").remove();
  c.select_all("syncoffset").remove();
  parts->end.insert_after(offsets_after_end(c, r.camera.subframeoffset, r.sound.syncoffset));

  // Leaves an empty `file` that carries just the sound's id. place_clipitem swaps it for the file
  // of the channel on each copy.
  parts->file.children().remove();
  parts->file.set_attribute("id", sound.file_id);

  // The old links belong to the camera clipitem. The new ones count from 1, as the channels do:
  // link k gets the id the clipitem will have on the copy for channel k + 1.
  clip_links_below(c, "").remove();
  document::NodeList links;
  links.push_back(c.new_text("\n"));
  for (std::size_t k = 0; k < sound.links.size(); ++k) {
    links.push_back(link_for_new_clipitem(sound.links[k], id + std::to_string(k + 1)));
  }
  parts->sourcetrack.insert_after(links);
}

}  // namespace

// The parts are joined without a separator: clip id "s7", sequence 0 and position 3 give "s703",
// and the copy for channel 2 then becomes "s7032".
std::string prototype_clipitem_id(const std::string& replacement_clip_id,
                                  std::size_t sequence_index, std::size_t position) {
  return replacement_clip_id + std::to_string(sequence_index) + std::to_string(position);
}

// Asks `drop` about each transition by its number in track order, counted as the track stood on
// entry, so removals do not shift the numbers. A neighbouring clipitem with -1 on the facing side
// gets the transition's own edge: for one from 190 to 210, the clipitem before ends at 210 and the
// one after starts at 190. Real numbers, such as those set at an edit point, are left alone.
void drop_transitions(const document::Node& track, const std::function<bool(std::size_t)>& drop) {
  const std::vector<document::Node> elements = element_children(track);
  std::size_t k = 0;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const document::Node& transition = elements[i];
    // The order of the two tests matters: k moves on for transitions and not for other elements.
    if (!transition.is_element_named("transitionitem") || !drop(k++)) {
      continue;
    }
    if (i > 0 && elements[i - 1].is_element_named("clipitem")) {
      const auto end = elements[i - 1].select_first("end");
      const auto transition_end = integer_of_first(transition, "end");
      if (end && integer_of(*end) == -1 && transition_end) {
        set_integer(*end, *transition_end);
      }
    }
    if (i + 1 < elements.size() && elements[i + 1].is_element_named("clipitem")) {
      const auto start = elements[i + 1].select_first("start");
      const auto transition_start = integer_of_first(transition, "start");
      if (start && integer_of(*start) == -1 && transition_start) {
        set_integer(*start, *transition_start);
      }
    }
    transition.remove();
  }
}

PrototypeResult create_prototype_audio_tracks(
    const document::Node& track, const std::vector<std::optional<ClipitemSound>>& sounds,
    PrototypeInput& input, OperationHost& host) {
  PrototypeResult result;
  track.select_all("outputchannelindex").remove();
  const document::NodeList clipitems = track.select_all("clipitem");
  trace::line("track_clipitems has " + std::to_string(clipitems.size()) + " clipitems");
  // Has to be read before the rewriting, which replaces starts and ends and swaps references for
  // copies.
  const TrackLayout layout = layout_of(track, clipitems, input.clipitems);
  std::vector<std::optional<Plan>> plans;
  for (std::size_t p = 0; p < clipitems.size(); ++p) {
    plans.push_back(plan_of(layout.sources[p], layout.edges[p],
                            p < sounds.size() ? sounds[p] : std::nullopt, input));
  }

  // A transition stays when every clipitem it touches keeps its sound there.
  const std::size_t transitions = layout.transitions.size();
  std::vector<bool> keep(transitions, true);
  // Starts at the largest value so that the first clipitem always lowers it. A transition that
  // touches no clipitem keeps it and so stays on every copy.
  std::vector<std::int64_t> channels(transitions, std::numeric_limits<std::int64_t>::max());
  // Records what one clipitem means for the transition at one of its edges: without a plan, or
  // with frames missing on that side, the transition goes; otherwise its channel count drops to
  // the sound's if that is lower. Sounds with 2 and 8 channels give 2. Reading sounds[p] is within
  // range here because a plan exists only for positions that have a sound.
  const auto touch = [&](std::optional<std::size_t> t, std::size_t p, bool cut) {
    if (!t) {
      return;
    }
    if (!plans[p] || cut) {
      keep[*t] = false;
    } else if (sounds[p]->sound.number_of_audio_tracks < channels[*t]) {
      channels[*t] = sounds[p]->sound.number_of_audio_tracks;
    }
  };
  for (std::size_t p = 0; p < clipitems.size(); ++p) {
    touch(layout.edges[p].head_transition, p, plans[p] && plans[p]->cut.cut_head > 0);
    touch(layout.edges[p].tail_transition, p, plans[p] && plans[p]->cut.cut_tail > 0);
  }

  // Runs after every clipitem has been asked, since either side can rule a transition out. It can
  // also take away a plan, so it has to come before the rewriting.
  for (std::size_t t = 0; t < transitions; ++t) {
    if (!keep[t]) {
      meet_at_edit_point(layout.transitions[t], plans);
    }
  }

  // Going from last to first, a reference copies a full clipitem that stands earlier in the same
  // track before that one is rewritten or emptied.
  for (std::size_t p = clipitems.size(); p-- > 0;) {
    document::Node c = clipitems[p];
    if (!c.select_first("name")) {
      c = stand_in_for_reference(c, input.clipitems);
    }
    ++input.clip_counter;
    host.progress_advance();
    if (host.watched()) {
      host.progress_message("Creating replacement Audio tracks (Clip " +
                            std::to_string(input.clip_counter) + ", Sequence " +
                            std::to_string(input.sequence_index + 1) + ")... \n");
    }
    if (!plans[p]) {
      // Emptied, not removed: add_new_audio_tracks pairs clipitems with sounds by position and
      // recognises this one by its lack of children.
      c.children().remove();
      trace::line("  removing clip " + std::to_string(p) + " (no sound of its own to play)");
      continue;
    }
    const Edges& edges = layout.edges[p];
    const Rewrite rewrite{p,
                          *sounds[p],
                          input.sequence.unique_audio_clips[plans[p]->record],
                          plans[p]->cut,
                          edges.head_transition && keep[*edges.head_transition],
                          edges.tail_transition && keep[*edges.tail_transition],
                          edges.start.value_or(0)};
    rewrite_clipitem(c, rewrite, input, result);
  }
  // Comes after the rewriting, which has already written real edges beside the transitions that
  // go. What remains lines up one to one with transition_channels, filled below in the same order.
  drop_transitions(track, [&keep](std::size_t k) { return k < keep.size() && !keep[k]; });
  for (std::size_t k = 0; k < keep.size(); ++k) {
    if (keep[k]) {
      result.transition_channels.push_back(channels[k]);
    }
  }
  trace::line("track_clipitems has " + std::to_string(clipitems.size()) + " clipitems");
  return result;
}

}  // namespace pairloom::sequences
