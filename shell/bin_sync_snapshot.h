#pragma once
// What a bin sync run (SyncEngine::tandrel_bins) changes in the engine, kept
// from before the run so that a run stopped part way (a Cancel request, an
// exception) can be undone: the working copy, the catalogue's clip records,
// the result fields and the working fields. The loaded document `xml`, the
// file records and the sequences are not touched by bin syncing and are not
// kept.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/sync_engine.h"

namespace tandrel::shell {

class BinSyncSnapshot {
 public:
  // Copies what the run may change; the working copy is copied in full.
  explicit BinSyncSnapshot(const pairloom::SyncEngine& engine);
  // Puts the engine back as it was when the snapshot was taken. Call once.
  void restore(pairloom::SyncEngine& engine);

 private:
  std::optional<pairloom::document::Document> xml_clone_;
  std::vector<pairloom::catalogue::ClipRecord> bin_video_clips_;
  std::vector<pairloom::catalogue::ClipRecord> bin_audio_clips_;
  std::vector<std::string> multiclip_win_report_;
  std::optional<pairloom::SyncReport> report_;
  std::optional<std::string> new_xml_;
  std::int64_t total_xml_elements_ = 0;
  std::optional<std::int64_t> adjusted_audio_frame_;
  std::optional<std::int64_t> syncoffset_;
  std::vector<std::size_t> multiclip_bin_merged_clips_;
};

// tandrel_bins on `engine`, undone when it does not run to its end; the
// exception that stopped it is passed on.
void sync_bins_or_leave_unchanged(pairloom::SyncEngine& engine);

}  // namespace tandrel::shell
