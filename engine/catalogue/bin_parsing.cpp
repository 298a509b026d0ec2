#include "engine/catalogue/bin_parsing.h"

#include <utility>

#include "engine/catalogue/clip_cataloguing.h"
#include "engine/catalogue/notification_program.h"
#include "engine/sync_engine.h"
#include "engine/trace/trace.h"

namespace pairloom::catalogue {

std::string bin_clip_sequence_count_text(std::size_t bins, std::size_t clips,
                                         std::size_t sequences) {
  return std::to_string(bins) + (bins == 1 ? " Bin\n" : " Bins\n") + std::to_string(clips) +
         " Clips\n" + (sequences == 1 ? "1 Sequence" : "0 Sequences");
}

}  // namespace pairloom::catalogue

namespace pairloom {
namespace {

// The sequence that holds the document's first audio clip item on one of its
// own audio tracks (clip item, track, audio, media, sequence).
std::optional<document::Node> choose_sequence(const document::Document& xml) {
  std::optional<document::Node> node = xml.select_first("sequence/media/audio/track/clipitem");
  for (int level = 0; level < 4 && node; ++level) {
    node = node->parent();
  }
  return node;
}

// The multiclip gate for the chosen sequence: a sequence whose multiclips are
// all collapsed is catalogued at once; otherwise the user is asked (with a
// window) or notified (without one, which also stops the run).
void run_multiclip_gate(SyncEngine& engine, const document::Node& sequence) {
  const document::NodeList multiclips = sequence.select_all("multiclip");
  const document::NodeList uncollapsed = sequence.all_matches(".//multiclip[collapsed='FALSE']");
  trace::line("multiclips in sequence: " + std::to_string(multiclips.size()) +
              ", not collapsed: " + std::to_string(uncollapsed.size()));
  if (uncollapsed.empty()) {
    engine.has_sequence_with_clips = true;
    engine.parse_sequence_xml(sequence);
    return;
  }
  std::string name;
  if (auto name_node = sequence.child_element("name")) {
    name = name_node->text_content();
  }
  const std::string title = "The Sequence " + name + " has Multiclips";
  if (HostController* host_ui = engine.ui()) {
    if (host_ui->confirm_uncollapsed_multiclips(
            title, "Make sure the Multiclips have been collapsed before continuing.")) {
      engine.has_uncollapsed_multiclips_in_sequence = false;
      engine.has_sequence_with_clips = true;
      multiclips.remove();
      engine.parse_sequence_xml(sequence);
    } else {
      engine.has_uncollapsed_multiclips_in_sequence = true;
      host_ui->didEndProgressSheet_returnCode_contextInfo(-2, name);
    }
    return;
  }
  engine.has_uncollapsed_multiclips_in_sequence = true;
  engine.has_sequence_with_clips = true;
  if (engine.cocoa_dialog.empty()) {
    trace::line("no notification program: " + title);
  } else if (auto failure = catalogue::run_notification_program(
                 engine.cocoa_dialog, catalogue::multiclip_notice_arguments(name))) {
    trace::line(*failure);
  }
  multiclips.remove();
  engine.parse_sequence_xml(sequence);
}

}  // namespace

void SyncEngine::parse_bins_xml(const std::string& path) {
  // 1. A fresh start for what this call reports.
  no_file_tc_report.clear();
  refusal.reset();
  load_error.reset();

  // 2. Loading.
  document::LoadResult loaded = parse_xml_file(path);
  if (!loaded.loaded) {
    load_error =
        loaded.error.value_or(Error{ErrorKind::unreadable_input, "cannot read the file " + path});
    trace::line(load_error->message);
    return;
  }
  // The records of the previous file point into its document: they go with it.
  bin_video_clips.clear();
  bin_audio_clips.clear();
  files_array.clear();
  sequences.clear();
  xml = std::move(loaded.loaded->document);
  const std::string root_name = std::move(loaded.loaded->root_name);
  trace::line("root: " + root_name);
  trace::line(from_ppro ? "ppro" : "fcp7");

  HostController* host_ui = ui();
  // 3.
  const std::string analyzing = "Analyzing \"" + input_bin_file_name + "\"...";
  if (host_ui != nullptr) {
    host_ui->progress_message(analyzing);
    host_ui->progress_display();
  }

  // 4. Everything is imported only when it is not there yet; the chosen
  // sequence's own behaviour becomes "add" later.
  for (document::Node behaviour : xml->select_all("updatebehavior")) {
    behaviour.set_text_content("addifnotfound");
  }

  // 5. and 6.
  const document::NodeList bins = xml->select_all("bin");
  const document::NodeList clips = xml->select_all("clip");
  const document::NodeList files = xml->select_all("file");
  for (const document::Node& file : files) {
    if (auto record = catalogue::make_file_record(file)) {
      files_array.push_back(std::move(*record));
    }
  }
  total_xml_elements = static_cast<std::int64_t>(clips.size());

  // 7.
  const std::optional<document::Node> chosen = choose_sequence(*xml);
  const std::int64_t sequences_chosen = chosen ? 1 : 0;

  // 8.
  const std::int64_t length = total_xml_elements * 2 + 4 * sequences_chosen;
  if (progress_observer != nullptr) {
    progress_observer->progress_started(analyzing, length);
  }
  if (host_ui != nullptr) {
    host_ui->progress_set_indeterminate(false);
    host_ui->progress_set_value(0);
    progress_indicator_length = length;
    host_ui->progress_set_maximum(length);
    host_ui->progress_display();
    host_ui->bin_clip_sequence_count(catalogue::bin_clip_sequence_count_text(
        bins.size(), clips.size(), static_cast<std::size_t>(sequences_chosen)));
  }

  // 9.
  sequences.clear();
  has_uncollapsed_multiclips_in_sequence = false;
  has_sequence_with_clips = false;

  // 10. The output copy of bin syncing; with a sequence, bin syncing takes its
  // own copy later, and a copy left from an earlier file must not be used.
  multiclip_angles_nodes.clear();
  if (!chosen) {
    xml_clone = xml->deep_copy();
  } else {
    xml_clone.reset();
    run_multiclip_gate(*this, *chosen);
  }

  // 11.
  if (has_uncollapsed_multiclips_in_sequence) {
    return;
  }

  // 12.
  bin_video_clips.clear();
  bin_audio_clips.clear();
  has_camera_audio = false;
  multi_track_audio_tracks = 0;

  // 13. Bins without an identifier get one; every bin uses up its number.
  std::size_t bin_number = 0;
  for (document::Node bin : bins) {
    ++bin_number;
    if (!bin.child_element("uuid")) {
      trace::line("bin uuid is missing");
      bin.append_child("<uuid>ppro-bin-" + std::to_string(bin_number) + "</uuid>\n");
    }
  }

  // 14.
  catalogue::ClipCataloguer cataloguer(*xml, files_array,
                                       {bin_video_clips, bin_audio_clips, no_file_tc_report,
                                        has_camera_audio, multi_track_audio_tracks});
  const bool observed = host_ui != nullptr || progress_observer != nullptr;
  const std::string searching = "Searching " + std::to_string(bins.size()) + " Bins... Clip ";
  const std::string of_total = " of " + std::to_string(total_xml_elements) + "\n";
  std::int64_t count = 0;
  for (const document::Node& clip : clips) {
    ++count;
    if (observed) {
      const std::string message = searching + std::to_string(count) + of_total;
      if (progress_observer != nullptr) {
        progress_observer->progress_message(message);
        progress_observer->progress_advanced(1);
      }
      if (host_ui != nullptr) {
        host_ui->progress_increment(1);
        host_ui->progress_message(message);
        host_ui->progress_display();
      }
    }
    std::optional<document::Node> enclosing;
    if (auto parent = clip.parent()) {
      enclosing = parent->parent();
    }
    const std::optional<std::string> bin = catalogue::bin_name(enclosing);
    if (catalogue::is_multiclip_member(enclosing, bin)) {
      continue;
    }
    if (progress_observer != nullptr) {
      progress_observer->progress_advanced(1);
    }
    if (host_ui != nullptr) {
      host_ui->progress_increment(1);
      host_ui->progress_display();
    }
    cataloguer.add(clip, enclosing);
  }
  trace::line(std::to_string(bin_video_clips.size()) + " picture clips, " +
              std::to_string(bin_audio_clips.size()) + " sound clips catalogued");

  // 15. and 16.
  if (!check_for_timecode(root_name)) {
    return;
  }
  if (host_ui != nullptr) {
    host_ui->didEndProgressSheet_returnCode_contextInfo(1, std::nullopt);
  }
}

}  // namespace pairloom
