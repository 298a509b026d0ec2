// Candidate search: the literal two passes on worked cases, and the index
// against the literal passes on randomised catalogues, also placing the sounds
// whole seconds later and while it follows merges of mono recordings.
#include "engine/bins/audio_start_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace pairloom::testing {
namespace {

using bins::AudioStartIndex;
using bins::PictureSpan;
using bins::SoundPlacement;
using catalogue::ClipRecord;
using catalogue::TimecodeField;
using Positions = std::vector<std::size_t>;

// Fills only the source timecode fields, so a test that places sounds by another field sets that
// field itself. An absent frame or timebase stands for a record that cannot be placed.
ClipRecord sound(std::optional<std::int64_t> frame, std::optional<std::int64_t> timebase,
                 std::int64_t duration) {
  ClipRecord r;
  r.kind = catalogue::ClipKind::sound;
  r.source_frame = frame;
  r.source_timebase = timebase;
  r.duration = duration;
  return r;
}

// Places sounds by their own source timecode with no offset; shared by the tests that do not vary
// the placement.
const SoundPlacement source{TimecodeField::source, TimecodeField::source, 0};

// One hand-worked search, checked against both the literal passes and the index.
struct SearchCase {
  const char* what;
  std::vector<ClipRecord> sounds;
  PictureSpan picture;
  // Counted in frames of the sound's timebase and added before rounding to a second, so -1 on
  // frame 0 at 25 gives second -1.
  std::int64_t offset;
  // Positions in `sounds`, and their order matters: sounds running over the picture's start come
  // first, then those starting within the picture, with no position repeated.
  Positions expected;
};

// A sound's start and length are each rounded to whole seconds, while the picture's times stay
// exact. Frame 262 at 25 starts at second 10, and 100 frames add 4 seconds, so the sound ends at
// second 14. A picture at frame 350 (14.0 s) still meets it; one at 351 (14.04 s) does not. Both
// ends count as inside.
TEST(AudioCandidates, WorkedCases) {
  const SearchCase cases[] = {
      {"10 s 12 f is placed at second 10: the picture at 255 starts inside",
       {sound(262, 25, 100)},
       {255, 25, 10},
       0,
       {0}},
      {"the picture starts exactly at the sound's end second",
       {sound(262, 25, 100)},
       {350, 25, 10},
       0,
       {0}},
      {"one frame after the sound's end second", {sound(262, 25, 100)}, {351, 25, 10}, 0, {}},
      {"the picture ends exactly where the sound starts",
       {sound(250, 25, 100)},
       {200, 25, 50},
       0,
       {0}},
      {"a sound shorter than a second matches a picture starting at its second",
       {sound(250, 25, 20)},
       {250, 25, 5},
       0,
       {0}},
      {"... but not one starting a frame later", {sound(250, 25, 20)}, {251, 25, 5}, 0, {}},
      {"... and a picture whose span holds its start", {sound(250, 25, 20)}, {240, 25, 10}, 0, {0}},
      {"a negative sum rounds down: -1 at 25 is second -1",
       {sound(0, 25, 10)},
       {-25, 25, 1},
       -1,
       {0}},
      {"-1 at 25 is not second 0", {sound(0, 25, 10)}, {0, 25, 0}, -1, {}},
      {"sound at 48 kHz-style timebase against 24 fps picture",
       {sound(48'000 * 100 + 47'999, 48'000, 48'000 * 60)},
       {24 * 100, 24, 48},
       0,
       {0}},
      {"first pass before second, each in catalogue order",
       {sound(300, 25, 100), sound(100, 25, 500), sound(280, 25, 10), sound(200, 25, 200)},
       {250, 25, 100},
       0,
       {1, 3, 0, 2}},
      {"found by both passes: once, at its first-pass place",
       {sound(50, 25, 100), sound(250, 25, 25)},
       {250, 25, 100},
       0,
       {1}},
      {"records that cannot be placed are passed over",
       {sound(std::nullopt, 25, 100), sound(250, 0, 100), sound(250, -25, 100),
        sound(250, std::nullopt, 100), sound(250, 25, 100)},
       {250, 25, 100},
       0,
       {4}},
      {"a picture timebase of 0 has no candidates", {sound(0, 25, 100)}, {0, 0, 100}, 0, {}},
      {"a negative sound duration matches only by the second pass",
       {sound(250, 25, -100), sound(300, 25, -100)},
       {250, 25, 100},
       0,
       {0, 1}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SoundPlacement placement{TimecodeField::source, TimecodeField::source, c.offset};
    // Both searches are held to the written positions. The random tests below compare the two only
    // with each other, so a mistake common to both would have to show up here.
    EXPECT_EQ(bins::scan_audio_candidates(c.sounds, c.picture, placement), c.expected);
    EXPECT_EQ(AudioStartIndex(c.sounds, placement).candidates(c.picture), c.expected);
  }
}

// By the sound fields the record falls at (1000 + 50) / 50 = second 21, exactly where the picture
// starts (504 / 24). By the source fields it covers seconds 0 to 4 and cannot meet that picture.
TEST(AudioCandidates, UsesTheChosenFieldsAndOffset) {
  ClipRecord r = sound(0, 25, 100);
  r.sound_frame = 1000;
  r.sound_timebase = 50;                                                          // second 20
  const SoundPlacement by_sound{TimecodeField::sound, TimecodeField::sound, 50};  // +1 s
  const PictureSpan picture{21 * 24, 24, 10};
  EXPECT_EQ(AudioStartIndex({r}, by_sound).candidates(picture), Positions{0});
  EXPECT_EQ(AudioStartIndex({r}, source).candidates(picture), Positions{});
}

// Sums such as big + big and products of two such values do not fit in 64 bits. The test asks for
// equal answers from both searches and spells out no positions.
TEST(AudioCandidates, ExtremeValuesNeitherOverflowNorDisagree) {
  const std::int64_t big = std::numeric_limits<std::int64_t>::max();
  const std::int64_t small = std::numeric_limits<std::int64_t>::min();
  const std::vector<ClipRecord> sounds = {sound(big, 1, big), sound(small, 1, big),
                                          sound(big, big, big), sound(small, 3, -5),
                                          sound(0, 1, 0)};
  const PictureSpan pictures[] = {{big, big, big}, {small, 1, big}, {0, big, small}, {big, 1, 0},
                                  {small, big, 0}, {0, 1, big},     {-1, 7, 3}};
  // The explicit type on 0 gives all three list elements one type, which the braced list needs to
  // be deduced.
  for (const std::int64_t offset : {std::int64_t{0}, big, small}) {
    const SoundPlacement placement{TimecodeField::source, TimecodeField::source, offset};
    const AudioStartIndex index(sounds, placement);
    for (const PictureSpan& p : pictures) {
      EXPECT_EQ(index.candidates(p), bins::scan_audio_candidates(sounds, p, placement))
          << p.frame << " " << p.timebase << " " << p.duration << " offset " << offset;
    }
  }
}

// Random catalogues around a few minutes of time of day, with gaps, missing
// timecodes, odd timebases and takes that touch.
class RandomCatalogue {
 public:
  explicit RandomCatalogue(unsigned seed) : random_(seed) {}

  // One sound in twenty lacks a frame, one in twenty lacks a timebase and one in twenty has
  // timebase 0. The fields are drawn first and spoiled afterwards. A duration can be negative,
  // which leaves such a sound to the second pass.
  ClipRecord next_sound() {
    const std::int64_t kind = pick(0, 19);
    std::optional<std::int64_t> frame = pick(-200, 20'000);
    std::optional<std::int64_t> timebase = timebases_[static_cast<std::size_t>(pick(0, 5))];
    if (kind == 0)
      frame.reset();
    if (kind == 1)
      timebase.reset();
    if (kind == 2)
      timebase = 0;
    ClipRecord r = sound(frame, timebase, pick(-5, 3'000));
    r.name = "sound " + std::to_string(serial_++);
    return r;
  }

  PictureSpan next_picture() {
    // Braced initialisers are evaluated left to right, so frame, timebase and duration are drawn
    // in a fixed order for a given seed.
    return {pick(-300, 21'000), timebases_[static_cast<std::size_t>(pick(0, 5))], pick(-3, 2'000)};
  }

  // Both bounds are included. The standard does not fix the distribution's algorithm, so a seed
  // may give other values under another standard library.
  std::int64_t pick(std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random_);
  }

 private:
  // Each draw advances this state, so adding or moving a draw changes everything a seed produces
  // after it.
  std::mt19937_64 random_;
  int serial_ = 0;
  // The index range 0 to 5 is written out in both generators; a change of length here must be made
  // there too.
  const std::int64_t timebases_[6] = {24, 25, 30, 1, 7, 48};
};

TEST(AudioCandidates, IndexAgreesWithTheLiteralPassesOnRandomCatalogues) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    RandomCatalogue random(seed);
    std::vector<ClipRecord> sounds;
    const auto count = random.pick(0, 300);
    for (std::int64_t i = 0; i < count; ++i)
      sounds.push_back(random.next_sound());
    // One frame offset moves sounds by different times: 100 frames are 4 seconds at timebase 25
    // but 100 seconds at timebase 1.
    const SoundPlacement placement{TimecodeField::source, TimecodeField::source,
                                   random.pick(-100, 100)};
    const AudioStartIndex index(sounds, placement);
    for (int query = 0; query < 200; ++query) {
      const PictureSpan p = random.next_picture();
      ASSERT_EQ(index.candidates(p), bins::scan_audio_candidates(sounds, p, placement))
          << "seed " << seed << " picture " << p.frame << "/" << p.timebase << "/" << p.duration;
    }
  }
}

// When every sound clip has one timebase T, the index built with offset r
// answers for offset r + q * T by placing the sounds q seconds later.
TEST(AudioCandidates, ShiftedIndexAgreesWithTheLiteralPassesAtTheWholeOffset) {
  // Adding whole multiples of T before rounding equals adding seconds after it. With T = 25,
  // remainder 10 and 2 seconds, frame 240 gives 250 / 25 + 2 = 12, and the whole offset 60 gives
  // 300 / 25 = 12.
  for (unsigned seed = 1; seed <= 20; ++seed) {
    RandomCatalogue random(seed);
    const std::int64_t timebase = random.pick(1, 60);
    std::vector<ClipRecord> sounds;
    const auto count = random.pick(0, 200);
    for (std::int64_t i = 0; i < count; ++i) {
      ClipRecord record = random.next_sound();
      // A missing timebase stays missing, so unplaceable records remain in the mix; a timebase of
      // 0 is replaced and becomes usable.
      if (record.source_timebase) {
        record.source_timebase = timebase;
      }
      sounds.push_back(record);
    }
    const std::int64_t remainder = random.pick(0, timebase - 1);
    const AudioStartIndex index(sounds, {TimecodeField::source, TimecodeField::source, remainder});
    for (int query = 0; query < 100; ++query) {
      // Negative seconds work with a remainder that is never negative: offset -15 at 25 is
      // remainder 10 and -1 second.
      const std::int64_t seconds = random.pick(-400, 400);
      const PictureSpan p = random.next_picture();
      const SoundPlacement whole{TimecodeField::source, TimecodeField::source,
                                 remainder + seconds * timebase};
      ASSERT_EQ(index.candidates(p, seconds), bins::scan_audio_candidates(sounds, p, whole))
          << "seed " << seed << " seconds " << seconds;
    }
  }
}

// Applies a merge to the catalogue the way the mono merge does: the records at
// `removed` leave, the first of them (or `replacement`) joins at the end.
void merge(std::vector<ClipRecord>& sounds, Positions removed, const ClipRecord& appended) {
  // Erasing from the highest position down keeps the remaining ones valid: with {2, 5}, erasing 2
  // first would move the record at 5 to 4. The list is a copy, so sorting leaves the caller's
  // order alone.
  std::sort(removed.begin(), removed.end());
  for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
    sounds.erase(sounds.begin() + static_cast<std::ptrdiff_t>(*it));
  }
  sounds.push_back(appended);
}

TEST(AudioCandidates, IndexFollowsMergesOfTheCatalogue) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    RandomCatalogue random(seed * 977);
    std::vector<ClipRecord> sounds;
    for (int i = 0; i < 200; ++i)
      sounds.push_back(random.next_sound());
    // Built once per seed and then only updated, so an error in one merge carries into the later
    // steps.
    AudioStartIndex index(sounds, source);
    // At least five records must remain, because up to four distinct positions are drawn below and
    // that loop could not finish with fewer.
    for (int step = 0; step < 120 && sounds.size() > 4; ++step) {
      // Two to four distinct records leave; the first of them, or now and
      // then a record placed elsewhere, joins at the end.
      Positions removed;
      const auto leaving = random.pick(1, 4);
      while (static_cast<std::int64_t>(removed.size()) < leaving) {
        const auto position =
            static_cast<std::size_t>(random.pick(0, static_cast<std::int64_t>(sounds.size()) - 1));
        if (std::find(removed.begin(), removed.end(), position) == removed.end()) {
          removed.push_back(position);
        }
      }
      // Held as a copy taken before the merge, since erasing from `sounds` would invalidate a
      // reference into it.
      const ClipRecord appended =
          random.pick(0, 3) == 0 ? random.next_sound() : sounds[removed.front()];
      merge(sounds, removed, appended);
      // The positions refer to the catalogue as it was before this merge, in the order drawn, not
      // sorted.
      index.follow_merge(removed, appended);
      ASSERT_EQ(index.catalogue_size(), sounds.size());
      for (int query = 0; query < 20; ++query) {
        const PictureSpan p = random.next_picture();
        // Comparing positions also checks the renumbering: records behind a removed one move down,
        // and the joined record takes the last place.
        ASSERT_EQ(index.candidates(p), bins::scan_audio_candidates(sounds, p, source))
            << "seed " << seed << " step " << step;
      }
    }
  }
}

}  // namespace
}  // namespace pairloom::testing
