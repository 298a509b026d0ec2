/*
 * Hands out a synced project from whichever form it was built with, ready text or a document
 * serialised on demand, to be streamed, read or saved.
 */
#include "engine/session/sync_results.h"

#include <algorithm>
#include <utility>

#include "engine/document/save.h"

namespace pairloom::session {

SyncedProject::SyncedProject(document::Document document) : document_(std::move(document)) {}
SyncedProject::SyncedProject(std::string text) : text_(std::move(text)) {}
SyncedProject::~SyncedProject() = default;
SyncedProject::SyncedProject(SyncedProject&&) noexcept = default;
SyncedProject& SyncedProject::operator=(SyncedProject&&) noexcept = default;

bool SyncedProject::write_to(const TextSink& sink) const {
  if (text_) {
    // The pieces are views, not copies. The first false from the sink ends the loop and becomes
    // the result.
    const std::vector<std::string_view> pieces = document::pieces_for_saving(*text_);
    return std::all_of(pieces.begin(), pieces.end(), sink);
  }
  return document_ && document::write_for_saving(*document_, sink);
}

std::string SyncedProject::text() const {
  if (text_) {
    return *text_;
  }
  return document_ ? document_->serialize() : std::string();
}

std::optional<Error> SyncedProject::save_to(const std::filesystem::path& path) const {
  return document::save_text_file(path, text());
}

}  // namespace pairloom::session
