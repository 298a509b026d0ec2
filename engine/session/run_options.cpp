/*
 * Fills the bin sync layer's options from the session's settings, field by field, without checking
 * a range. The timecodes come from `choice` and not from settings.timecodes; the session's own bin
 * run then sets the offsets again, from its offset rules if there are any.
 */
#include "engine/session/run_options.h"

namespace pairloom::session {

bins::BinSyncOptions bin_sync_options(const SyncSettings& settings,
                                      const catalogue::TimecodeChoice& choice, bool from_premiere) {
  bins::BinSyncOptions options;
  options.timecodes = choice;
  options.offset_adjustment = settings.offset_frames;
  options.trim = settings.trim;
  options.camera_audio = settings.camera_audio;
  options.new_bins = settings.new_bins;
  // The values are matched by position, so their order must follow the fields of
  // MergedClipOptions.
  options.merged_clip = bins::MergedClipOptions{settings.name_after == ClipName::picture,
                                                settings.add_synced_to_names, settings.log_notes};
  options.make_multiclips = settings.make_multiclips;
  options.number_of_multiclip_angles = settings.multiclip_angles;
  options.multiclips_within_bin = settings.multiclips_within_bin;
  options.from_premiere = from_premiere;
  options.picks = settings.picks;
  options.name_candidate_sounds = settings.name_candidate_sounds;
  return options;
}

}  // namespace pairloom::session
