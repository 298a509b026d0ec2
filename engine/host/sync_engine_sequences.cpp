// SyncEngine's sequence syncing operation. The sequences layer does the work
// on what this hands it from the engine's fields; this stores the results and
// calls the host back.

#include <utility>

#include "engine/host/controller_operation_host.h"
#include "engine/host/sync_engine.h"
#include "engine/proof/proof_settings.h"
#include "engine/sequences/sequence_sync_run.h"
#include "engine/trace/trace.h"

namespace pairloom {

void SyncEngine::tandrel_sequences() {
  HostController* window = ui();
  const auto end_run = [window] {
    if (window != nullptr) {
      window->didEndProgressSheet_returnCode_contextInfo(SheetEnd::synced, std::nullopt);
    }
  };
  if (!xml) {
    trace::line("tandrel_sequences: no file is loaded");
    report = SyncReport{};
    report->message = "There is no loaded file to sync\n";
    new_xml.reset();
    end_run();
    return;
  }

  std::vector<std::string> no_timecode = no_file_tc_report;
  no_timecode.insert(no_timecode.end(), no_video_tc_report.begin(), no_video_tc_report.end());
  no_timecode.insert(no_timecode.end(), no_audio_tc_report.begin(), no_audio_tc_report.end());

  // The output records the run's matching settings for a later check.
  proof::append_run_settings(*xml, proof::RunKind::sequence, proof_settings());
  ControllerOperationHost operation_host(window, progress_observer);
  sequences::SequenceSyncInput input{*xml,
                                     sequences,
                                     bin_video_clips,
                                     sound_search(),
                                     camera_audio_tracks,
                                     multi_track_audio_tracks,
                                     std::move(no_timecode)};
  sequences::SequenceSyncResult result = sequences::sync_sequences(input, operation_host);
  total_clips_to_work_on = result.total_clips_to_work_on;
  if (window != nullptr) {
    progress_indicator_length = result.progress_length;
  }
  multi_track_audio_tracks = result.multi_track_audio_tracks;
  if (result.adjusted_audio_frame) {
    adjusted_audio_frame = result.adjusted_audio_frame;
  }
  report = std::move(result.report);
  new_xml = std::move(result.new_xml);
  end_run();
}

}  // namespace pairloom
