// Sync offset, spans and trim marks: the worked values, the conversion's
// rounding and the three trim preferences.
#include "engine/bins/sync_timing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/host/sync_engine.h"

namespace pairloom::testing {
namespace {

using bins::SyncTiming;
using bins::TimingInputs;

// One line for a failure message. It lists the clip marks before the clip duration, so the field
// numbers printed by the worked-values loop do not count along this text; they follow
// TimingCase::expected.
std::string describe(const SyncTiming& t) {
  return "offset " + std::to_string(t.syncoffset) + " video " + std::to_string(t.video_start) +
         "-" + std::to_string(t.video_end) + " audio " + std::to_string(t.audio_start) + "-" +
         std::to_string(t.audio_end) + " clip " + std::to_string(t.clip_in) + "-" +
         std::to_string(t.clip_out) + "/" + std::to_string(t.clip_duration) + " sound marks " +
         std::to_string(t.audio_in) + "-" + std::to_string(t.audio_out) + " items " +
         std::to_string(t.item_in) + "-" + std::to_string(t.item_out);
}

// One row of the worked-values table. The inputs read: picture start, timebase and duration, sound
// start, timebase and duration, the sound's own in and out marks, the offset in sound frames, and
// the trim preference.
struct TimingCase {
  const char* what;
  TimingInputs in;
  // syncoffset, video_start, video_end, audio_start, audio_end, clip_duration,
  // clip_in, clip_out, audio_in, audio_out, item_in, item_out
  std::int64_t expected[12];
};

// Traces for the first row: 250 - 260 gives offset -10, so the picture sits at 10 to 110 on the
// merged clip and the sound at 0 to 200. The clip lasts to the later end, 200, and the common span
// is 10 to 110. A mark of -1 means not set: full duration leaves audio_in unset, no trim leaves
// both clip marks unset. In the last row 45 * 24 / 30 is 36, six frames after 30, and 300 sound
// frames become 240, so the sound ends at 246.
TEST(SyncTiming, WorkedValues) {
  using enum TrimPreference;
  // Picture 25 fps from frame 260 for 100 frames; sound 25 fps, 200 frames,
  // own marks 0 to 200.
  const TimingCase cases[] = {
      {"sound first, common",
       {260, 25, 100, 250, 25, 200, 0, 200, 0, common_duration},
       {-10, 10, 110, 0, 200, 200, 10, 110, 10, 110, 0, 200}},
      {"sound first, full",
       {260, 25, 100, 250, 25, 200, 0, 200, 0, full_duration},
       {-10, 10, 110, 0, 200, 200, 10, 110, -1, 110, 10, 110}},
      {"sound first, no trim",
       {260, 25, 100, 250, 25, 200, 0, 200, 0, no_trim},
       {-10, 10, 110, 0, 200, 200, -1, -1, 10, 110, 0, 200}},
      {"picture first, common",
       {260, 25, 100, 270, 25, 200, 0, 200, 0, common_duration},
       {10, 0, 100, 10, 210, 210, 10, 100, 10, 100, 0, 200}},
      {"picture first, full",
       {260, 25, 100, 270, 25, 200, 0, 200, 0, full_duration},
       {10, 0, 100, 10, 210, 210, 0, 100, -1, 100, 0, 100}},
      {"equal starts, common",
       {260, 25, 100, 260, 25, 200, 0, 200, 0, common_duration},
       {0, 0, 100, 0, 200, 200, 0, 100, 0, 100, 0, 200}},
      {"equal starts, longer picture",
       {260, 25, 300, 260, 25, 200, 0, 200, 0, common_duration},
       {0, 0, 300, 0, 200, 300, 0, 200, 0, 200, 0, 200}},
      {"offset 2 moves the sound later",
       {260, 25, 100, 250, 25, 200, 0, 200, 2, common_duration},
       {-8, 8, 108, 0, 200, 200, 8, 108, 8, 108, 0, 200}},
      {"full, sound marks inside the picture span",
       {260, 25, 100, 250, 25, 200, 20, 90, 0, full_duration},
       {-10, 10, 110, 0, 200, 200, 10, 110, -1, 110, 20, 90}},
      // The offset counts sound frames: 89990 + 3 at 25 fps is 215983.2 frames
      // at 60, so the sound starts 17 picture frames before the picture.
      {"offset 3 of 25 fps sound beside 59.94 picture",
       {216000, 60, 300, 89990, 25, 5000, 0, 5000, 3, common_duration},
       {-17, 17, 317, 0, 12000, 12000, 17, 317, 17, 317, 0, 5000}},
      {"sound 30 fps, picture 24: start 45 is 36",
       {30, 24, 100, 45, 30, 300, 0, 300, 0, common_duration},
       {6, 0, 100, 6, 246, 246, 6, 100, 6, 100, 0, 300}},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto t = bins::compute_sync_timing(c.in);
    // Fatal, because the lines below dereference t; a row without a timing therefore ends the
    // whole test and the later rows do not run.
    ASSERT_TRUE(t);
    // The order must match the comment above TimingCase::expected, since the two arrays are
    // compared by index alone. Field 5 is clip_duration and field 8 is audio_in; reordering one
    // array without the other compares unrelated values.
    const std::int64_t got[12] = {t->syncoffset, t->video_start,   t->video_end, t->audio_start,
                                  t->audio_end,  t->clip_duration, t->clip_in,   t->clip_out,
                                  t->audio_in,   t->audio_out,     t->item_in,   t->item_out};
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(got[i], c.expected[i]) << "field " << i << ": " << describe(*t);
  }
}

// Positions that do not fit in 64 bits must give an empty result instead of a wrapped number.
TEST(SyncTiming, OutOfRangePositionsGiveNoTiming) {
  const std::int64_t big = std::numeric_limits<std::int64_t>::max();
  // The starts lie about one and a half times the largest value apart (big / 2 minus -big), so the
  // offset itself cannot be represented.
  EXPECT_FALSE(bins::compute_sync_timing(
      {-big, 25, 100, big / 2, 25, 100, 0, 100, 0, TrimPreference::common_duration}));
  // The picture starts 10 frames into the sound and runs past the last frame.
  EXPECT_FALSE(bins::compute_sync_timing(
      {260, 25, big, 250, 25, 100, 0, 100, 0, TrimPreference::common_duration}));
}

// The engine's wrapper picks frame and timebase from the records by the chosen timecode fields,
// then keeps the offset as state. The numbers are those of the "sound first, full" row.
TEST(SyncTiming, EngineReadsChosenFieldsAndStoresOffset) {
  SyncEngine engine;
  catalogue::ClipRecord v;
  v.aux1_frame = 260;
  v.aux1_timebase = 25;
  v.duration = 100;
  catalogue::ClipRecord a;
  a.sound_frame = 250;
  a.sound_timebase = 25;
  a.duration = 200;
  a.out = 200;
  EXPECT_FALSE(engine.compute_sync_timing(v, a));  // before the timecode choice

  engine.video_frame = catalogue::TimecodeField::aux1;
  engine.video_timebase = catalogue::TimecodeField::aux1;
  engine.audio_frame = catalogue::TimecodeField::sound;
  engine.audio_timebase = catalogue::TimecodeField::sound;
  engine.trim_preference = TrimPreference::full_duration;
  const auto t = engine.compute_sync_timing(v, a);
  ASSERT_TRUE(t);
  // Shows that the engine's trim preference reaches the calculation: common duration would give 10
  // here.
  EXPECT_EQ(t->audio_in, -1);
  // Both timebases are 25 and no offset was set, so the sound's start frame comes through
  // unchanged.
  EXPECT_EQ(engine.adjusted_audio_frame, 250);
  EXPECT_EQ(engine.syncoffset, -10);

  // A chosen field that the record lacks gives no timing, just like a field not chosen yet.
  a.sound_timebase.reset();
  EXPECT_FALSE(engine.compute_sync_timing(v, a));
  EXPECT_EQ(engine.syncoffset, -10);  // kept from the last merged clip
}

}  // namespace
}  // namespace pairloom::testing
