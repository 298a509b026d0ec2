/*
 * Finds the sequence, file and clip elements of a loaded project and makes records of them, with a
 * few edits to the tree on the way. A sequence is chosen by id, by name or by its first sound clip
 * item, and pass_multiclip_gate asks the host before it strips multiclips from one.
 * catalogue_bin_clips takes file records and bin identifiers as arguments, so both must be made
 * first; it decides which clips count and leaves the reading of each to ClipCataloguer.
 */
#include "engine/catalogue/bin_parsing.h"

#include <utility>

#include "engine/catalogue/clip_cataloguing.h"
#include "engine/trace/trace.h"

namespace pairloom::catalogue {

std::string bin_clip_sequence_count_text(std::size_t bins, std::size_t clips,
                                         std::size_t sequences) {
  return std::to_string(bins) + (bins == 1 ? " Bin\n" : " Bins\n") + std::to_string(clips) +
         " Clips\n" + (sequences == 1 ? "1 Sequence" : "0 Sequences");
}

void import_only_when_missing(document::Document& xml) {
  for (document::Node behaviour : xml.select_all("updatebehavior")) {
    behaviour.set_text_content("addifnotfound");
  }
}

std::vector<FileRecord> catalogue_files(const document::NodeList& files,
                                        FilesWithoutTimecode without_timecode) {
  std::vector<FileRecord> records;
  for (const document::Node& file : files) {
    // A file that yields no record is skipped, so a record's index need not match its file's place
    // in `files`.
    if (auto record = make_file_record(file, without_timecode)) {
      records.push_back(std::move(*record));
    }
  }
  return records;
}

// Starts from the first clip item on an audio track and climbs four parents to its sequence. A
// sequence without such an item is therefore not chosen, and a document without one gives none.
std::optional<document::Node> choose_sequence(const document::Document& xml) {
  // clip item, track, audio, media, sequence
  std::optional<document::Node> node = xml.select_first("sequence/media/audio/track/clipitem");
  for (int level = 0; level < 4 && node; ++level) {
    node = node->parent();
  }
  return node;
}

// None means that no multiclip is uncollapsed. An empty string means that there are some but the
// sequence has no name, so callers must test the optional and not the text.
std::optional<std::string> uncollapsed_multiclips(const document::Node& sequence) {
  if (sequence.all_matches(".//multiclip[collapsed='FALSE']").empty()) {
    return std::nullopt;
  }
  const auto name_node = sequence.child_element("name");
  return name_node ? name_node->text_content() : std::string();
}

void remove_multiclips(const document::Node& sequence) {
  sequence.select_all("multiclip").remove();
}

std::vector<SequenceName> named_sequences(const document::Document& xml) {
  std::vector<SequenceName> sequences;
  for (const document::Node& sequence : xml.select_all("sequence")) {
    // A sequence without a name element is left out, and so cannot be found by its id in
    // sequences_named either.
    if (const std::optional<document::Node> name = sequence.child_element("name")) {
      sequences.push_back({sequence, sequence.attribute("id").value_or(""), name->text_content()});
    }
  }
  return sequences;
}

// An id match wins at once and drops the names gathered so far: if one sequence is named "A" and a
// later one has the id "A", only the later one is returned. Otherwise every sequence of that name
// comes back.
std::vector<SequenceName> sequences_named(const document::Document& xml, std::string_view wanted) {
  std::vector<SequenceName> by_name;
  for (SequenceName& sequence : named_sequences(xml)) {
    if (!sequence.id.empty() && sequence.id == wanted) {
      return {std::move(sequence)};
    }
    if (sequence.name == wanted) {
      by_name.push_back(std::move(sequence));
    }
  }
  return by_name;
}

std::optional<document::Node> choose_sequence(const document::Document& xml,
                                              std::string_view wanted) {
  if (wanted.empty()) {
    return choose_sequence(xml);
  }
  const std::vector<SequenceName> named = sequences_named(xml, wanted);
  // With no match, or several of one name, none is chosen, so that the wrong sequence is not taken
  // silently.
  if (named.size() != 1) {
    return std::nullopt;
  }
  return named.front().sequence;
}

MulticlipGateResult pass_multiclip_gate(const document::Node& sequence, OperationHost& host) {
  const document::NodeList multiclips = sequence.select_all("multiclip");
  const document::NodeList uncollapsed = sequence.all_matches(".//multiclip[collapsed='FALSE']");
  trace::line("multiclips in sequence: " + std::to_string(multiclips.size()) +
              ", not collapsed: " + std::to_string(uncollapsed.size()));
  MulticlipGateResult result;
  // Collapsed multiclips alone raise no question and stay in the sequence.
  if (uncollapsed.empty()) {
    return result;
  }
  if (auto name_node = sequence.child_element("name")) {
    result.sequence_name = name_node->text_content();
  }
  const std::string title = "The Sequence " + result.sequence_name + " has Multiclips";
  const std::optional<bool> answer = host.confirm_uncollapsed_multiclips(
      title, "Make sure the Multiclips have been collapsed before continuing.");
  // Yes and no become continued and cancelled. A host that gives no answer counts as notified, and
  // the work goes on as after a yes.
  if (answer) {
    result.gate = *answer ? MulticlipGate::continued : MulticlipGate::cancelled;
  } else {
    result.gate = MulticlipGate::notified;
  }
  // Takes out all multiclips selected above, the collapsed ones too. After a cancel the tree is
  // left as it was.
  if (result.gate != MulticlipGate::cancelled) {
    multiclips.remove();
  }
  return result;
}

BinClips catalogue_bin_clips(const document::Document& xml, const document::NodeList& clips,
                             const std::vector<FileRecord>& files,
                             const BinIdentifiers& identifiers, std::size_t number_of_bins,
                             OperationHost& host) {
  BinClips catalogue;
  // The cataloguer fills the members of `catalogue` handed to it here, so `catalogue` has to be
  // declared before it.
  ClipCataloguer cataloguer(
      xml, files, identifiers,
      {catalogue.pictures, catalogue.sounds, catalogue.no_file_tc_report, catalogue.left_out_report,
       catalogue.has_camera_audio, catalogue.multi_track_audio_tracks});
  const bool watched = host.watched();
  const std::string searching = "Searching " + std::to_string(number_of_bins) + " Bins... Clip ";
  const std::string of_total = " of " + std::to_string(clips.size()) + "\n";
  std::size_t count = 0;
  for (const document::Node& clip : clips) {
    // Counted before any clip is skipped, so the progress text reaches the full total.
    ++count;
    if (watched) {
      host.progress_advance();
      host.progress_message(searching + std::to_string(count) + of_total);
    }
    std::optional<document::Node> enclosing;
    // The enclosing bin is looked for two levels up, as the parent of the clip's parent. It stays
    // empty when the clip has no such ancestor.
    if (auto parent = clip.parent()) {
      enclosing = parent->parent();
    }
    const std::optional<std::string> bin = bin_name(enclosing);
    // Members of a multiclip are passed over without a line in the report, unlike the nested clips
    // below.
    if (is_multiclip_member(enclosing, bin)) {
      continue;
    }
    host.progress_advance();
    if (const std::optional<document::Node> outer = outermost_enclosing_clip(clip)) {
      // Named after the bin of the clip it lies in.
      std::optional<document::Node> outer_enclosing;
      if (auto parent = outer->parent()) {
        outer_enclosing = parent->parent();
      }
      catalogue.left_out_report.push_back(
          left_out_line(clip, bin_name(outer_enclosing), "it lies inside another clip"));
      continue;
    }
    cataloguer.add(clip, enclosing);
  }
  trace::line(std::to_string(catalogue.pictures.size()) + " picture clips, " +
              std::to_string(catalogue.sounds.size()) + " sound clips catalogued");
  return catalogue;
}

}  // namespace pairloom::catalogue
