/*
 * Undoes a bin sync that ends in an exception. The constructor copies the engine's fields before
 * the run, and restore moves them back, which empties the snapshot. A run that reaches its end
 * keeps its results, and the snapshot is simply dropped.
 */
#include "shell/bin_sync_snapshot.h"

#include <utility>

namespace tandrel::shell {

BinSyncSnapshot::BinSyncSnapshot(const pairloom::SyncEngine& engine)
    : bin_video_clips_(engine.bin_video_clips),
      bin_audio_clips_(engine.bin_audio_clips),
      multiclip_win_report_(engine.multiclip_win_report),
      report_(engine.report),
      new_xml_(engine.new_xml),
      total_xml_elements_(engine.total_xml_elements),
      adjusted_audio_frame_(engine.adjusted_audio_frame),
      syncoffset_(engine.syncoffset),
      multiclip_bin_merged_clips_(engine.multiclip_bin_merged_clips) {
  if (engine.xml_clone) {
    xml_clone_ = engine.xml_clone->deep_copy();
  }
}

void BinSyncSnapshot::restore(pairloom::SyncEngine& engine) {
  // The records may point into the working copy being replaced: they go first.
  engine.bin_video_clips = std::move(bin_video_clips_);
  engine.bin_audio_clips = std::move(bin_audio_clips_);
  // Not held in the snapshot, so it ends up empty whatever it contained before the run.
  engine.multiclip_angles_nodes.clear();
  // With no working copy at the time of the snapshot, this removes the one the run made.
  engine.xml_clone = std::move(xml_clone_);
  engine.multiclip_win_report = std::move(multiclip_win_report_);
  engine.report = std::move(report_);
  engine.new_xml = std::move(new_xml_);
  engine.total_xml_elements = total_xml_elements_;
  engine.adjusted_audio_frame = adjusted_audio_frame_;
  engine.syncoffset = syncoffset_;
  engine.multiclip_bin_merged_clips = std::move(multiclip_bin_merged_clips_);
  // Built again from the restored sound catalogue on first use.
  engine.audio_start_index.reset();
}

void sync_bins_or_leave_unchanged(pairloom::SyncEngine& engine) {
  // Taken outside the try: if copying throws, the engine has not been changed and needs no
  // restore.
  BinSyncSnapshot snapshot(engine);
  try {
    engine.tandrel_bins();
  } catch (...) {
    snapshot.restore(engine);
    throw;
  }
}

}  // namespace tandrel::shell
