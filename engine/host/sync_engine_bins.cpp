// SyncEngine's bin syncing operations. The bins and multiclips layers do the
// work on what these hand them from the engine's fields; these store the
// results, keep the working copy's lifetime and call the host back.

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/bins/audio_matching.h"
#include "engine/bins/bin_sync_run.h"
#include "engine/bins/clip_log.h"
#include "engine/bins/merged_clip.h"
#include "engine/bins/sync_timing.h"
#include "engine/document/save.h"
#include "engine/host/controller_operation_host.h"
#include "engine/host/host_settings.h"
#include "engine/host/sync_engine.h"
#include "engine/multiclips/multiclip_assembly.h"
#include "engine/multiclips/multiple_monos.h"
#include "engine/session/run_options.h"
#include "engine/trace/trace.h"

namespace pairloom {
namespace {

// Only the merged clip of each record goes; the catalogue records themselves stay for the next
// run. It has to run whenever the working copy is dropped or replaced, because a merged clip
// belongs to that copy.
void drop_merged_clips(std::vector<catalogue::ClipRecord>& pictures) {
  for (catalogue::ClipRecord& record : pictures) {
    record.merged_clip.reset();
  }
}

}  // namespace

catalogue::TimecodeChoice SyncEngine::timecode_choice() const {
  return catalogue::TimecodeChoice{video_frame, audio_frame};
}

// Built afresh for each caller, so a changed timecode choice or offset takes effect at the next
// search.
bins::SoundSearch SyncEngine::sound_search() {
  return bins::SoundSearch{bin_audio_clips, files_array, audio_start_index, timecode_choice(),
                           offset_adjustment};
}

// Takes its part of the same mapping that a whole bin run uses, so clips built one by one follow
// the same options as those of a run.
bins::MergedClipOptions SyncEngine::merged_clip_options() const {
  return session::bin_sync_options(sync_settings(*this), timecode_choice(), from_ppro).merged_clip;
}

// A preference that isn't set leaves its place empty, so with neither set the text begins " Video
// , Audio , Trim ". A bin run uses this text twice, in its input and in the settings comment
// handed to the proof layer, and the two have to agree.
std::string SyncEngine::settings_text() const {
  return " Video " + video_timecode_preference.value_or("") + ", Audio " +
         audio_timecode_preference.value_or("") + ", Trim " +
         trim_preference_text(trim_preference) + ", Keep camera audio? " + camera_audio_choice +
         ", Multiclip " + std::to_string(number_of_multiclip_angles) + " angles ";
}

// A timecode that was not chosen is recorded as the source timecode. Sequence runs record their
// settings through this as well.
proof::ProofSettings SyncEngine::proof_settings() const {
  return proof::ProofSettings{video_frame.value_or(catalogue::TimecodeField::source),
                              audio_frame.value_or(catalogue::TimecodeField::source),
                              offset_adjustment,
                              {},
                              {},
                              {}};
}

// Syncs inside xml_clone, making it from xml only if there is none yet; opening a file may already
// have left one as loaded. With a window the copy is gone when this returns. Without one it stays,
// and write_new_xml, make_tandrel_multiclips and build_merged_clip can go on using it.
void SyncEngine::tandrel_bins() {
  multiclip_win_report.clear();
  // The run gives its own ids; merged clips built one by one afterwards take
  // theirs from the copy as the run left it.
  merged_ids.reset();
  // The sound index follows the catalogue as it is now.
  audio_start_index.reset();

  HostController* window = ui();
  // Every way out of the run passes through here, so a waiting window is told even when nothing
  // was loaded. The callback comes last: by then the report and new_xml are set and nothing still
  // refers to the dropped copy.
  const auto end_run = [&] {
    if (window == nullptr) {
      return;
    }
    // The next run starts again from a fresh copy; references into this one go.
    xml_clone.reset();
    drop_merged_clips(bin_video_clips);
    multiclip_bin_merged_clips.clear();
    multiclip_angles_nodes.clear();
    window->didEndProgressSheet_returnCode_contextInfo(SheetEnd::synced, std::nullopt);
  };

  // A new copy holds none of the elements that records kept from an earlier one.
  if (!xml_clone) {
    drop_merged_clips(bin_video_clips);
    multiclip_angles_nodes.clear();
    if (xml) {
      xml_clone = xml->deep_copy();
    }
  }
  // Still empty here means that xml is empty too. The report is filled in all the same, and
  // new_xml is reset so that the output of an earlier run can't be saved as this one's.
  if (!xml_clone) {
    trace::line("tandrel_bins: no file is loaded");
    report = SyncReport{};
    report->message = "There is no loaded file to sync\n";
    report->ale = bins::clip_log_header(nullptr);
    new_xml.reset();
    end_run();
    return;
  }

  total_xml_elements = static_cast<std::int64_t>(bin_video_clips.size());
  // Joined from copies in the order file, video, audio, so the three lists survive for another
  // run: 1, 2 and 0 lines give 3.
  std::vector<std::string> no_timecode = no_file_tc_report;
  no_timecode.insert(no_timecode.end(), no_video_tc_report.begin(), no_video_tc_report.end());
  no_timecode.insert(no_timecode.end(), no_audio_tc_report.begin(), no_audio_tc_report.end());

  // The choices as the session's settings, through the session's own mapping
  // to the run's options; the timecodes are those the engine's check chose.
  const bins::BinSyncOptions options =
      session::bin_sync_options(sync_settings(*this), timecode_choice(), from_ppro);

  ControllerOperationHost operation_host(window, progress_observer);
  bins::BinSyncInput input{*xml_clone,        bin_video_clips,
                           bin_audio_clips,   files_array,
                           audio_start_index, std::move(no_timecode),
                           left_out_report,   settings_text(),

                           options,           {}};
  bins::BinSyncResult result = bins::sync_bins(input, operation_host);
  // Beside the settings comment, what the run matched on, for a later check.
  proof::append_run_settings(*xml_clone, proof::RunKind::bins, proof_settings(),
                             bins::settings_comment(settings_text()));
  // A run that reports no adjusted frame leaves both fields at their earlier values; the offset is
  // only taken together with its frame.
  if (result.adjusted_audio_frame) {
    adjusted_audio_frame = result.adjusted_audio_frame;
    syncoffset = result.syncoffset;
  }
  if (result.multiclips) {
    multiclip_win_report = std::move(result.multiclips->lines);
    multiclip_bin_merged_clips = std::move(result.multiclips->last_members);
    multiclip_angles_nodes = std::move(result.multiclips->last_angles);
  }
  report = std::move(result.report);
  // Must come after the settings are appended, or the text would lack them, and before end_run,
  // which drops the copy when there is a window. Without a window the text is made only on
  // request, since write_new_xml can write straight from the copy.
  if (make_new_xml || window != nullptr) {
    new_xml = xml_clone->serialize();
  } else {
    new_xml.reset();
  }
  end_run();
}

// The serialized text wins over the working copy when both exist. Writing stops at the first piece
// the sink refuses, and the result is then false, as it is when there is neither text nor copy.
bool SyncEngine::write_new_xml(const document::TextSink& sink) const {
  if (new_xml) {
    const std::vector<std::string_view> pieces = document::pieces_for_saving(*new_xml);
    return std::all_of(pieces.begin(), pieces.end(), sink);
  }
  return xml_clone && document::write_for_saving(*xml_clone, sink);
}

// Works on the copy a bin run left behind. The earlier results are cleared before the check for a
// copy, so a call without one leaves them empty rather than out of date.
void SyncEngine::make_tandrel_multiclips() {
  multiclip_win_report.clear();
  multiclip_bin_merged_clips.clear();
  multiclip_angles_nodes.clear();
  total_xml_elements = static_cast<std::int64_t>(bin_video_clips.size());
  if (!xml_clone) {
    trace::line("multiclips: there is no working copy to add them to");
    return;
  }
  ControllerOperationHost operation_host(ui(), progress_observer);
  multiclips::MulticlipResult result =
      multiclips::make_multiclips({*xml_clone, bin_video_clips, files_array, video_frame,
                                   number_of_multiclip_angles, audio_frame, offset_adjustment},
                                  operation_host);
  multiclip_win_report = std::move(result.lines);
  multiclip_bin_merged_clips = std::move(result.last_members);
  multiclip_angles_nodes = std::move(result.last_angles);
}

std::vector<std::size_t> SyncEngine::find_audio_candidates(const catalogue::ClipRecord& v) {
  bins::SoundSearch search = sound_search();
  return bins::find_audio_candidates(search, v);
}

bins::MatchOutcome SyncEngine::choose_audio(const catalogue::ClipRecord& v,
                                            const std::vector<std::size_t>& candidates) {
  bins::SoundSearch search = sound_search();
  return bins::choose_audio(search, v, candidates);
}

std::optional<bins::SyncTiming> SyncEngine::compute_sync_timing(const catalogue::ClipRecord& v,
                                                                const catalogue::ClipRecord& a) {
  // When no timing comes back, adjusted_audio_frame and syncoffset keep the values of the last
  // pair that had one.
  const auto timing =
      bins::sync_timing_of(v, a, timecode_choice(), offset_adjustment, trim_preference);
  if (timing) {
    adjusted_audio_frame = timing->adjusted_audio_frame;
    syncoffset = timing->syncoffset;
  }
  return timing;
}

void SyncEngine::build_merged_clip(document::Node c, catalogue::ClipRecord& v,
                                   catalogue::ClipRecord& a, const bins::SyncTiming& t,
                                   std::int64_t camera_sound_count) {
  if (!xml_clone) {
    // `c` lies in no working copy whose ids could be looked up.
    bins::build_merged_clip(c, v, a, t, camera_sound_count, merged_clip_options());
    return;
  }
  // The ids are gathered once per copy and shared by the calls that follow. The pointer comparison
  // notices a different copy, but not changes a run made within the same one, which is why
  // tandrel_bins resets merged_ids itself.
  if (!merged_ids || merged_ids_copy != xml_clone->raw()) {
    merged_ids.emplace(*xml_clone, bin_video_clips);
    merged_ids_copy = xml_clone->raw();
  }
  bins::build_merged_clip(c, v, a, t, camera_sound_count, merged_clip_options(),
                          merged_ids->give(v.clip_id));
}

std::int64_t SyncEngine::check_for_multiple_monos(const std::vector<std::size_t>& records) const {
  return multiclips::check_for_multiple_monos(bin_audio_clips, records);
}

// Goes through the sound search rather than the sound list alone, so unlike the check above it
// can't be const.
std::optional<std::size_t> SyncEngine::multiple_monos_to_polyphonic(
    const std::vector<std::size_t>& records) {
  bins::SoundSearch search = sound_search();
  return bins::merge_mono_takes(search, records);
}

}  // namespace pairloom
