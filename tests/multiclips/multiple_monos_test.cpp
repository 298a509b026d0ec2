// Mono recordings of one take: the check over adjacent pairs and the merge
// into one polyphonic record that replaces them at the end of the catalogue.
#include "engine/multiclips/multiple_monos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document/document.h"
#include "engine/host/sync_engine.h"

namespace pairloom::testing {
namespace {

using catalogue::ClipRecord;
using catalogue::FileRecord;
using Positions = std::vector<std::size_t>;

// Small catalogues of sound records are built here and put through two steps. The check takes
// records and a list of positions and returns a number that grows with each neighbouring pair that
// passes. The merge works on engine.bin_audio_clips itself: it takes the chosen records out,
// appends one combined record and returns that record's new position. Because the merge changes
// the catalogue, the fixture parses the document and fills the engine afresh for each test.
ClipRecord mono(std::string name, std::int64_t duration, std::int64_t tracks = 1) {
  ClipRecord r;
  r.kind = catalogue::ClipKind::sound;
  r.name = std::move(name);
  r.duration = duration;
  r.number_of_audio_tracks = tracks;
  return r;
}

std::vector<ClipRecord> records(const std::vector<std::pair<std::int64_t, std::int64_t>>& rows) {
  std::vector<ClipRecord> out;
  for (const auto& [duration, tracks] : rows)
    out.push_back(mono("m", duration, tracks));
  return out;
}

TEST(MultipleMonos, CheckCountsPassingAdjacentPairs) {
  struct CheckCase {
    const char* what;
    std::vector<std::pair<std::int64_t, std::int64_t>> rows;  // duration, tracks
    std::int64_t expected;
  };
  // The expected value is 1 plus the number of neighbouring pairs in which both records have one
  // track and the same duration. For durations 100, 100, 200, 100, 100 the four pairs give pass,
  // fail, fail, pass, so the result is 1 + 2 = 3. With one record or none there is no pair and the
  // result stays 1.
  const CheckCase cases[] = {
      {"two monos of one duration", {{100, 1}, {100, 1}}, 2},
      {"the middle one has two tracks", {{100, 1}, {100, 2}, {100, 1}}, 1},
      {"durations a frame apart", {{100, 1}, {101, 1}}, 1},
      {"only adjacent pairs count", {{100, 1}, {100, 1}, {200, 1}, {100, 1}, {100, 1}}, 3},
      {"one record", {{100, 1}}, 1},
      {"no record", {}, 1},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto sounds = records(c.rows);
    Positions all;
    for (std::size_t i = 0; i < sounds.size(); ++i)
      all.push_back(i);
    EXPECT_EQ(multiclips::check_for_multiple_monos(sounds, all), c.expected);
  }
  // Mono records of one duration pass whatever their start times.
  auto sounds = records({{100, 1}, {100, 1}});
  sounds[0].source_frame = 10;
  sounds[1].source_frame = 900;
  EXPECT_EQ(multiclips::check_for_multiple_monos(sounds, {1, 0}), 2);
}

// Two file elements share the id f-2, so a lookup by id has to choose between them. Each clip's
// link and track name their own clipitem, which lets the tests tell which record a merged node
// came from.
constexpr const char* kMonos = R"(<?xml version="1.0" encoding="UTF-8"?>
<xmeml version="5">
<file id="f-other"><name>other.wav</name></file>
<file id="f-1"><name>14-1_1.wav</name></file>
<file id="f-2"><name>14-1_2.wav</name></file>
<file id="f-2"><name>a second description of f-2</name></file>
<clip id="c-1"><media><audio><track><clipitem id="i-1"/></track></audio></media><link><linkclipref>i-1</linkclipref></link></clip>
<clip id="c-2"><media><audio><track><clipitem id="i-2"/></track></audio></media><link><linkclipref>i-2</linkclipref></link></clip>
</xmeml>)";

class MonoMerge : public ::testing::Test {
 protected:
  void SetUp() override {
    // The files are stored in the order they are matched, which puts the first f-2 ahead of its
    // duplicate in files_array; the merge test depends on that order.
    const auto files = parsed.document.all_matches("//file");
    for (const document::Node& file : files) {
      FileRecord record;
      record.id = *file.attribute("id");
      record.name = file.text_content();
      record.xml = file;
      engine.files_array.push_back(record);
    }
    // The monos sit at positions 1 and 3 with another record between them, so the merge has to
    // remove records that are not neighbours and keep the rest in order.
    engine.bin_audio_clips = {mono("before", 50), mono("14-1_1.wav", 1756), mono("middle", 50),
                              mono("14-1_2.wav", 1756), mono("after", 50)};
    const auto clips = parsed.document.all_matches("//clip");
    for (std::size_t k = 0; k < 2; ++k) {
      // k = 0 and k = 1 select positions 1 and 3, the two monos.
      ClipRecord& r = engine.bin_audio_clips[1 + 2 * k];
      r.clip_id = "c-" + std::to_string(k + 1);
      r.file_id = "f-" + std::to_string(k + 1);
      r.source_frame = 1166855;
      r.source_timebase = 30;
      r.bin = "Iso Tracks";
      r.link_nodes = clips[k].all_matches("link");
      r.track_nodes = clips[k].all_matches("media/audio/track");
    }
  }

  document::ParsedDocument parsed = document::Document::parse(kMonos);
  SyncEngine engine;
};

TEST_F(MonoMerge, FirstRecordBecomesThePolyphonicRecordAtTheEnd) {
  // Taken before the merge, so the comparison at the end would show a link or track node moved out
  // of its source clip.
  const std::string before = parsed.document.serialize();
  const auto position = engine.multiple_monos_to_polyphonic({1, 3});
  // Five records less the two merged ones leave three, so the appended record lands at position 3.
  ASSERT_EQ(position, 3U);

  std::vector<std::string> names;
  for (const ClipRecord& r : engine.bin_audio_clips)
    names.push_back(r.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"before", "middle", "after", "14-1_1.wav / 14-1_2.wav"}));
  const ClipRecord& poly = engine.bin_audio_clips[3];
  EXPECT_EQ(poly.clip_id, "c-1");  // the first record's other keys stay
  EXPECT_EQ(poly.file_id, "f-1");
  EXPECT_EQ(poly.source_frame, 1166855);
  EXPECT_EQ(poly.bin, "Iso Tracks");
  EXPECT_EQ(poly.number_of_audio_tracks, 2);
  EXPECT_EQ(
      poly.link_nodes.serialize(),
      "<link><linkclipref>i-1</linkclipref></link><link><linkclipref>i-2</linkclipref></link>");
  EXPECT_EQ(poly.track_nodes.serialize(),
            "<track><clipitem id=\"i-1\"/></track><track><clipitem id=\"i-2\"/></track>");
  ASSERT_TRUE(poly.files_xml);
  ASSERT_EQ(poly.files_xml->size(), 2U);
  EXPECT_EQ((*poly.files_xml)[0].text_content(), "14-1_1.wav");
  EXPECT_EQ((*poly.files_xml)[1].text_content(), "14-1_2.wav");  // the first f-2
  // New nodes: the loaded document keeps its clips as they were.
  EXPECT_NE(poly.track_nodes[0], *parsed.document.first_match("//track"));
  EXPECT_EQ(parsed.document.serialize(), before);
}

TEST_F(MonoMerge, SingleRecordMovesToTheEnd) {
  // Only one record is taken out, so four remain and it returns at position 4, with files_xml
  // filled in as for a real merge.
  ASSERT_EQ(engine.multiple_monos_to_polyphonic({1}), 4U);
  const ClipRecord& poly = engine.bin_audio_clips.back();
  EXPECT_EQ(poly.name, "14-1_1.wav");
  EXPECT_EQ(poly.number_of_audio_tracks, 1);
  ASSERT_TRUE(poly.files_xml);
  EXPECT_EQ(poly.files_xml->size(), 1U);
  EXPECT_EQ(engine.bin_audio_clips.front().name, "before");
}

TEST_F(MonoMerge, BadPositionsAreIgnored) {
  EXPECT_FALSE(engine.multiple_monos_to_polyphonic({}));
  // The catalogue has five records, so 17 is out of range and no usable position is left; the call
  // returns no position and the size stays 5.
  EXPECT_FALSE(engine.multiple_monos_to_polyphonic({17}));
  EXPECT_EQ(engine.bin_audio_clips.size(), 5U);
  // The repeated 3 counts once and 99 is dropped, leaving 3 and then 1. The given order is kept,
  // not sorted, so the name of the record at position 3 comes first.
  ASSERT_EQ(engine.multiple_monos_to_polyphonic({3, 3, 99, 1}), 3U);
  EXPECT_EQ(engine.bin_audio_clips.back().name, "14-1_2.wav / 14-1_1.wav");
  EXPECT_EQ(engine.bin_audio_clips.back().number_of_audio_tracks, 2);
}

}  // namespace
}  // namespace pairloom::testing
