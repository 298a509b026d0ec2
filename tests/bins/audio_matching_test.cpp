// Matching through the engine on a day of dailies with a mono take: the
// index gives the literal passes' candidates before and after the monos are
// merged, the choices and the timings are the project's expected ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bins/audio_start_index.h"
#include "engine/host/sync_engine.h"

namespace pairloom::testing {
namespace {

using bins::MatchKind;

struct Expected {
  const char* picture;
  const char* sound;  // empty: no sound, with the line below
  std::int64_t syncoffset, clip_in, clip_out, clip_duration;
};

TEST(AudioMatching, DailiesWithAMonoTake) {
  SyncEngine engine;
  engine.gui_enabled = false;
  engine.parse_bins_xml(std::string(TANDREL_TEST_DATA_DIR) + "/bins/dailies_mono_take.xml");
  ASSERT_FALSE(engine.load_error);
  ASSERT_FALSE(engine.refusal);
  ASSERT_EQ(engine.bin_video_clips.size(), 7U);
  ASSERT_EQ(engine.bin_audio_clips.size(), 4U);

  const Expected expected[] = {
      {"A001C001", "12-1.wav", -72, 72, 1742, 1882},
      {"A001C002", "12-2.wav", -69, 69, 2094, 2224},
      {"A001C003", "14-1_1.wav / 14-1_2.wav", -46, 46, 1362, 1405},
      {"A001C004", "", 0, 0, 0, 0},
      {"B001C001", "12-1.wav", -59, 59, 1766, 1882},
      {"B001C002", "12-2.wav", 36, 36, 2136, 2260},
      {"B001C003", "14-1_1.wav / 14-1_2.wav", -34, 34, 1360, 1405},
  };
  const bins::SoundPlacement placement{*engine.audio_frame, *engine.audio_timebase,
                                       engine.offset_adjustment};
  for (std::size_t i = 0; i < engine.bin_video_clips.size(); ++i) {
    const catalogue::ClipRecord& v = engine.bin_video_clips[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(v.name);
    ASSERT_EQ(v.name, e.picture);

    const auto candidates = engine.find_audio_candidates(v);
    const auto span = bins::picture_span(v, *engine.video_frame, *engine.video_timebase);
    ASSERT_TRUE(span);
    EXPECT_EQ(candidates, bins::scan_audio_candidates(engine.bin_audio_clips, *span, placement));

    const auto outcome = engine.choose_audio(v, candidates);
    if (std::string(e.sound).empty()) {
      EXPECT_EQ(outcome.kind, MatchKind::none);
      EXPECT_EQ(outcome.line, "Could not find audio for \"A001C004\" in bin \"A Camera\"");
      continue;
    }
    ASSERT_EQ(outcome.kind, MatchKind::chosen);
    ASSERT_TRUE(outcome.record);
    const catalogue::ClipRecord& a = engine.bin_audio_clips[*outcome.record];
    EXPECT_EQ(a.name, e.sound);
    const auto t = engine.compute_sync_timing(v, a);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->syncoffset, e.syncoffset);
    EXPECT_EQ(t->clip_in, e.clip_in);
    EXPECT_EQ(t->clip_out, e.clip_out);
    EXPECT_EQ(t->clip_duration, e.clip_duration);
  }

  // The monos left the catalogue; the merged take joined at its end.
  std::vector<std::string> names;
  for (const auto& a : engine.bin_audio_clips)
    names.push_back(a.name);
  EXPECT_EQ(names, (std::vector<std::string>{"12-1.wav", "12-2.wav", "14-1_1.wav / 14-1_2.wav"}));
  EXPECT_EQ(engine.bin_audio_clips.back().number_of_audio_tracks, 2);
  EXPECT_EQ(engine.bin_audio_clips.back().track_nodes.size(), 2U);
}

TEST(AudioMatching, NothingBeforeTheTimecodeChoice) {
  SyncEngine engine;
  catalogue::ClipRecord v;
  v.source_frame = 0;
  v.source_timebase = 25;
  catalogue::ClipRecord a = v;
  engine.bin_audio_clips = {a};
  EXPECT_TRUE(engine.find_audio_candidates(v).empty());
  engine.video_frame = engine.video_timebase = catalogue::TimecodeField::source;
  engine.audio_frame = engine.audio_timebase = catalogue::TimecodeField::source;
  EXPECT_EQ(engine.find_audio_candidates(v), std::vector<std::size_t>{0});
  // A changed offset or catalogue rebuilds the index.
  engine.offset_adjustment = 1'000;
  EXPECT_TRUE(engine.find_audio_candidates(v).empty());
  engine.offset_adjustment = 0;
  engine.bin_audio_clips.push_back(a);
  EXPECT_EQ(engine.find_audio_candidates(v), (std::vector<std::size_t>{0, 1}));
  // Positions out of range are ignored by the choice.
  EXPECT_EQ(engine.choose_audio(v, {7, 1}).record, 1U);
}

}  // namespace
}  // namespace pairloom::testing
