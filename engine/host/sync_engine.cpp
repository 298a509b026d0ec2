/*
 * Forwards both timecode conversions to the timecode layer, reading the display format text anew
 * on each call. Neither uses an engine field, so they work before a document is loaded.
 */
#include "engine/host/sync_engine.h"

#include "engine/timecode/timecode.h"

namespace pairloom {

std::optional<std::int64_t> SyncEngine::to_frames(std::string_view text, double timebase,
                                                  std::string_view display_format) const {
  return timecode::to_frames(text, timebase, timecode::display_format_from_text(display_format));
}

std::string SyncEngine::to_timecode(std::int64_t frames, double timebase,
                                    std::string_view display_format) const {
  return timecode::to_timecode(frames, timebase,
                               timecode::display_format_from_text(display_format));
}

}  // namespace pairloom
