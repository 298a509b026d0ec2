#pragma once
// The check of a project written earlier (by any version of tandrel, or
// edited since): its merged clips, multiclips and synced sequences, found by
// their shape, checked under the settings the project records unless others
// are given. The file is read, never changed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/error.h"
#include "engine/proof/finding.h"
#include "engine/session/sync_settings.h"

namespace pairloom::session {

// Settings given for the check; each one given overrides the project's own.
struct ProjectCheckSettings {
  std::optional<Timecode> picture;
  std::optional<Timecode> sound;
  std::optional<std::int64_t> offset_frames;
};

struct ProjectCheck {
  enum class Kind { checked, unreadable, not_interchange };
  Kind kind = Kind::checked;
  // Why the file could not be read (unreadable).
  std::optional<Error> error;
  // The settings checked under, and whether the project recorded them.
  Timecode picture = Timecode::source;
  Timecode sound = Timecode::source;
  std::int64_t offset_frames = 0;
  // The merged clips and camera files checked at their camera's or day's
  // own offset instead, as the project records them.
  std::size_t own_offsets = 0;
  bool recorded = false;
  std::size_t merged_clips = 0;
  std::size_t multiclips = 0;
  std::size_t sequences = 0;
  proof::Findings findings;
};

[[nodiscard]] ProjectCheck check_written_project(const std::string& path,
                                                 const ProjectCheckSettings& given);

}  // namespace pairloom::session
