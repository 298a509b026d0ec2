// Syncing to the frame: cut sequences with fades and cross fades, cuts at the
// head and tail of a camera file, partial takes, two cuts of one camera file
// with different sound, a cut over several sound clips and empty camera
// tracks; and merged clips, multiclips and sequences with sound at another
// rate than the picture, on aux timecodes and with an offset. Every new
// clipitem, merged clip and angle is checked independently (the sound's
// timecode at the picture's first frame), and a few are worked out by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/document/document.h"
#include "engine/host/sync_engine.h"
#include "tests/catalogue/catalogue_fixture.h"
#include "tests/sequences/synced_project_check.h"

namespace pairloom::testing {
namespace {

class SyncToTheFrame : public ScratchTest {
 protected:
  // Loads `project`, syncs its sequence and returns the output document.
  document::Document sync_sequence(const Project& project, const Placement& placement = {},
                                   std::int64_t camera_tracks = 1) {
    engine_ = std::make_unique<SyncEngine>();
    SyncEngine& engine = *engine_;
    engine.gui_enabled = false;
    engine.cocoa_dialog.clear();
    engine.camera_audio_tracks = camera_tracks;
    engine.offset_adjustment = placement.offset;
    if (placement.aux1) {
      engine.video_timecode_preference = "Aux TC 1";
      engine.audio_timecode_preference = "Aux TC 1";
    }
    engine.parse_bins_xml(input("project.xml", project_text(project)).string());
    EXPECT_FALSE(engine.refusal) << engine.refusal->text;
    engine.tandrel_sequences();
    EXPECT_TRUE(engine.new_xml);
    document::ParsedDocument output = document::Document::parse(engine.new_xml.value_or(""));
    EXPECT_TRUE(output.problems.empty());
    return std::move(output.document);
  }

  std::string report() const { return engine_->report->message + engine_->report->text; }

  std::unique_ptr<SyncEngine> engine_;
};

std::vector<std::string> texts(const document::NodeList& nodes) {
  std::vector<std::string> out;
  for (const document::Node& node : nodes) {
    out.push_back(node.text_content());
  }
  return out;
}

Media camera(std::string id, std::int64_t frame, std::int64_t duration) {
  return Media{id, id + ".mov", 25, false, frame, duration, 2, std::nullopt, 1080};
}
Media sound(std::string id, std::int64_t frame, std::int64_t duration) {
  return Media{id, id + ".wav", 25, false, frame, duration, 2, std::nullopt, 0};
}

TEST_F(SyncToTheFrame, FadesAndCrossFadesStayWhereTheSoundCoversThem) {
  Project p;
  p.cameras = {camera("C1", 90000, 2000)};
  p.cameras[0].name = "Smith &amp; Sons.mov";
  p.sounds = {sound("S1", 89990, 3000)};
  p.sequence_duration = 490;
  // A fade in at the track's head, cross fades at both ends of the middle
  // clipitem and a fade out at the end.
  p.camera_tracks = {{transition(0, 10), Item{"C1", 100, 320, -1, -1}, transition(200, 220),
                      Item{"C1", 600, 800, -1, -1}, transition(380, 400),
                      Item{"C1", 1000, 1110, -1, -1}, transition(470, 490)}};
  const document::Document output = sync_sequence(p);
  std::size_t checked = 0;
  EXPECT_EQ(check_synced_sequence(output, p, {}, checked), std::vector<std::string>{});
  EXPECT_EQ(checked, 6U);

  const document::NodeList tracks = output.select_all("sequence/media/audio/track");
  ASSERT_EQ(tracks.size(), 3U);
  // By hand: the sound starts 10 frames before the camera file, so camera
  // in 100 is sound in 110; the clipitems keep their places and transitions.
  EXPECT_EQ(texts(tracks[0].select_all("clipitem/in")),
            (std::vector<std::string>{"110", "610", "1010"}));
  EXPECT_EQ(texts(tracks[0].select_all("clipitem/out")),
            (std::vector<std::string>{"330", "810", "1120"}));
  EXPECT_EQ(texts(tracks[0].select_all("clipitem/start")),
            (std::vector<std::string>{"-1", "-1", "-1"}));
  EXPECT_EQ(texts(tracks[0].select_all("clipitem/syncoffset")),
            (std::vector<std::string>{"-10", "-10", "-10"}));
  EXPECT_EQ(tracks[0].select_all("transitionitem").size(), 4U);
  EXPECT_EQ(tracks[1].select_all("transitionitem").size(), 4U);
  // Names as text, not markup.
  EXPECT_NE(report().find("\"Smith & Sons.mov\" in sequence \"Cut & Co\" was synced with "
                          "\"S1.wav\""),
            std::string::npos)
      << report();
}

TEST_F(SyncToTheFrame, CutsAtTheCameraFilesHeadAndTail) {
  Project p;
  p.cameras = {camera("C2", 90000, 1000)};
  p.sounds = {sound("S2", 90050, 800)};  // covers camera frames 50 to 850
  p.sequence_duration = 300;
  p.camera_tracks = {
      {Item{"C2", 0, 110, 0, -1}, transition(90, 110), Item{"C2", 790, 1000, -1, 300}}};
  const document::Document output = sync_sequence(p);
  std::size_t checked = 0;
  EXPECT_EQ(check_synced_sequence(output, p, {}, checked), std::vector<std::string>{});
  EXPECT_EQ(checked, 4U);

  // By hand: the first cut's sound in point 0 - 50 is 50 frames before the
  // sound: it starts 50 frames later, at 50. The second's out point 1000 - 50
  // is 150 past the sound's 800: it ends at 300 - 150. The cross fade
  // between them stays, each being uncut at that edge.
  const auto track = output.select_first("sequence/media/audio/track");
  EXPECT_EQ(texts(track->select_all("clipitem/in")), (std::vector<std::string>{"0", "740"}));
  EXPECT_EQ(texts(track->select_all("clipitem/out")), (std::vector<std::string>{"60", "800"}));
  EXPECT_EQ(texts(track->select_all("clipitem/start")), (std::vector<std::string>{"50", "-1"}));
  EXPECT_EQ(texts(track->select_all("clipitem/end")), (std::vector<std::string>{"-1", "150"}));
  EXPECT_EQ(texts(track->select_all("clipitem/labels")),
            (std::vector<std::string>{"Best Take", "Best Take"}));
  EXPECT_EQ(track->select_all("transitionitem").size(), 1U);
  EXPECT_NE(report().find("01:00:00:00 Replacement audio \"S2.wav\" begins later than the "
                          "original audio by 50 frames (00:00:02:00)\n"
                          "01:00:03:15 Replacement audio \"S2.wav\" is shorter than the "
                          "original audio by 150 frames (00:00:06:00)\n"),
            std::string::npos)
      << report();
}

// A cross fade goes when the clipitem after it is cut at its head; the two
// clipitems then meet at the fade's edit point instead of overlapping.
TEST_F(SyncToTheFrame, ClipitemsMeetWhereACrossFadeGoes) {
  Project p;
  p.cameras = {camera("C2", 90000, 1000)};
  p.sounds = {sound("S5", 90005, 800)};  // covers camera frames 5 to 805
  p.sequence_duration = 300;
  p.camera_tracks = {
      {Item{"C2", 600, 720, 0, -1}, transition(100, 120), Item{"C2", 0, 200, -1, 300}}};
  const document::Document output = sync_sequence(p);
  std::size_t checked = 0;
  EXPECT_EQ(check_synced_sequence(output, p, {}, checked), std::vector<std::string>{});
  EXPECT_EQ(checked, 4U);
  // By hand: the second cut's sound in point 0 - 5 is cut by 5 frames, so it
  // would start at 105, inside the first cut (0 to 120). Both meet at the
  // fade's middle, 110: the first ends there (out 715 - 10 = 705), the second
  // starts there (in 0 + 5 = 5).
  const auto track = output.select_first("sequence/media/audio/track");
  EXPECT_TRUE(track->select_all("transitionitem").empty());
  EXPECT_EQ(texts(track->select_all("clipitem/in")), (std::vector<std::string>{"595", "5"}));
  EXPECT_EQ(texts(track->select_all("clipitem/out")), (std::vector<std::string>{"705", "195"}));
  EXPECT_EQ(texts(track->select_all("clipitem/start")), (std::vector<std::string>{"0", "110"}));
  EXPECT_EQ(texts(track->select_all("clipitem/end")), (std::vector<std::string>{"110", "300"}));
}

TEST_F(SyncToTheFrame, EachCutHasItsOwnSound) {
  Project p;
  p.cameras = {camera("C3", 90000, 3000)};
  // Two takes of sound over one long camera file.
  p.sounds = {sound("S3a", 89900, 1500), sound("S3b", 91600, 1000)};
  p.sequence_duration = 750;
  p.camera_tracks = {{Item{"C3", 200, 400, 0, 200}, Item{"C3", 1550, 1700, 200, -1},
                      transition(330, 350), Item{"C3", 1300, 1720, -1, 750}}};
  const document::Document output = sync_sequence(p);
  std::size_t checked = 0;
  EXPECT_EQ(check_synced_sequence(output, p, {}, checked), std::vector<std::string>{});
  EXPECT_EQ(checked, 4U);

  const auto track = output.select_first("sequence/media/audio/track");
  // The first cut plays S3a (offset -100), uncut; the second plays S3b
  // (offset 1600) and only it is cut, by 50 frames at its head. The third
  // lies over both takes: not synced, so the cross fade beside it goes and
  // the second cut ends at the transition's end, 350.
  EXPECT_EQ(texts(track->select_all("clipitem/name")),
            (std::vector<std::string>{"S3a.wav", "S3b.wav"}));
  EXPECT_EQ(texts(track->select_all("clipitem/in")), (std::vector<std::string>{"300", "0"}));
  EXPECT_EQ(texts(track->select_all("clipitem/start")), (std::vector<std::string>{"0", "250"}));
  EXPECT_EQ(texts(track->select_all("clipitem/end")), (std::vector<std::string>{"200", "350"}));
  EXPECT_EQ(texts(track->select_all("clipitem/syncoffset")),
            (std::vector<std::string>{"-100", "1600"}));
  EXPECT_TRUE(track->select_all("transitionitem").empty());
  EXPECT_EQ(engine_->report->message,
            "Found audio for 2 clips\nProblems with 1 clips\nCould not find audio for 1 clips\n");
  EXPECT_NE(report().find("\"C3.mov\" in sequence \"Cut & Co\" was synced with \"S3b.wav\""),
            std::string::npos);
  EXPECT_NE(report().find("01:00:13:05 Found 2 audio clips for \"C3.mov\" (unable to choose "
                          "between S3a.wav and S3b.wav)"),
            std::string::npos)
      << report();
}

TEST_F(SyncToTheFrame, EmptyCameraTracksAreLeftOut) {
  struct Case {
    const char* name;
    std::vector<std::vector<Item>> tracks;
    std::size_t new_tracks;
  };
  const Item a{"C1", 100, 200, 0, 100};
  const Item b{"C2", 100, 200, 0, 100};
  const std::vector<Case> cases = {
      {"A1 full, A2 empty", {{a}, {}}, 2},
      {"an empty track between two cameras", {{a}, {}, {b}}, 4},
      {"an empty track between two tracks of one camera", {{a}, {}, {a}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    p.cameras = {camera("C1", 90000, 1000), camera("C2", 90000, 1000)};
    p.sounds = {sound("S1", 90000, 1000)};
    p.sequence_duration = 100;
    p.camera_tracks = c.tracks;
    const document::Document output = sync_sequence(p, {}, 3);
    std::size_t checked = 0;
    EXPECT_EQ(check_synced_sequence(output, p, {}, checked), std::vector<std::string>{});
    EXPECT_EQ(checked, c.new_tracks);
    EXPECT_EQ(output.select_all("sequence/media/audio/track").size(),
              c.new_tracks + c.tracks.size());
    EXPECT_EQ(texts(output.select_all("sequence/media/audio/track/enabled")).back(), "FALSE");
  }
}

TEST_F(SyncToTheFrame, NoClipitemFindsItsSound) {
  Project p;
  p.cameras = {camera("C1", 90000, 1000)};
  p.sounds = {sound("S1", 50000, 1000)};
  p.sequence_duration = 100;
  p.camera_tracks = {{Item{"C1", 100, 200, 0, 100}}};
  const document::Document output = sync_sequence(p);
  EXPECT_EQ(output.select_all("sequence/media/audio/track").size(), 1U);
  EXPECT_EQ(engine_->report->message,
            "No clip of the sequence found its audio\nCould not find audio for 1 clips\n");
}

// 25 fps sound beside 59.94 fps pictures, with an offset of 3 sound frames,
// on source and on aux timecodes.
Project mixed_rates(bool aux) {
  Project p;
  Media a{"CA", "CA.mov", 60, true, 216000, 6000, 2, std::nullopt, 720};
  Media b{"CB", "CB.mov", 60, true, 216300, 6000, 2, std::nullopt, 720};
  Media s{"SM", "SM.wav", 25, false, 89990, 5000, 2, std::nullopt, 0};
  if (aux) {
    // Source timecodes that would place them elsewhere.
    a.aux1_frame = a.frame;
    b.aux1_frame = b.frame;
    s.aux1_frame = s.frame;
    a.frame = 0;
    b.frame = 100;
    s.frame = 5000;
  }
  p.cameras = {a, b};
  p.sounds = {s};
  p.sequence_timebase = 60;
  p.sequence_ntsc = true;
  p.sequence_duration = 300;
  p.camera_tracks = {{Item{"CA", 600, 900, 0, 300}}};
  return p;
}

TEST_F(SyncToTheFrame, MixedRatesWithAnOffsetInSequences) {
  for (const bool aux : {false, true}) {
    SCOPED_TRACE(aux ? "aux timecodes" : "source timecodes");
    const Project p = mixed_rates(aux);
    const Placement placement{aux, 3};
    const document::Document output = sync_sequence(p, placement);
    std::size_t checked = 0;
    EXPECT_EQ(check_synced_sequence(output, p, placement, checked), std::vector<std::string>{});
    EXPECT_EQ(checked, 2U);
    // By hand: sound start 89990 + 3 = 89993 frames at 25 fps is 215983.2
    // frames at 60, 215983: 17 frames before the camera file, so camera in 600
    // is sound in 617.
    EXPECT_EQ(texts(output.select_all("sequence/media/audio/track/clipitem/in")).front(), "617");
  }
}

// Two takes of 25 fps sound over one long 59.94 fps camera file: the cut's
// marks are compared with each take in the camera's frames.
TEST_F(SyncToTheFrame, CutBetweenTakesAtAnotherRate) {
  Project p;
  p.cameras = {Media{"CL", "CL.mov", 60, true, 216000, 60000, 2, std::nullopt, 1080}};
  // 3600 to 3700 s and 3800 to 3900 s.
  p.sounds = {sound("TA", 90000, 2500), sound("TB", 95000, 2500)};
  p.sequence_timebase = 60;
  p.sequence_ntsc = true;
  p.sequence_duration = 600;
  // Camera frames 12600 to 13200: 3810 to 3820 s, inside the second take.
  p.camera_tracks = {{Item{"CL", 12600, 13200, 0, 600}}};
  const document::Document output = sync_sequence(p);
  std::size_t checked = 0;
  EXPECT_EQ(check_synced_sequence(output, p, {}, checked), std::vector<std::string>{});
  EXPECT_EQ(checked, 2U);
  EXPECT_NE(report().find("was synced with \"TB.wav\""), std::string::npos) << report();
  // By hand: TB starts 200 s (12000 frames at 60) after the camera file.
  EXPECT_EQ(texts(output.select_all("sequence/media/audio/track/clipitem/in")).front(), "600");
}

TEST_F(SyncToTheFrame, MixedRatesWithAnOffsetInMergedClipsAndMulticlips) {
  for (const bool aux : {false, true}) {
    SCOPED_TRACE(aux ? "aux timecodes" : "source timecodes");
    Project p = mixed_rates(aux);
    p.camera_tracks.clear();
    SyncEngine engine;
    engine.gui_enabled = false;
    engine.offset_adjustment = 3;
    engine.make_multiclips = true;
    if (aux) {
      engine.video_timecode_preference = "Aux TC 1";
      engine.audio_timecode_preference = "Aux TC 1";
    }
    engine.parse_bins_xml(input("bins.xml", project_text(p)).string());
    ASSERT_FALSE(engine.refusal) << engine.refusal->text;
    engine.tandrel_bins();
    ASSERT_TRUE(engine.new_xml);
    const document::ParsedDocument output = document::Document::parse(*engine.new_xml);
    std::size_t checked = 0;
    EXPECT_EQ(check_synced_bins(output.document, p, {aux, 3}, checked), std::vector<std::string>{});
    EXPECT_EQ(checked, 4U);  // two merged clips, two angles
    // By hand: CA starts 17 picture frames after the slipped sound (sync
    // offset -17); CB 300 frames later still.
    const auto delays = texts(output.document.all_matches("//multiclip/angle//mediadelay"));
    EXPECT_EQ(delays, (std::vector<std::string>{"17", "317"}));
  }
}

}  // namespace
}  // namespace pairloom::testing
