#include "engine/host/host_settings.h"

#include "engine/catalogue/timecode_field.h"
#include "engine/host/sync_engine.h"

namespace pairloom {

session::TimecodeSettings opening_timecodes(const SyncEngine& engine) {
  session::TimecodeSettings timecodes;
  if (engine.video_timecode_preference) {
    timecodes.picture =
        catalogue::picture_timecode_from_preference(*engine.video_timecode_preference)
            .value_or(session::Timecode::source);
  }
  if (engine.audio_timecode_preference) {
    timecodes.sound = catalogue::sound_timecode_from_preference(*engine.audio_timecode_preference)
                          .value_or(session::Timecode::source);
  }
  return timecodes;
}

}  // namespace pairloom
