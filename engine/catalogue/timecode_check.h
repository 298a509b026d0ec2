#pragma once
// The timecode availability check: which timecode the clips are matched on,
// which clips carry it, and the refusal of a file that cannot be synced.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/sync_report.h"
#include "engine/catalogue/clip_record.h"
#include "engine/catalogue/timecode_field.h"

namespace pairloom::catalogue {

struct CatalogueSummary {
  std::string_view root_name;
  bool has_sound_clips = false;
  bool has_useable_video = false;
  bool has_useable_audio = false;
  std::string_view video_preference;  // empty when none
  std::string_view audio_preference;  // empty when none
};

// Why a catalogue cannot be synced, first matching reason wins: not an xmeml
// file, no sound clips, neither picture nor sound clips with the chosen
// timecodes, no such sound clips, no such picture clips. None when syncing
// can go on.
[[nodiscard]] std::optional<Refusal> timecode_refusal(const CatalogueSummary& summary);

// How the check's line for a clip without the chosen timecode begins, before
// the timecode's name: "Video Clip NAME in Bin BIN has no " (`kind` "Video"
// or "Audio").
[[nodiscard]] std::string no_timecode_line_start(std::string_view kind, const ClipRecord& clip);

// The outcome of the check: the timecodes chosen, how many clips carry them,
// a line for each clip that does not, and the refusal when nothing can be
// synced.
struct TimecodeCheck {
  TimecodeChoice choice;
  std::size_t useable_video = 0;
  std::size_t useable_audio = 0;
  std::vector<std::string> no_video_tc_report;
  std::vector<std::string> no_audio_tc_report;
  std::optional<Refusal> refusal;
};

// Checks the catalogue of a document whose root element is `root_name`
// against the timecodes of `choice` (none: no clip carries it), naming them
// in the lines and the refusal as `video_name` and `audio_name` (a host names
// them by its own preference texts). A start frame of 0 counts.
[[nodiscard]] TimecodeCheck check_for_timecode(std::string_view root_name,
                                               const std::vector<ClipRecord>& pictures,
                                               const std::vector<ClipRecord>& sounds,
                                               TimecodeChoice choice, std::string_view video_name,
                                               std::string_view audio_name);
// The same for a choice already made, the timecodes named by their preference
// texts in the lines and the refusal.
[[nodiscard]] TimecodeCheck check_for_timecode(std::string_view root_name,
                                               const std::vector<ClipRecord>& pictures,
                                               const std::vector<ClipRecord>& sounds,
                                               TimecodeChoice choice);

}  // namespace pairloom::catalogue
