// SyncEngine's loading and saving operations.
#include <string_view>
#include <utility>

#include "engine/document/load.h"
#include "engine/document/save.h"
#include "engine/host/sync_engine.h"
#include "engine/trace/trace.h"

namespace pairloom {

document::LoadResult SyncEngine::parse_xml_file(const std::string& path) {
  static constexpr std::string_view kRepairMessage = "Fixing bad characters in the XML file...\n";
  document::LoadResult result = document::load_document_file(path, [this] {
    if (HostController* host_ui = ui()) {
      host_ui->progress_message(kRepairMessage);
      host_ui->progress_display();
    }
    if (progress_observer != nullptr) {
      progress_observer->progress_message(kRepairMessage);
    }
  });
  from_ppro = result.loaded.has_value() && document::written_by_premiere(result.loaded->document);
  trace::line(std::string("from_ppro: ") + (from_ppro ? "true" : "false"));
  return result;
}

void SyncEngine::replace_document(document::Document document) {
  // The sequence records hold their element of the old document, the file
  // elements their sounds stand for and their working copies: all go.
  files_array.clear();
  bin_video_clips.clear();
  bin_audio_clips.clear();
  sequences.clear();
  audio_start_index.reset();
  multiclip_bin_merged_clips.clear();
  multiclip_angles_nodes.clear();
  xml_clone.reset();
  merged_ids.reset();
  xml = std::move(document);
}

std::optional<Error> SyncEngine::save_xml_file(const std::string& path, const std::string& text) {
  return document::save_text_file(path, text);
}

}  // namespace pairloom
