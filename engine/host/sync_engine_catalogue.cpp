// SyncEngine's catalogue operations over the session: opening a file is the
// session's (loading, the media files, the sequence and the bin clips); these
// apply what it opened to the engine's fields in the order the host relies
// on, answer the multiclip question with the host, run the timecode check on
// the host's own preferences and end with the host's callbacks.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/catalogue/bin_parsing.h"
#include "engine/catalogue/sequence_parsing.h"
#include "engine/catalogue/timecode_check.h"
#include "engine/catalogue/timecode_field.h"
#include "engine/host/controller_operation_host.h"
#include "engine/host/host_settings.h"
#include "engine/host/notification_program.h"
#include "engine/host/sync_engine.h"
#include "engine/session/session.h"
#include "engine/session/session_state.h"
#include "engine/trace/trace.h"

namespace pairloom {
namespace {

// The engine may sync its document again: every run starts from a copy of the
// sequence as catalogued.
void keep_original(catalogue::SequenceRecord& record) {
  if (record.sequence) {
    record.original = record.sequence->deep_copy();
  }
}

// Passes everything on but the start of a new stretch of progress: going on
// after the multiclip question continues the stretch that opening began.
class ContinuingHost final : public OperationHost {
 public:
  explicit ContinuingHost(OperationHost& host) : host_(host) {}
  [[nodiscard]] bool watched() const override { return host_.watched(); }
  void progress_wait(std::string_view text) override { host_.progress_wait(text); }
  void progress_advance() override { host_.progress_advance(); }
  void progress_message(std::string_view text) override { host_.progress_message(text); }
  void show_clip_counts(std::string_view text) override { host_.show_clip_counts(text); }
  [[nodiscard]] std::optional<TimecodeTags> timecode_tags() override {
    return host_.timecode_tags();
  }
  [[nodiscard]] std::optional<bool> confirm_uncollapsed_multiclips(std::string_view title,
                                                                   std::string_view text) override {
    return host_.confirm_uncollapsed_multiclips(title, text);
  }

 private:
  OperationHost& host_;
};

// Without a window to ask, the notice about the uncollapsed multiclips of the
// sequence `name` goes to the notification program at `program`, if any; a
// program that cannot run is only traced.
void notify_uncollapsed_multiclips(const std::string& program, const std::string& name) {
  if (program.empty()) {
    trace::line("no notification program: The Sequence " + name + " has Multiclips");
  } else if (auto failure = run_notification_program(program, multiclip_notice_arguments(name))) {
    trace::line(*failure);
  }
}

}  // namespace

void SyncEngine::take_opened_file(session::SessionState& opened) {
  // The first bin run writes into the file as loaded (unless it has a
  // sequence); the engine's own document carries the bins' identifiers, and
  // so do the copies later runs make of it.
  std::optional<document::Document> as_loaded;
  if (!opened.output_has_bin_identifiers) {
    as_loaded = opened.xml.deep_copy();
  }
  opened.bin_identifiers.write_into(opened.xml);
  replace_document(std::move(opened.xml));
  xml_clone = std::move(as_loaded);
  from_ppro = opened.from_premiere;
  ends_early_line = opened.ends_early_line;
  files_array = std::move(opened.files);
  total_xml_elements = static_cast<std::int64_t>(opened.clips);
  if (ui() != nullptr) {
    progress_indicator_length =
        static_cast<std::int64_t>(opened.clips * 2 + 4 * opened.chosen_sequences);
  }
  trace::line(std::string("from_ppro: ") + (from_ppro ? "true" : "false"));
  trace::line("root: " + opened.root_name);
  trace::line(from_ppro ? "ppro" : "fcp7");
}

void SyncEngine::take_catalogue(session::SessionState& opened) {
  if (opened.sequence) {
    number_of_audio_tracks_in_sequence = opened.sequence_audio_tracks;
    sequences.push_back(std::move(*opened.sequence));
    keep_original(sequences.back());
    has_sequence_with_clips = true;
  }
  bin_video_clips = std::move(opened.pictures);
  bin_audio_clips = std::move(opened.sounds);
  audio_start_index.reset();
  no_file_tc_report = std::move(opened.no_file_tc_report);
  left_out_report = std::move(opened.left_out_report);
  has_camera_audio = opened.has_camera_audio;
  multi_track_audio_tracks = opened.multi_track_audio_tracks;
}

void SyncEngine::parse_bins_xml(const std::string& path) {
  no_file_tc_report.clear();
  left_out_report.clear();
  refusal.reset();
  load_error.reset();
  sequences.clear();
  has_uncollapsed_multiclips_in_sequence = false;
  has_sequence_with_clips = false;

  ControllerOperationHost operation_host(ui(), progress_observer);
  const session::OpeningSettings opening{opening_timecodes(*this), input_bin_file_name,
                                         sequence_wanted, true};
  session::OpenOutcome outcome = session::open(path, opening, operation_host);
  if (outcome.kind == session::OpenKind::unreadable) {
    from_ppro = false;
    load_error =
        outcome.error.value_or(Error{ErrorKind::unreadable_input, "cannot read the file " + path});
    return;
  }
  session::SessionState& opened = outcome.session->state();
  const std::string root_name = opened.root_name;
  if (outcome.kind == session::OpenKind::uncollapsed_multiclips) {
    const catalogue::MulticlipGateResult gate =
        catalogue::pass_multiclip_gate(*opened.sequence_element, operation_host);
    if (gate.gate == catalogue::MulticlipGate::notified) {
      notify_uncollapsed_multiclips(cocoa_dialog, gate.sequence_name);
    }
    has_uncollapsed_multiclips_in_sequence = gate.gate != catalogue::MulticlipGate::continued;
    if (gate.gate != catalogue::MulticlipGate::continued) {
      const document::Node sequence = *opened.sequence_element;
      take_opened_file(opened);
      if (gate.gate == catalogue::MulticlipGate::cancelled) {
        if (HostController* window = ui()) {
          window->didEndProgressSheet_returnCode_contextInfo(SheetEnd::cancelled_at_multiclips,
                                                             gate.sequence_name);
        }
      } else {
        has_sequence_with_clips = true;
        parse_sequence_xml(sequence);
      }
      return;
    }
    // The multiclips are gone: the session goes on without asking again.
    ContinuingHost continuing(operation_host);
    outcome = session::continue_opening(std::move(outcome.session), continuing);
  }
  session::SessionState& catalogued = outcome.session->state();
  take_opened_file(catalogued);
  take_catalogue(catalogued);
  if (!check_for_timecode(root_name)) {
    return;
  }
  if (HostController* window = ui()) {
    window->didEndProgressSheet_returnCode_contextInfo(SheetEnd::parsed, std::nullopt);
  }
}
bool SyncEngine::check_for_timecode(const std::string& root_name) {
  ControllerOperationHost operation_host(ui(), progress_observer);
  if (const std::optional<TimecodeTags> tags = operation_host.timecode_tags()) {
    const auto text_of = [](std::optional<catalogue::TimecodeField> field) {
      return field ? std::optional<std::string>(catalogue::preference_text(*field)) : std::nullopt;
    };
    video_timecode_preference = text_of(picture_timecode_from_tag(tags->picture));
    audio_timecode_preference = text_of(sound_timecode_from_tag(tags->sound));
  }
  const std::string video_name = video_timecode_preference.value_or("");
  const std::string audio_name = audio_timecode_preference.value_or("");
  const catalogue::TimecodeChoice choice{picture_timecode_from_preference(video_name),
                                         sound_timecode_from_preference(audio_name)};
  catalogue::TimecodeCheck check = catalogue::check_for_timecode(
      root_name, bin_video_clips, bin_audio_clips, choice, video_name, audio_name);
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
    window->didEndProgressSheet_returnCode_contextInfo(SheetEnd::nothing_to_sync, std::nullopt);
    window->displayTimecodeAlert(refusal->title, refusal->text, refusal->suggests_preferences);
  }
  return false;
}

void SyncEngine::parse_sequence_xml(const document::Node& sequence) {
  ControllerOperationHost operation_host(ui(), progress_observer);
  catalogue::SequenceCatalogue catalogued = catalogue::parse_sequence(sequence, operation_host);
  number_of_audio_tracks_in_sequence = catalogued.number_of_audio_tracks;
  sequences.push_back(std::move(catalogued.record));
  keep_original(sequences.back());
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
