// SyncEngine's catalogue operations: loading a file and cataloguing its media
// files, sequence and bin clips, and the timecode check. The catalogue layer
// does the work; these store its results in the engine's fields in the order
// the host relies on, and end with the host's callbacks.

#include <utility>

#include "engine/catalogue/bin_parsing.h"
#include "engine/catalogue/sequence_parsing.h"
#include "engine/catalogue/timecode_check.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/host/engine_host.h"
#include "engine/host/sync_engine.h"
#include "engine/trace/trace.h"

namespace pairloom {

void SyncEngine::parse_bins_xml(const std::string& path) {
  no_file_tc_report.clear();
  left_out_report.clear();
  refusal.reset();
  load_error.reset();

  document::LoadResult loaded = parse_xml_file(path);
  if (!loaded.loaded) {
    load_error =
        loaded.error.value_or(Error{ErrorKind::unreadable_input, "cannot read the file " + path});
    trace::line(load_error->message);
    return;
  }
  ends_early_line = loaded.ends_early_line;
  replace_document(std::move(loaded.loaded->document));
  const std::string root_name = std::move(loaded.loaded->root_name);
  trace::line("root: " + root_name);
  trace::line(from_ppro ? "ppro" : "fcp7");

  EngineHost operation_host(ui(), progress_observer);
  // The chosen sequence's own behaviour becomes "add" when it is catalogued.
  catalogue::import_only_when_missing(*xml);

  const document::NodeList bins = xml->select_all("bin");
  const document::NodeList clips = xml->select_all("clip");
  files_array = catalogue::catalogue_files(xml->select_all("file"));
  total_xml_elements = static_cast<std::int64_t>(clips.size());

  const std::optional<document::Node> chosen = catalogue::choose_sequence(*xml);
  const std::int64_t sequences_chosen = chosen ? 1 : 0;
  const std::int64_t length = total_xml_elements * 2 + 4 * sequences_chosen;
  if (ui() != nullptr) {
    progress_indicator_length = length;
  }
  operation_host.progress_start("Analyzing \"" + input_bin_file_name + "\"...", length);
  operation_host.show_clip_counts(catalogue::bin_clip_sequence_count_text(
      bins.size(), clips.size(), static_cast<std::size_t>(sequences_chosen)));

  sequences.clear();
  has_uncollapsed_multiclips_in_sequence = false;
  has_sequence_with_clips = false;

  // The output copy of bin syncing is taken before bins get identifiers; with
  // a sequence, bin syncing takes its own copy later.
  if (!chosen) {
    xml_clone = xml->deep_copy();
  } else {
    xml_clone.reset();
    const catalogue::MulticlipGateResult gate =
        catalogue::pass_multiclip_gate(*chosen, cocoa_dialog, operation_host);
    switch (gate.gate) {
      case catalogue::MulticlipGate::all_collapsed:
      case catalogue::MulticlipGate::continued:
        has_sequence_with_clips = true;
        parse_sequence_xml(*chosen);
        break;
      case catalogue::MulticlipGate::notified:
        has_uncollapsed_multiclips_in_sequence = true;
        has_sequence_with_clips = true;
        parse_sequence_xml(*chosen);
        break;
      case catalogue::MulticlipGate::cancelled:
        has_uncollapsed_multiclips_in_sequence = true;
        if (HostController* window = ui()) {
          window->didEndProgressSheet_returnCode_contextInfo(-2, gate.sequence_name);
        }
        break;
    }
  }
  if (has_uncollapsed_multiclips_in_sequence) {
    return;
  }

  catalogue::give_bins_identifiers(bins);
  catalogue::BinClips catalogued =
      catalogue::catalogue_bin_clips(*xml, clips, files_array, bins.size(), operation_host);
  bin_video_clips = std::move(catalogued.pictures);
  bin_audio_clips = std::move(catalogued.sounds);
  audio_start_index.reset();
  no_file_tc_report = std::move(catalogued.no_file_tc_report);
  left_out_report = std::move(catalogued.left_out_report);
  has_camera_audio = catalogued.has_camera_audio;
  multi_track_audio_tracks = catalogued.multi_track_audio_tracks;

  if (!check_for_timecode(root_name)) {
    return;
  }
  if (HostController* window = ui()) {
    window->didEndProgressSheet_returnCode_contextInfo(1, std::nullopt);
  }
}

bool SyncEngine::check_for_timecode(const std::string& root_name) {
  EngineHost operation_host(ui(), progress_observer);
  if (const std::optional<TimecodeTags> tags = operation_host.timecode_tags()) {
    const auto text_of = [](std::optional<catalogue::TimecodeField> field) {
      return field ? std::optional<std::string>(catalogue::preference_text(*field)) : std::nullopt;
    };
    video_timecode_preference = text_of(catalogue::picture_timecode_from_tag(tags->picture));
    audio_timecode_preference = text_of(catalogue::sound_timecode_from_tag(tags->sound));
  }
  catalogue::TimecodeCheck check = catalogue::check_for_timecode(
      root_name, bin_video_clips, bin_audio_clips, video_timecode_preference.value_or(""),
      audio_timecode_preference.value_or(""));
  video_frame = check.choice.picture;
  video_timebase = check.choice.picture;
  audio_frame = check.choice.sound;
  audio_timebase = check.choice.sound;
  useable_video = check.useable_video;
  useable_audio = check.useable_audio;
  no_video_tc_report = std::move(check.no_video_tc_report);
  no_audio_tc_report = std::move(check.no_audio_tc_report);
  refusal = std::move(check.refusal);
  if (!refusal) {
    return true;
  }
  if (HostController* window = ui()) {
    window->didEndProgressSheet_returnCode_contextInfo(-1, std::nullopt);
    window->displayTimecodeAlert(refusal->title, refusal->text, refusal->suggests_preferences);
  }
  return false;
}

void SyncEngine::parse_sequence_xml(const document::Node& sequence) {
  EngineHost operation_host(ui(), progress_observer);
  catalogue::SequenceCatalogue catalogued = catalogue::parse_sequence(sequence, operation_host);
  number_of_audio_tracks_in_sequence = catalogued.number_of_audio_tracks;
  sequences.push_back(std::move(catalogued.record));
}

std::optional<Error> SyncEngine::parse_sequence_with_id(std::string_view id) {
  if (!xml) {
    return Error{ErrorKind::invalid_argument, "no document is loaded"};
  }
  const auto sequence = document::find_element_with_id(xml->node(), "sequence", id);
  if (!sequence) {
    return Error{ErrorKind::invalid_argument, "no sequence has the id \"" + std::string(id) + "\""};
  }
  parse_sequence_xml(*sequence);
  return std::nullopt;
}

}  // namespace pairloom
