// Prototype tracks: the cut of a clipitem to its replacement sound, the new
// identifiers and links, transitions, and clipitems without sound.
#include "engine/sequences/prototype_tracks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/operation_host.h"
#include "engine/catalogue/id_index.h"
#include "engine/sequences/clipitem_sound.h"
#include "engine/sequences/sequence_lookups.h"

namespace pairloom::sequences {
namespace {

// Builds a camera clipitem whose values differ from what the rewrite should leave: id and link
// "old", sync offset 7, rate 24 with ntsc TRUE. A value that survives by mistake therefore shows
// up in the checks. `start` and `end` are strings so that a test can pass "-1" for an edge that
// lies under a transition.
std::string clipitem(const std::string& file, std::int64_t in, std::int64_t out,
                     const std::string& start, const std::string& end) {
  return "<clipitem id=\"old\"><name>cam.mov</name><duration>1000</duration>"
         "<rate><ntsc>TRUE</ntsc><timebase>24</timebase></rate><in>" +
         std::to_string(in) + "</in><out>" + std::to_string(out) + "</out><start>" + start +
         "</start><end>" + end + "</end><syncoffset>7</syncoffset><file id=\"" + file +
         "\"><name>cam.mov</name></file><sourcetrack><mediatype>audio</mediatype>"
         "<trackindex>1</trackindex></sourcetrack><outputchannelindex>1</outputchannelindex>"
         "<link><linkclipref>old</linkclipref></link>"
         "<labels><label>Good</label></labels></clipitem>";
}

// Holds all that a rewrite reads or counts, so that a test can change a part before `run` and look
// at the counters after it. Member order matters: `clipitems` is built from `lookups_document`,
// and the constructor takes nodes out of `links`, so both documents must be declared before their
// use.
struct Fixture {
  catalogue::SequenceRecord sequence;
  document::Document lookups_document = document::Document::parse("<xmeml/>").document;
  catalogue::ClipitemIndex clipitems{lookups_document};
  // The sound clip's links, as a bin holds them.
  document::Document links =
      document::Document::parse(
          "<x><link><linkclipref>a</linkclipref><trackindex>1</trackindex></link>"
          "<link><linkclipref>b</linkclipref><trackindex>2</trackindex></link></x>")
          .document;
  std::int64_t clip_counter = 0;
  // Starts at 2, so a sound clip with more channels has to raise it.
  std::int64_t multi_track_audio_tracks = 2;
  ClipitemSound own;

  Fixture(std::int64_t syncoffset, std::int64_t duration, std::int64_t channels) {
    sequence.name = "Scene";
    // At 24 frames a second, 86400 frames are one hour, so a clipitem at start 10 is reported at
    // 01:00:00:10.
    sequence.first_frame = 86400;
    sequence.fcp_rate = 24;
    catalogue::SequenceAudioRecord camera;
    camera.file_id = "cam";
    // Rate and ntsc differ from those in the clipitem's markup, which lets a test tell that the
    // rewritten values come from this record.
    camera.ntsc = "FALSE";
    camera.timebase = 25;
    camera.subframeoffset = 3;
    camera.syncoffset = 999;  // the camera's own offset plays no part
    sequence.unique_audio_clips.push_back(std::move(camera));
    catalogue::ClipRecord sound;
    sound.file_id = "snd";
    sound.clip_id = "A001";
    sound.name = "A001.wav";
    sound.number_of_audio_tracks = channels;
    sound.link_nodes = links.select_all("link");
    // Sync offset and duration belong to the pairing of a clipitem with its sound, not to the
    // sound clip, so a test can copy `own` and change only the offset.
    own = ClipitemSound{sound_clip_of(sound), syncoffset, duration};
  }

  // Rewrites a track of the given clipitems, each with the sound of `sounds`
  // at its position, and returns it with the problem lines.
  std::pair<document::Document, PrototypeResult> run(
      const std::string& items, const std::vector<std::optional<ClipitemSound>>& sounds) {
    document::Document track = document::Document::parse("<track>" + items + "</track>").document;
    // The positions are looked up on each run, so records that a test adds to the sequence after
    // construction are found too.
    const FirstPositions records = audio_records_by_file(sequence.unique_audio_clips);
    PrototypeInput input{sequence, 0, records, clipitems, clip_counter, multi_track_audio_tracks};
    OperationHost host;
    // The track is rewritten in place; the result carries only the problem lines and the
    // transition channels. That is why the document is returned beside it.
    PrototypeResult result = create_prototype_audio_tracks(*track.root(), sounds, input, host);
    return {std::move(track), std::move(result)};
  }
  // Gives each of the `count` clipitems the same sound; `count` must match the number of clipitems
  // in `items`, not counting transitions.
  std::pair<document::Document, PrototypeResult> run(const std::string& items, std::size_t count) {
    return run(items, std::vector<std::optional<ClipitemSound>>(count, own));
  }
};

// A missing element reads as "(none)", so it cannot pass for one that is present but empty.
std::string text_of(const document::Document& track, std::string_view path) {
  const auto node = track.select_first(path);
  return node ? node->text_content() : "(none)";
}

// The new in and out are the old ones less the sync offset, then limited to the range from 0 to
// the sound's duration. What is lost at the head is added to the start, and what is lost at the
// tail is taken off the end. A cut edge also changes the label to "Best Take", adds a problem line
// and drops the transition there.
TEST(PrototypeTracks, CutsTheClipitemToItsSound) {
  struct Case {
    const char* name;
    std::int64_t in, out;
    const char* start;  // "-1": a transition from 10 to 34 stands before
    const char* end;    // "-1": a transition from 886 to 910 stands after
    std::int64_t syncoffset, duration;
    const char *new_in, *new_out, *new_start, *new_end, *label;
    std::vector<std::string> problems;
    std::size_t transitions_left;
  };
  const std::string tc = "01:00:00:10 Replacement audio \"A001.wav\" ";
  // Worked by hand: in 100 with offset 120 puts the sound's in point at -20,
  // so the head loses 20 frames: in 0, start 10 + 20 = 30; out 300 - 120 = 180.
  const std::string later_20 =
      tc + "begins later than the original audio by 20 frames (00:00:00:20)";
  // Out 900 against a sound of 800 frames loses 100, which at 24 frames a second is 4 seconds and
  // 4 frames. The end moves from 910 to 810.
  const std::string shorter_100 =
      tc + "is shorter than the original audio by 100 frames (00:00:04:04)";
  // In "covered", 100 - 40 = 60 and 300 - 40 = 260 both lie within the 1000 frames of sound, so
  // start, end and label stay. Where a transition is dropped, the -1 becomes a real position
  // first: the transition's start 10 plus 20 gives 30, or its end 910 less 100 gives 810.
  const std::vector<Case> cases = {
      {"covered", 100, 300, "10", "210", 40, 1000, "60", "260", "10", "210", "Good", {}, 0},
      {"begins later",
       100,
       300,
       "10",
       "210",
       120,
       1000,
       "0",
       "180",
       "30",
       "210",
       "Best Take",
       {later_20},
       0},
      {"shorter",
       0,
       900,
       "10",
       "910",
       0,
       800,
       "0",
       "800",
       "10",
       "810",
       "Best Take",
       {shorter_100},
       0},
      // in 10 - 20 = -10: 10 frames cut at the head; out 900 - 20 = 880 past
      // the sound's 100: 780 cut at the tail; the clipitem keeps 20 to 120.
      {"both",
       10,
       900,
       "10",
       "900",
       20,
       100,
       "0",
       "100",
       "20",
       "120",
       "Best Take",
       {tc + "begins later than the original audio by 10 frames (00:00:00:10)",
        tc + "is shorter than the original audio by 780 frames (00:00:32:12)"},
       0},
      {"transition kept at the start",
       100,
       300,
       "-1",
       "210",
       40,
       1000,
       "60",
       "260",
       "-1",
       "210",
       "Good",
       {},
       1},
      {"transition dropped at the start",
       100,
       300,
       "-1",
       "210",
       120,
       1000,
       "0",
       "180",
       "30",
       "210",
       "Best Take",
       {later_20},
       0},
      {"transition kept at the end",
       0,
       900,
       "10",
       "-1",
       0,
       1000,
       "0",
       "900",
       "10",
       "-1",
       "Good",
       {},
       1},
      {"transition dropped at the end",
       0,
       900,
       "10",
       "-1",
       0,
       800,
       "0",
       "800",
       "10",
       "810",
       "Best Take",
       {shorter_100},
       0},
  };
  for (const Case& c : cases) {
    Fixture fixture(c.syncoffset, c.duration, 2);
    // A start or end of -1 has meaning only beside a transition, so one is put next to the
    // clipitem exactly where the case asks for it.
    const std::string before =
        std::string(c.start) == "-1"
            ? "<transitionitem><start>10</start><end>34</end></transitionitem>\n"
            : "";
    const std::string after =
        std::string(c.end) == "-1"
            ? "\n<transitionitem><start>886</start><end>910</end></transitionitem>"
            : "";
    auto [track, result] =
        fixture.run(before + clipitem("cam", c.in, c.out, c.start, c.end) + after, 1);
    EXPECT_EQ(text_of(track, "clipitem/in"), c.new_in) << c.name;
    EXPECT_EQ(text_of(track, "clipitem/out"), c.new_out) << c.name;
    EXPECT_EQ(text_of(track, "clipitem/start"), c.new_start) << c.name;
    EXPECT_EQ(text_of(track, "clipitem/end"), c.new_end) << c.name;
    // The clipitem's own offset, never raised by a cut.
    EXPECT_EQ(text_of(track, "clipitem/syncoffset"), std::to_string(c.syncoffset)) << c.name;
    // The offset 7 from the markup must be replaced; a second element added beside it would go
    // unnoticed by the check above, which reads only the first.
    EXPECT_EQ(track.select_all("clipitem/syncoffset").size(), 1U) << c.name;
    // The clipitem had no such element; 3 comes from the camera's audio record, whose sync offset
    // of 999 is ignored.
    EXPECT_EQ(text_of(track, "clipitem/subframeoffset"), "3") << c.name;
    EXPECT_EQ(text_of(track, "clipitem/labels"), c.label) << c.name;
    EXPECT_EQ(result.problem_lines, c.problems) << c.name;
    EXPECT_EQ(track.select_all("transitionitem").size(), c.transitions_left) << c.name;
    // The list runs in step with the transitions that are left, so a dropped one must not leave an
    // entry behind.
    EXPECT_EQ(result.transition_channels.size(), c.transitions_left) << c.name;
  }
}

// Two cuts of one camera file where only the second is cut to its sound: each
// clipitem carries its own offset, so the first keeps its place and offset.
TEST(PrototypeTracks, EachClipitemKeepsItsOwnOffset) {
  Fixture fixture(0, 1000, 2);
  ClipitemSound late = fixture.own;
  late.syncoffset = 150;
  auto [track, result] =
      fixture.run(clipitem("cam", 200, 300, "0", "100") + clipitem("cam", 100, 200, "100", "200"),
                  {fixture.own, late});
  // The first clipitem runs from 200 to 300 with offset 0, well inside the sound, so nothing of it
  // may change because of its neighbour's cut.
  const document::NodeList items = track.select_all("clipitem");
  ASSERT_EQ(items.size(), 2U);
  EXPECT_EQ(items[0].select_first("in")->text_content(), "200");
  EXPECT_EQ(items[0].select_first("syncoffset")->text_content(), "0");
  EXPECT_EQ(items[0].select_first("labels")->text_content(), "Good");
  // 100 - 150 = -50: 50 frames cut at the head, start 100 + 50.
  EXPECT_EQ(items[1].select_first("in")->text_content(), "0");
  // Out is 200 - 150 = 50, so 50 of the 100 frames remain, and they fill 150 to 200 on the track.
  EXPECT_EQ(items[1].select_first("out")->text_content(), "50");
  EXPECT_EQ(items[1].select_first("start")->text_content(), "150");
  EXPECT_EQ(items[1].select_first("syncoffset")->text_content(), "150");
  EXPECT_EQ(result.problem_lines.size(), 1U);
}

// A cross fade between two clipitems stays only while both keep their sound
// at that edge; a clipitem without sound takes its transitions with it, and
// its neighbour gets its real start or end.
TEST(PrototypeTracks, CrossFadesFollowBothClipitems) {
  const std::string items =
      "<transitionitem><start>0</start><end>10</end></transitionitem>\n" +
      clipitem("cam", 0, 120, "-1", "-1") +
      "\n<transitionitem><start>100</start><end>120</end></transitionitem>\n" +
      clipitem("cam", 500, 620, "-1", "220");
  {
    // Both ranges, 0 to 120 and 500 to 620, lie inside the 1000 frames of sound, so no edge is cut
    // and both fades stay.
    Fixture fixture(0, 1000, 2);
    auto [track, result] = fixture.run(items, 2);
    EXPECT_EQ(track.select_all("transitionitem").size(), 2U);
    EXPECT_EQ(result.transition_channels, (std::vector<std::int64_t>{2, 2}));
  }
  {
    Fixture fixture(0, 1000, 2);
    auto [track, result] = fixture.run(items, {fixture.own, std::nullopt});
    // The fade at the head stays; the cross fade goes with the second clipitem.
    const document::NodeList transitions = track.select_all("transitionitem");
    ASSERT_EQ(transitions.size(), 1U);
    EXPECT_EQ(transitions[0].select_first("end")->text_content(), "10");
    const document::NodeList clips = track.select_all("clipitem");
    EXPECT_EQ(clips[0].select_first("start")->text_content(), "-1");
    // With the cross fade gone, -1 would refer to nothing. The end becomes 120, the end of the
    // dropped fade, which agrees with the clipitem's 120 frames from position 0.
    EXPECT_EQ(clips[0].select_first("end")->text_content(), "120");
    // The clipitem is emptied rather than removed, so the others keep their positions in the
    // track.
    EXPECT_TRUE(clips[1].children().empty());
  }
}

TEST(PrototypeTracks, NewIdentifiersLinksAndValues) {
  Fixture fixture(0, 1000, 4);
  std::string items;
  for (int k = 0; k < 4; ++k) {
    // The clipitems lie end to end, 0 to 10, 10 to 20 and so on, without cuts or transitions, so
    // only identifiers and copied values are in play.
    items += clipitem("cam", 0, 10, std::to_string(k * 10), std::to_string(k * 10 + 10));
  }
  auto [track, result] = fixture.run(items, 4);
  const document::NodeList clipitems = track.select_all("clipitem");
  ASSERT_EQ(clipitems.size(), 4U);
  const document::Node& fourth = clipitems[3];
  // The id is built on the sound clip's "A001" and ends in the clipitem's number counted from 0,
  // so the fourth ends in 3.
  EXPECT_EQ(fourth.attribute("id"), "A00103");
  std::vector<std::string> references;
  for (const document::Node& reference : fourth.select_all("link/linkclipref")) {
    references.push_back(reference.text_content());
  }
  // The camera clipitem's own link is gone; the sound clip's are copied.
  EXPECT_EQ(references, (std::vector<std::string>{"A001031", "A001032"}));
  EXPECT_TRUE(fourth.select_all("link/trackindex").empty());
  // The bin's own links are only a pattern for the copies and must still refer to "a" afterwards.
  EXPECT_EQ(fixture.links.select_first("link/linkclipref")->text_content(), "a");
  EXPECT_EQ(fourth.select_first("name")->text_content(), "A001.wav");
  EXPECT_EQ(fourth.select_first("rate/timebase")->text_content(), "25");
  EXPECT_EQ(fourth.select_first("rate/ntsc")->text_content(), "FALSE");
  EXPECT_EQ(fourth.select_first("file")->attribute("id"), "snd");
  // Only a reference by id is left; the camera file's description inside the old element must not
  // stay under the sound's id.
  EXPECT_TRUE(fourth.select_first("file")->children().empty());
  EXPECT_TRUE(track.select_all("outputchannelindex").empty());
  // The four channels of this sound raise the count from its initial 2.
  EXPECT_EQ(fixture.multi_track_audio_tracks, 4);
  EXPECT_EQ(fixture.clip_counter, 4);
}

// Each of the first four clipitems lacks something else: an audio record for its file, a matching
// sound, a file, or its in and out marks. The fifth has everything and shows that the ones before
// it do no harm.
TEST(PrototypeTracks, ClipitemsWithoutSoundOrPartsAreEmptied) {
  Fixture fixture(0, 1000, 2);
  // Gives "unmatched" a record, so that its clipitem is emptied for want of a sound and not for
  // want of a record.
  fixture.sequence.unique_audio_clips.push_back({});
  fixture.sequence.unique_audio_clips.back().file_id = "unmatched";
  auto [track, result] =
      fixture.run(clipitem("elsewhere", 0, 10, "0", "10") +
                      clipitem("unmatched", 0, 10, "0", "10") + "<clipitem id=\"ref\"/>" +
                      "<clipitem><name>no marks</name><file id=\"cam\"/></clipitem>" +
                      clipitem("cam", 0, 10, "0", "10"),
                  {fixture.own, std::nullopt, fixture.own, fixture.own, fixture.own});
  const document::NodeList clipitems = track.select_all("clipitem");
  ASSERT_EQ(clipitems.size(), 5U);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_TRUE(clipitems[k].children().empty()) << k;
  }
  // Emptied clipitems use up a number as well: the only one rewritten here is fifth and still ends
  // in 4.
  EXPECT_EQ(clipitems[4].attribute("id"), "A00104");
  // Problem lines report cuts to the sound; a clipitem that is emptied adds none.
  EXPECT_TRUE(result.problem_lines.empty());
}

}  // namespace
}  // namespace pairloom::sequences
