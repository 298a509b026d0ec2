#pragma once
// The results of the session's runs, as values: the synced project, the
// report with its clip log, the multiclip lines and what became of each
// picture clip, with the settings the run was made with. A result owns all it
// holds; it outlives the session it came from.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/sync_report.h"
#include "engine/bins/clip_outcome.h"
#include "engine/document/document.h"
#include "engine/finder/offset_finding.h"
#include "engine/proof/finding.h"
#include "engine/sequences/clipitem_outcome.h"
#include "engine/session/sync_settings.h"

namespace pairloom::session {

using ClipOutcome = bins::ClipOutcome;
using ClipOutcomeKind = bins::ClipOutcomeKind;
using ClipitemOutcome = sequences::ClipitemOutcome;
using ClipitemMatchKind = sequences::MatchKind;

// Takes the saved text piece by piece; false stops the writing.
using TextSink = std::function<bool(std::string_view)>;

// The synced project, held as a document or as its text.
class SyncedProject {
 public:
  explicit SyncedProject(document::Document document);
  explicit SyncedProject(std::string text);
  ~SyncedProject();
  SyncedProject(SyncedProject&&) noexcept;
  SyncedProject& operator=(SyncedProject&&) noexcept;
  SyncedProject(const SyncedProject&) = delete;
  SyncedProject& operator=(const SyncedProject&) = delete;

  // The project as it is saved, handed to `sink` piece by piece, serialised
  // as it goes when it is a document. False when the writing failed.
  [[nodiscard]] bool write_to(const TextSink& sink) const;
  // The project's text as serialised (write_to and save_to write it cleaned
  // for saving).
  [[nodiscard]] std::string text() const;
  // Writes the project to `path` through a temporary file beside it.
  [[nodiscard]] std::optional<Error> save_to(const std::filesystem::path& path) const;

 private:
  std::optional<document::Document> document_;
  std::optional<std::string> text_;
};

struct BinSyncResult {
  SyncSettings settings;
  SyncedProject project;
  // The report: the summary in `message` (first the warning for a file cut
  // short), the lists in `text`, the clip log in `ale`.
  SyncReport report;
  // One line per multiclip made, when the settings asked for them.
  std::vector<std::string> multiclip_lines;
  // One per picture clip of the catalogue, in its order.
  std::vector<ClipOutcome> clips;
  // What the check of the finished project found wrong with what the run
  // wrote; empty when all holds. A project with findings must not be kept.
  proof::Findings findings;
  // What the offset finder found would sync the clips that got no sound
  // (each also a line of the report's reasons); advice, never applied.
  finder::OffsetFindings offset_findings = {};
  // The picks of sound by hand that were refused, each with its reason.
  std::vector<std::string> refused_picks;
};

struct SequenceSyncResult {
  SyncSettings settings;
  SyncedProject project;
  // The summary (first the warning for a file cut short) and the lists.
  SyncReport report;
  // What the check of the finished project found wrong with the tracks the
  // run added; empty when all holds. A project with findings must not be kept.
  proof::Findings findings;
  // One per clipitem of the camera tracks, in the order they were matched.
  std::vector<ClipitemOutcome> clipitems;
};

}  // namespace pairloom::session
