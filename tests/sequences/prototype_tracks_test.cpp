// Prototype tracks: the cut of a clipitem to its replacement sound, the new
// identifiers and links, transitions, and clipitems without sound.
#include "engine/sequences/prototype_tracks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/operation_host.h"
#include "engine/catalogue/id_index.h"
#include "engine/sequences/matching_audio.h"
#include "engine/sequences/sequence_lookups.h"

namespace pairloom::sequences {
namespace {

std::string clipitem(const std::string& file, std::int64_t in, std::int64_t out,
                     const std::string& start, const std::string& end) {
  return "<clipitem id=\"old\"><name>cam.mov</name><duration>1000</duration>"
         "<rate><ntsc>TRUE</ntsc><timebase>24</timebase></rate><in>" +
         std::to_string(in) + "</in><out>" + std::to_string(out) + "</out><start>" + start +
         "</start><end>" + end + "</end><syncoffset>7</syncoffset><file id=\"" + file +
         "\"><name>cam.mov</name></file><sourcetrack><mediatype>audio</mediatype>"
         "<trackindex>1</trackindex></sourcetrack><outputchannelindex>1</outputchannelindex>"
         "<linky_dinky><linkclipref>old</linkclipref></linky_dinky>"
         "<labels><label>Good</label></labels></clipitem>";
}

struct Fixture {
  catalogue::SequenceRecord sequence;
  document::Document lookups_document = document::Document::parse("<xmeml/>").document;
  catalogue::ClipitemIndex clipitems{lookups_document};
  std::int64_t clip_counter = 0;
  std::int64_t multi_track_audio_tracks = 2;

  Fixture(std::int64_t syncoffset, std::int64_t duration, std::int64_t channels) {
    sequence.name = "Scene";
    sequence.first_frame = 86400;
    sequence.fcp_rate = 24;
    catalogue::SequenceAudioRecord camera;
    camera.file_id = "cam";
    camera.ntsc = "FALSE";
    camera.timebase = 25;
    camera.subframeoffset = 3;
    catalogue::ClipRecord sound;
    sound.file_id = "snd";
    sound.clip_id = "A001";
    sound.name = "A001.wav";
    sound.number_of_audio_tracks = channels;
    const document::ParsedDocument links = document::Document::parse(
        "<x><link><linkclipref>a</linkclipref><trackindex>1</trackindex></link>"
        "<link><linkclipref>b</linkclipref><trackindex>2</trackindex></link></x>");
    sound.link_nodes = links.document.select_all("link");
    take_replacement(camera, sound);
    camera.syncoffset = syncoffset;
    camera.duration = duration;
    sequence.unique_audio_clips.push_back(std::move(camera));
  }

  // Rewrites a track of the given clipitems and returns it with the problem lines.
  std::pair<document::Document, std::vector<std::string>> run(const std::string& items) {
    document::Document track = document::Document::parse("<track>" + items + "</track>").document;
    const FirstPositions records = audio_records_by_file(sequence.unique_audio_clips);
    PrototypeInput input{sequence, 0, records, clipitems, clip_counter, multi_track_audio_tracks};
    OperationHost host;
    PrototypeResult result = create_prototype_audio_tracks(track, input, host);
    return {std::move(track), std::move(result.problem_lines)};
  }
};

std::string text_of(const document::Document& track, std::string_view path) {
  const auto node = track.select_first(path);
  return node ? node->text_content() : "(none)";
}

TEST(PrototypeTracks, CutsTheClipitemToItsSound) {
  struct Case {
    const char* name;
    std::int64_t in, out;
    const char* start;
    const char* end;
    std::int64_t syncoffset, duration;
    const char *new_in, *new_out, *new_start, *new_end, *new_syncoffset, *label;
    std::vector<std::string> problems;
  };
  const std::string later =
      "01:00:00:10 Replacement audio \"A001.wav\" begins later than the original audio";
  const std::string shorter =
      "01:00:00:10 Replacement audio \"A001.wav\" is shorter than the original audio";
  const std::vector<Case> cases = {
      {"covered", 100, 300, "10", "210", 40, 1000, "60", "260", "10", "210", "40", "Good", {}},
      {"begins later",
       100,
       300,
       "10",
       "210",
       120,
       1000,
       "-1",
       "160",
       "30",
       "210",
       "140",
       "Best Take",
       {later}},
      {"shorter", 0, 900, "10", "910", 0, 800, "0", "-1", "10", "810", "0", "Best Take", {shorter}},
      {"both",
       10,
       900,
       "10",
       "900",
       20,
       100,
       "-1",
       "-1",
       "20",
       "120",
       "30",
       "Best Take",
       {later, shorter}},
      {"transition at the start",
       100,
       300,
       "-1",
       "210",
       120,
       1000,
       "-1",
       "160",
       "-1",
       "210",
       "140",
       "Good",
       {}},
      {"transition at the end", 0, 900, "10", "-1", 0, 800, "0", "-1", "10", "-1", "0", "Good", {}},
  };
  for (const Case& c : cases) {
    Fixture fixture(c.syncoffset, c.duration, 2);
    // A transition start reads the start of the item two places before.
    const std::string before =
        std::string(c.start) == "-1" ? "<transitionitem><start>10</start></transitionitem>\n" : "";
    auto [track, problems] = fixture.run(before + clipitem("cam", c.in, c.out, c.start, c.end));
    EXPECT_EQ(text_of(track, "clipitem/in"), c.new_in) << c.name;
    EXPECT_EQ(text_of(track, "clipitem/out"), c.new_out) << c.name;
    EXPECT_EQ(text_of(track, "clipitem/start"), c.new_start) << c.name;
    EXPECT_EQ(text_of(track, "clipitem/end"), c.new_end) << c.name;
    EXPECT_EQ(text_of(track, "clipitem/syncoffset"), c.new_syncoffset) << c.name;
    EXPECT_EQ(track.select_all("clipitem/syncoffset").size(), 1U) << c.name;
    EXPECT_EQ(text_of(track, "clipitem/subframeoffset"), "3") << c.name;
    EXPECT_EQ(text_of(track, "clipitem/labels"), c.label) << c.name;
    EXPECT_EQ(problems, c.problems) << c.name;
  }
}

TEST(PrototypeTracks, NewIdentifiersLinksAndValues) {
  Fixture fixture(0, 1000, 4);
  std::string items;
  for (int k = 0; k < 4; ++k) {
    items += clipitem("cam", 0, 10, std::to_string(k * 10), std::to_string(k * 10 + 10));
  }
  auto [track, problems] = fixture.run(items);
  const document::NodeList clipitems = track.select_all("clipitem");
  ASSERT_EQ(clipitems.size(), 4U);
  const document::Node& fourth = clipitems[3];
  EXPECT_EQ(fourth.attribute("id"), "A00103");
  std::vector<std::string> references;
  for (const document::Node& reference : fourth.select_all("linky_dinky/linkclipref")) {
    references.push_back(reference.text_content());
  }
  EXPECT_EQ(references, (std::vector<std::string>{"A001031", "A001032"}));
  EXPECT_TRUE(fourth.select_all("linky_dinky/trackindex").empty());
  EXPECT_EQ(fourth.select_first("name")->text_content(), "A001.wav");
  EXPECT_EQ(fourth.select_first("rate/timebase")->text_content(), "25");
  EXPECT_EQ(fourth.select_first("rate/ntsc")->text_content(), "FALSE");
  EXPECT_EQ(fourth.select_first("file")->attribute("id"), "snd");
  EXPECT_TRUE(fourth.select_first("file")->children().empty());
  EXPECT_TRUE(track.select_all("outputchannelindex").empty());
  EXPECT_EQ(fixture.multi_track_audio_tracks, 4);
  EXPECT_EQ(fixture.clip_counter, 4);
}

TEST(PrototypeTracks, ClipitemsWithoutSoundOrPartsAreEmptied) {
  Fixture fixture(0, 1000, 2);
  fixture.sequence.unique_audio_clips.push_back({});
  fixture.sequence.unique_audio_clips.back().file_id = "unmatched";
  auto [track, problems] = fixture.run(
      clipitem("elsewhere", 0, 10, "0", "10") + clipitem("unmatched", 0, 10, "0", "10") +
      "<clipitem id=\"ref\"/>" + "<clipitem><name>no marks</name><file id=\"cam\"/></clipitem>" +
      clipitem("cam", 0, 10, "0", "10"));
  const document::NodeList clipitems = track.select_all("clipitem");
  ASSERT_EQ(clipitems.size(), 5U);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_TRUE(clipitems[k].children().empty()) << k;
  }
  EXPECT_EQ(clipitems[4].attribute("id"), "A00104");
  EXPECT_TRUE(problems.empty());
}

}  // namespace
}  // namespace pairloom::sequences
