// Choosing among a picture clip's sound candidates: the rules in their order of
// precedence and the exact report lines.
#include "engine/bins/audio_choice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pairloom::testing {
namespace {

using bins::AudioDecisionKind;
using catalogue::ClipRecord;
using catalogue::TimecodeField;

// Builds a record at 25 frames a second in bin "Day 1". Unless told otherwise, clips cover the
// same frames from 0 to 100, so a test that cares about overlap must pass its own.
ClipRecord clip(std::string name, std::vector<std::string> bins, std::int64_t frame = 0,
                std::int64_t duration = 100) {
  ClipRecord r;
  r.name = std::move(name);
  r.bin = "Day 1";
  r.enclosing_bins = std::move(bins);
  r.source_frame = frame;
  r.source_timebase = 25;
  r.duration = duration;
  return r;
}

// Gives the records keys as one catalogue would: equal identifiers, equal keys.
void give_keys(std::map<std::string, std::uint32_t>& keys, ClipRecord& record) {
  catalogue::EnclosingBinKeys given;
  for (const std::string& id : record.enclosing_bins) {
    // A new identifier takes the map's size before insertion as its key, and a known one keeps its
    // own: "b-day1" then "b-root" get 0 and 1. A repeated identifier is stored twice with one key,
    // so the case of identifiers counting once is tested by keys as well.
    given.keys[given.count++] = keys.try_emplace(id, keys.size()).first->second;
  }
  record.enclosing_bin_keys = given;
}

// The pointers lead into `records`, which must outlive them and not be resized meanwhile.
std::vector<const ClipRecord*> pointers(const std::vector<ClipRecord>& records) {
  std::vector<const ClipRecord*> out;
  for (const ClipRecord& r : records)
    out.push_back(&r);
  return out;
}

// `chosen` is an index into `candidates`; for an ambiguous outcome it is a filler that the test
// does not compare.
struct ChoiceCase {
  const char* what;
  std::vector<ClipRecord> candidates;
  bool one_take;
  AudioDecisionKind kind;
  std::size_t chosen;
};

// The candidates are laid out so that a wrong order of rules gives another answer. In the one-take
// case the second clip shares a bin with the picture, yet index 0 is expected, so one take goes
// before bins. In the case of repeated identifiers, counting "b-root" twice would tie S1 with S2
// at two and make the outcome ambiguous.
TEST(AudioChoice, RulesInOrderOfPrecedence) {
  // Shared by all cases and given keys in the second pass, so the pass by text has to come first.
  ClipRecord picture = clip("A001.mov", {"b-day1", "b-root"});
  const ChoiceCase cases[] = {
      {"one candidate", {clip("x.wav", {})}, false, AudioDecisionKind::only_candidate, 0},
      {"the same name wins over more bins in common",
       {clip("B002.wav", {"b-day1", "b-root"}), clip("A001.wav", {"b-other"})},
       false,
       AudioDecisionKind::same_name,
       1},
      {"the same name also wins over one take",
       {clip("B002.wav", {}), clip("sound/A001.wav", {})},
       true,
       AudioDecisionKind::same_name,
       1},
      {"two of the same name make no choice by name",
       {clip("A001.wav", {"b-day1"}), clip("A001.aif", {})},
       false,
       AudioDecisionKind::bin_affinity,
       0},
      {"one take when the names do not settle it",
       {clip("A001.wav", {}), clip("A001.aif", {"b-day1"})},
       true,
       AudioDecisionKind::one_take,
       0},
      {"the one candidate sharing the most bins",
       {clip("S1.wav", {"b-root"}), clip("S2.wav", {"b-day1", "b-root"}),
        clip("S3.wav", {"b-day1"})},
       false,
       AudioDecisionKind::bin_affinity,
       1},
      {"identifiers count once",
       {clip("S1.wav", {"b-root", "b-root"}), clip("S2.wav", {"b-day1", "b-root"})},
       false,
       AudioDecisionKind::bin_affinity,
       1},
      {"a tie at the top is ambiguous",
       {clip("S1.wav", {"b-root"}), clip("S2.wav", {"b-day1"}), clip("S3.wav", {})},
       false,
       AudioDecisionKind::ambiguous,
       0},
      {"no bins in common: all candidates tie",
       {clip("S1.wav", {"x"}), clip("S2.wav", {"y"})},
       false,
       AudioDecisionKind::ambiguous,
       0},
  };
  // Bins are counted by their text, and by their keys when the records come
  // from one catalogue: the same decisions either way.
  for (const bool keyed : {false, true}) {
    // Taken by value, since the pass by keys writes into the candidates while the table is const.
    for (ChoiceCase c : cases) {
      SCOPED_TRACE(std::string(c.what) + (keyed ? ", by keys" : ", by text"));
      if (keyed) {
        // One map serves the picture and its candidates, as equal identifiers must get equal keys
        // on both sides; it starts empty for each case.
        std::map<std::string, std::uint32_t> keys;
        give_keys(keys, picture);
        for (ClipRecord& candidate : c.candidates)
          give_keys(keys, candidate);
      }
      const auto decision =
          bins::decide_audio(picture, pointers(c.candidates), c.one_take, TimecodeField::source);
      EXPECT_EQ(decision.kind, c.kind);
      if (c.kind != AudioDecisionKind::ambiguous) {
        EXPECT_EQ(decision.candidate, c.chosen);
      }
      // Without its report line, the same decision.
      const auto unwritten =
          bins::decide_audio(picture, pointers(c.candidates), c.one_take, TimecodeField::source,
                             bins::DecisionLine::left_out);
      EXPECT_EQ(unwritten.kind, decision.kind);
      EXPECT_EQ(unwritten.candidate, decision.candidate);
      // Leaving the line out must change nothing but the line, which stays empty.
      EXPECT_EQ(unwritten.line, "");
    }
  }
}

TEST(AudioChoice, ReportLines) {
  ClipRecord picture = clip("A001.mov", {"b-day1"});
  EXPECT_EQ(bins::decide_audio(picture, {}, false, TimecodeField::source).line,
            "Could not find audio for \"A001.mov\" in bin \"Day 1\"");
  // A picture without a bin still gets a full line, with an empty name between the quotes.
  picture.bin.reset();
  EXPECT_EQ(bins::no_audio_line(picture), "Could not find audio for \"A001.mov\" in bin \"\"");
  picture.bin = "Day 1";

  // Sorted by name in byte order (upper case first); by start, S-b (0-100)
  // touches S-a (100-150): the end counts as overlapping; Z (400) overlaps
  // nothing.
  const std::vector<ClipRecord> members = {clip("S-a", {"b-day1"}, 100, 50),
                                           clip("Z", {"b-day1"}, 400, 10),
                                           clip("S-b", {"b-day1"}, 0, 100)};
  // None of the three has the picture's name and each shares just "b-day1" with it, so no rule
  // settles the choice and the line lists them all.
  const auto decision =
      bins::decide_audio(picture, pointers(members), false, TimecodeField::source);
  EXPECT_EQ(decision.kind, AudioDecisionKind::ambiguous);
  EXPECT_EQ(decision.line,
            "Found 3 audio clips for \"A001.mov\" in bin \"Day 1\" (unable to choose between "
            "S-a and S-b and Z; 2 of these clips have overlapping timecode)");
}

TEST(AudioChoice, OverlapCountReadsTheChosenFieldAsStored) {
  const ClipRecord picture = clip("P", {});
  // By source timecode both clips cover 0 to 10 and would count as 2 overlapping. The sound frames
  // set below move b to 11, one past a's end at 10, so the expected 0 shows that the sound field
  // was read.
  std::vector<ClipRecord> members = {clip("a", {}, 0, 10), clip("b", {}, 0, 10)};
  members[0].sound_frame = 0;
  members[1].sound_frame = 11;  // after a's end under the sound timecode
  EXPECT_EQ(bins::ambiguous_audio_line(picture, pointers(members), TimecodeField::sound),
            "Found 2 audio clips for \"P\" in bin \"Day 1\" (unable to choose between a and b; "
            "0 of these clips have overlapping timecode)");
  // Equal names count once; equal starts keep candidate order.
  members = {clip("dup", {}, 5, 10), clip("dup", {}, 5, 10), clip("c", {}, 5, 0)};
  // All three start at 5, and c, with no length, still touches the others. The overlap count is 2,
  // for the names dup and c, while the number found and the list keep both clips called dup.
  EXPECT_EQ(bins::ambiguous_audio_line(picture, pointers(members), TimecodeField::source),
            "Found 3 audio clips for \"P\" in bin \"Day 1\" (unable to choose between c and dup "
            "and dup; 2 of these clips have overlapping timecode)");
}

}  // namespace
}  // namespace pairloom::testing
