// The bin sync run: progress and report of a run with an unmatched, an
// ambiguous and a merged clip; the settings comment; camera sound and bins of
// unmatched clips; merged ids that meet existing ones (Premiere Pro numbering);
// a second run over the same working copy; the clip log for drop-frame, 25 fps
// and 23.976/30 fps projects under every trim preference; empty catalogues.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/document/document.h"
#include "engine/document/save.h"
#include "engine/host/operation_table.h"
#include "engine/host/sync_engine.h"
#include "tests/bins/bin_sync_test_project.h"
#include "tests/catalogue/catalogue_fixture.h"
#include "tests/support/recording_host.h"

namespace pairloom::testing {
namespace {

using document::Document;

// Loads `text` into an engine without a window (or with `host`).
class BinSyncRun : public ScratchTest {
 protected:
  void load(const std::string& text, HostController* host = nullptr) {
    engine.gui_enabled = host != nullptr;
    engine.host = host;
    engine.cocoa_dialog.clear();
    engine.parse_bins_xml(input("project.xml", text).string());
    ASSERT_TRUE(engine.xml);
    ASSERT_FALSE(engine.refusal) << engine.refusal->title;
  }

  // The output document of the run.
  Document output() const { return Document::parse(engine.new_xml.value_or("")).document; }

  SyncEngine engine;
};

std::optional<document::Node> clip_named(const Document& doc, const std::string& name) {
  for (const document::Node& clip : doc.all_matches("//clip")) {
    if (const auto child = clip.child_element("name"); child && child->text_content() == name) {
      return clip;
    }
  }
  return std::nullopt;
}

// One picture without sound, one between two sound clips of the same bin, one
// with exactly one sound clip.
std::string three_pictures() {
  return test_project({{.id = "P1", .name = "P1.mov", .frame = 100, .camera_tracks = 2},
                       {.id = "P2", .name = "P2.mov", .frame = 10000, .camera_tracks = 2},
                       {.id = "P3", .name = "P3.mov", .frame = 20010, .camera_tracks = 2}},
                      {{.id = "S2a", .name = "S2a.wav", .frame = 9990},
                       {.id = "S2b", .name = "S2b.wav", .frame = 10005},
                       {.id = "S3", .name = "S3.wav", .frame = 20000}});
}

TEST_F(BinSyncRun, ProgressReportAndEndOfRunWithAWindow) {
  RecordingHost host;
  RecordingProgress observer;
  load(three_pictures(), &host);
  engine.progress_observer = &observer;
  host.lines.clear();
  engine.tandrel_bins();

  EXPECT_EQ(host.count("progress_set_maximum 6"), 1U);
  EXPECT_EQ(host.count("progress_increment 1"), 5U);
  EXPECT_EQ(host.count("progress_message Finding Audio for Video clips..."), 1U);
  EXPECT_EQ(host.count("progress_message Finding Audio for Video clips... Clip 2 of 3\n"), 1U);
  ASSERT_FALSE(host.lines.empty());
  EXPECT_EQ(host.lines.back(), "didEnd 2");
  // Every progress change is shown at once.
  for (std::size_t i = 0; i + 1 < host.lines.size(); ++i) {
    if (host.lines[i].rfind("progress_", 0) == 0 && host.lines[i] != "progress_display") {
      EXPECT_EQ(host.lines[i + 1], "progress_display") << host.lines[i];
    }
  }
  // The observer sees the same progress.
  ASSERT_FALSE(observer.lines.empty());
  EXPECT_EQ(observer.lines.front(), "started Finding Audio for Video clips...|6");
  EXPECT_EQ(std::count(observer.lines.begin(), observer.lines.end(), "advanced 1"), 5);

  ASSERT_TRUE(engine.report);
  EXPECT_EQ(engine.report->message, "Found audio for 1 clips\nCould not find audio for 2 clips\n");
  // The lists as they always were, then why each clip was not synced.
  EXPECT_EQ(engine.report->text.rfind(
                "\"P3.mov\" in bin \"Picture\" was synced with \"S3.wav\" in bin \"Sound\"\n\n"
                "Could not find audio for \"P1.mov\" in bin \"Picture\"\n"
                "Found 2 audio clips for \"P2.mov\" in bin \"Picture\" (unable to choose between "
                "S2a.wav and S2b.wav; 2 of these clips have overlapping timecode)\n\n"
                "Why clips were not synced:\n\"P1.mov\" in bin \"Picture\": no sound clip runs "
                "over its Source TC",
                0),
            0U)
      << engine.report->text;
  EXPECT_EQ(engine.report->fails, 2);
  EXPECT_EQ(engine.total_xml_elements, 3);

  // With a window the working copy goes, and with it the references into it.
  EXPECT_FALSE(engine.xml_clone);
  for (const auto& record : engine.bin_video_clips) {
    EXPECT_FALSE(record.merged_clip);
  }
  const Document out = output();
  const auto merged = clip_named(out, "P3 Synced");
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->attribute("id"), "P35");
  EXPECT_TRUE(clip_named(out, "P1.mov"));

  // A second run starts again from the loaded file.
  engine.tandrel_bins();
  EXPECT_EQ(engine.report->message, "Found audio for 1 clips\nCould not find audio for 2 clips\n");
  EXPECT_EQ(output().all_matches("//clip[@id='P355']").size(), 0U);
  EXPECT_TRUE(clip_named(output(), "P3 Synced"));
}

TEST_F(BinSyncRun, WithoutAWindowTheWorkingCopyStaysAndNoHostIsCalled) {
  RecordingHost host;
  load(three_pictures());
  engine.host = &host;  // set, but gui_enabled is false
  engine.tandrel_bins();
  EXPECT_TRUE(host.lines.empty());
  ASSERT_TRUE(engine.xml_clone);
  ASSERT_TRUE(engine.bin_video_clips[2].merged_clip);
  EXPECT_EQ(engine.bin_video_clips[2].merged_clip->attribute("id"), "P35");
  EXPECT_EQ(engine.new_xml, engine.xml_clone->serialize());
  // The loaded document is not changed.
  EXPECT_FALSE(engine.xml->first_match("//clip[@id='P35']"));
}

// A host that only writes the project (the command line) has it written from
// the working copy, never made whole as new_xml, with the same bytes.
TEST_F(BinSyncRun, WithoutNewXmlTheProjectIsWrittenFromTheWorkingCopy) {
  load(three_pictures());
  engine.make_new_xml = false;
  engine.tandrel_bins();
  EXPECT_FALSE(engine.new_xml);
  ASSERT_TRUE(engine.xml_clone);
  const auto written = [this] {
    std::string text;
    EXPECT_TRUE(engine.write_new_xml([&text](std::string_view piece) {
      text.append(piece);
      return true;
    }));
    return text;
  };
  const std::string saved = document::text_for_saving(engine.xml_clone->serialize());
  EXPECT_NE(saved.find("P3 Synced"), std::string::npos);
  EXPECT_EQ(written(), saved);
  // A text that was made is what is written.
  engine.new_xml = "<xmeml/>";
  EXPECT_EQ(written(), "<xmeml/>\n");
}

// The settings comment, then the run settings comment that a later check
// reads, are the last children of the root.
TEST_F(BinSyncRun, SettingsCommentIsTheLastChildOfXmeml) {
  load(three_pictures());
  engine.audio_timecode_preference = "Sound TC";
  ASSERT_TRUE(engine.check_for_timecode("xmeml"));
  engine.trim_preference = TrimPreference::full_duration;
  engine.camera_audio_choice = "no";
  engine.number_of_multiclip_angles = 4;
  engine.tandrel_bins();
  const Document out = output();
  const auto root = out.root();
  ASSERT_TRUE(root);
  const document::NodeList children = root->children();
  ASSERT_GE(children.size(), 4U);
  const document::Node comment = children[children.size() - 3];
  EXPECT_EQ(comment.kind(), document::NodeKind::comment);
  EXPECT_EQ(comment.text_content(),
            " Video Source TC, Audio Sound TC, Trim full duration, Keep camera audio? no, "
            "Multiclip 4 angles ");
  EXPECT_EQ(children[children.size() - 2].text_content(), "\n");
  EXPECT_EQ(children[children.size() - 1].text_content(),
            " tandrel-settings run=bins video-tc=source audio-tc=sound offset=0 ");
  const std::string before = children[children.size() - 4].text_content();
  EXPECT_EQ(before.back(), '\n');
  EXPECT_NE(engine.new_xml->find("\n<!-- Video Source TC"), std::string::npos);
}

// A host may hand over any text; a comment cannot hold "--", and a file
// cannot hold most control characters; line ends read as line feeds.
TEST_F(BinSyncRun, SettingsCommentStaysOneComment) {
  load(three_pictures());
  engine.camera_audio_choice = "maybe -- or not-\r\nor\rso\x01";
  engine.tandrel_bins();
  const Document out = output();
  const document::NodeList children = out.root()->children();
  const document::Node comment = children[children.size() - 3];
  EXPECT_EQ(comment.kind(), document::NodeKind::comment);
  EXPECT_EQ(comment.text_content(),
            " Video Source TC, Audio Source TC, Trim common duration, Keep camera audio? maybe - - "
            "or not-\nor\nso, Multiclip 2 angles ");
}

TEST_F(BinSyncRun, DroppedCameraSoundAndAllBinsMarked) {
  load(three_pictures());
  engine.camera_audio_choice = "no";
  engine.add_to_new_bins_pref = "all";
  engine.tandrel_bins();
  const Document out = output();
  for (const char* name : {"P1.mov", "P2.mov", "P3 Synced"}) {
    const auto clip = clip_named(out, name);
    ASSERT_TRUE(clip) << name;
    EXPECT_EQ(clip->all_matches("./media/audio/track/clipitem[starts-with(@id,'P')]").size(), 0U)
        << name << " keeps camera sound";
  }
  // The unmatched clips are marked for import, and their bin gains the suffix once.
  EXPECT_EQ(clip_named(out, "P1.mov")->child_element("updatebehavior")->text_content(), "add");
  EXPECT_EQ(out.all_matches("//bin[name='Picture Synced']").size(), 1U);
  EXPECT_EQ(out.all_matches("//bin[name='Sound Synced']").size(), 0U);

  // Only bins of merged clips, by default.
  engine.camera_audio_choice = "yes";
  engine.add_to_new_bins_pref = "synced";
  load(three_pictures());
  engine.tandrel_bins();
  EXPECT_EQ(output().all_matches("//bin[name='Picture Synced']").size(), 1U);
  EXPECT_EQ(clip_named(output(), "P1.mov")->child_element("updatebehavior")->text_content(),
            "addifnotfound");
  EXPECT_EQ(clip_named(output(), "P1.mov")->all_matches("./media/audio/track").size(), 2U);
}

// Premiere Pro numbers clips masterclip-1, -2, ...: merging masterclip-8 gives
// the id masterclip-85, which another clip already has, so it takes
// masterclip-8555 (and masterclip-85 takes masterclip-85555). Each record must still
// edit its own clip, in this run and in a second run over the same copy.
TEST_F(BinSyncRun, MergedIdsThatMeetExistingIdsEditTheRightClips) {
  const std::string text =
      test_project({{.id = "masterclip-8", .name = "Eight.mov", .frame = 1000},
                    {.id = "masterclip-85", .name = "EightyFive.mov", .frame = 5000},
                    {.id = "masterclip-855", .name = "Alone.mov", .frame = 9000}},
                   {{.id = "masterclip-1", .name = "Eight.wav", .frame = 990},
                    {.id = "masterclip-2", .name = "EightyFive.wav", .frame = 4990}});
  for (int runs = 1; runs <= 2; ++runs) {
    load(text);
    for (int run = 0; run < runs; ++run) {
      engine.tandrel_bins();
    }
    const Document out = output();
    const auto eight = clip_named(out, "Eight Synced");
    const auto eighty_five = clip_named(out, "EightyFive Synced");
    ASSERT_TRUE(eight) << runs;
    ASSERT_TRUE(eighty_five) << runs;
    // "masterclip-8" + "5" and "masterclip-85" + "5" name other clips of the
    // input: "5" is appended until the id names none, nor an id given before.
    EXPECT_EQ(eight->attribute("id"), "masterclip-8555");
    EXPECT_EQ(eighty_five->attribute("id"), "masterclip-85555");
    // Each merged clip holds its own picture and its own sound, once.
    EXPECT_EQ(eight->first_match("./media/video/track/clipitem/file/name")->text_content(),
              "Eight.mov");
    EXPECT_EQ(eighty_five->first_match("./media/video/track/clipitem/file/name")->text_content(),
              "EightyFive.mov");
    if (runs == 1) {
      EXPECT_EQ(eight->all_matches("./media/audio/track").size(), 2U);
      EXPECT_EQ(eighty_five->all_matches("./media/audio/track").size(), 2U);
      EXPECT_EQ(eight->first_match("./media/audio/track/clipitem/file/name")->text_content(),
                "Eight.wav");
    }
    // The clip without sound is left alone.
    EXPECT_EQ(clip_named(out, "Alone.mov")->attribute("id"), "masterclip-855");
    EXPECT_EQ(out.all_matches("//clip").size(), 5U);
    EXPECT_EQ(engine.report->message,
              "Found audio for 2 clips\nCould not find audio for 1 clips\n");
  }
}

// Merged clips built one at a time take the ids a run would give them.
TEST_F(BinSyncRun, MergedClipsBuiltOneByOneTakeTheRunsIds) {
  load(test_project({{.id = "masterclip-8", .name = "Eight.mov", .frame = 1000},
                     {.id = "masterclip-85", .name = "EightyFive.mov", .frame = 5000},
                     {.id = "masterclip-855", .name = "Alone.mov", .frame = 9000}},
                    {{.id = "masterclip-1", .name = "Eight.wav", .frame = 990},
                     {.id = "masterclip-2", .name = "EightyFive.wav", .frame = 4990}}));
  const std::string expected[] = {"masterclip-8555", "masterclip-85555"};
  for (std::size_t i = 0; i < 2; ++i) {
    catalogue::ClipRecord& v = engine.bin_video_clips[i];
    const auto clip = document::find_element_with_id(engine.xml_clone->node(), "clip", v.clip_id);
    ASSERT_TRUE(clip) << v.clip_id;
    const auto outcome = engine.choose_audio(v, engine.find_audio_candidates(v));
    ASSERT_TRUE(outcome.record) << v.clip_id;
    catalogue::ClipRecord& a = engine.bin_audio_clips[*outcome.record];
    const auto timing = engine.compute_sync_timing(v, a);
    ASSERT_TRUE(timing) << v.clip_id;
    engine.build_merged_clip(*clip, v, a, *timing, v.number_of_audio_tracks);
    EXPECT_EQ(clip->attribute("id"), expected[i]);
    EXPECT_EQ(v.synced_clip_id, expected[i]);
  }
  // A clip whose id meets no other keeps the plain suffix.
  load(three_pictures());
  catalogue::ClipRecord& v = engine.bin_video_clips[2];
  const auto clip = document::find_element_with_id(engine.xml_clone->node(), "clip", v.clip_id);
  ASSERT_TRUE(clip);
  const auto outcome = engine.choose_audio(v, engine.find_audio_candidates(v));
  ASSERT_TRUE(outcome.record);
  catalogue::ClipRecord& a = engine.bin_audio_clips[*outcome.record];
  const auto timing = engine.compute_sync_timing(v, a);
  ASSERT_TRUE(timing);
  engine.build_merged_clip(*clip, v, a, *timing, v.number_of_audio_tracks);
  EXPECT_EQ(clip->attribute("id"), "P35");
}

struct LogCase {
  const char* label;
  TestPicture picture;
  TestSound sound;
  TrimPreference trim;
  const char* header_format;
  const char* header_fps;
  const char* line;
};

TEST_F(BinSyncRun, ClipLog) {
  const TestPicture drop_frame{.id = "DF",
                               .name = "DF.mov",
                               .frame = 1790,  // 00:00:59;20
                               .timebase = 30,
                               .ntsc = true,
                               .displayformat = "DF",
                               .duration = 20};
  const TestSound drop_frame_sound{
      .id = "DFS", .name = "DF.wav", .frame = 1700, .timebase = 30, .duration = 600};
  const TestPicture pal{.id = "PAL", .name = "PAL.mov", .frame = 250, .duration = 100};
  const TestSound pal_sound{.id = "PS", .name = "PAL.wav", .frame = 240, .duration = 200};
  // 23.976 picture, sound timecode at 30: the picture starts 24 picture
  // frames (one second) before the sound.
  const TestPicture film{
      .id = "F", .name = "F.mov", .frame = 86400, .timebase = 24, .ntsc = true, .duration = 240};
  const TestSound film_sound{
      .id = "FS", .name = "F.wav", .frame = 108030, .timebase = 30, .duration = 600};

  const LogCase cases[] = {
      {"drop-frame, across the dropped labels", drop_frame, drop_frame_sound,
       TrimPreference::common_duration, "NTSC", "29.97",
       "DF.mov\tVA1\tA001\t00:00:59;20\t00:01:00;12\t00:00:00;20\t29.97\tSR01\t00:00:59;20\t"
       "DF.mov scene\t1\tnote\n"},
      {"25 fps, common duration", pal, pal_sound, TrimPreference::common_duration, "PAL", "25",
       "PAL.mov\tVA1\tA001\t00:00:10:00\t00:00:14:00\t00:00:04:00\t25\tSR01\t00:00:10:00\t"
       "PAL.mov scene\t1\tnote\n"},
      {"25 fps, no trim: the common stretch", pal, pal_sound, TrimPreference::no_trim, "PAL", "25",
       "PAL.mov\tVA1\tA001\t00:00:10:00\t00:00:14:00\t00:00:04:00\t25\tSR01\t00:00:10:00\t"
       "PAL.mov scene\t1\tnote\n"},
      {"25 fps, full duration", pal, pal_sound, TrimPreference::full_duration, "PAL", "25",
       "PAL.mov\tVA1\tA001\t00:00:10:00\t00:00:14:00\t00:00:04:00\t25\tSR01\t00:00:10:00\t"
       "PAL.mov scene\t1\tnote\n"},
      // Timebase 24 with ntsc TRUE runs at 23.976 frames a second.
      {"23.976 picture before 30 fps sound", film, film_sound, TrimPreference::common_duration,
       "NTSC", "23.976",
       "F.mov\tVA1\tA001\t01:00:00:00\t01:00:09:00\t00:00:09:00\t23.976\tSR01\t01:00:00:00\t"
       "F.mov scene\t1\tnote\n"},
      {"23.976 picture before 30 fps sound, full duration", film, film_sound,
       TrimPreference::full_duration, "NTSC", "23.976",
       "F.mov\tVA1\tA001\t01:00:00:00\t01:00:10:00\t00:00:10:00\t23.976\tSR01\t01:00:00:00\t"
       "F.mov scene\t1\tnote\n"},
  };
  for (const LogCase& c : cases) {
    load(test_project({c.picture}, {c.sound}));
    engine.trim_preference = c.trim;
    engine.tandrel_bins();
    ASSERT_TRUE(engine.report && engine.report->ale) << c.label;
    EXPECT_EQ(*engine.report->ale,
              std::string("Heading\nFIELD_DELIM\tTABS\nVIDEO_FORMAT\t") + c.header_format +
                  "\nFPS\t" + c.header_fps +
                  "\n\nColumn\nName\tTracks\tTape\tStart\tEnd\tDuration\tFPS\tSoundroll\t"
                  "Sound TC\tScene\tTake\tNotes\n\nData\n" +
                  c.line)
        << c.label;
  }
}

TEST_F(BinSyncRun, NoMergedClipLeavesTheLogHeaderAlone) {
  load(test_project({{.id = "P", .name = "P.mov", .frame = 100}},
                    {{.id = "S", .name = "S.wav", .frame = 90000}}));
  engine.tandrel_bins();
  ASSERT_TRUE(engine.report->ale);
  const std::string& ale = *engine.report->ale;
  EXPECT_EQ(ale.substr(ale.size() - 6), "\nData\n");
  EXPECT_EQ(engine.report->message, "Could not find audio for 1 clips\n");
}

TEST_F(BinSyncRun, EmptyCataloguesAndNoDocument) {
  // Nothing loaded at all.
  RecordingHost host;
  SyncEngine empty;
  empty.host = &host;
  empty.tandrel_bins();
  ASSERT_TRUE(empty.report);
  EXPECT_EQ(empty.report->message, "There is no loaded file to sync\n");
  EXPECT_FALSE(empty.new_xml);
  EXPECT_EQ(host.lines, std::vector<std::string>{"didEnd 2"});

  // A file the timecode check refused for lack of picture clips, run anyway.
  SyncEngine sounds_only;
  sounds_only.gui_enabled = false;
  sounds_only.parse_bins_xml(
      input("sound.xml", test_project({}, {{.id = "S", .name = "S.wav"}})).string());
  ASSERT_TRUE(sounds_only.refusal);
  sounds_only.tandrel_bins();
  ASSERT_TRUE(sounds_only.report);
  EXPECT_EQ(sounds_only.report->message, "There are no picture clips to sync\n");
  EXPECT_EQ(sounds_only.report->fails, 0);
  EXPECT_TRUE(sounds_only.new_xml);
  EXPECT_EQ(sounds_only.report->ale->substr(0, 30), "Heading\nFIELD_DELIM\tTABS\nVIDEO");
}

TEST_F(BinSyncRun, CallableByName) {
  load(three_pictures());
  const CallOutcome outcome = call_operation(engine, "tandrel_bins", {});
  EXPECT_FALSE(outcome.error);
  ASSERT_TRUE(engine.report);
  EXPECT_EQ(engine.report->fails, 2);
}

}  // namespace
}  // namespace pairloom::testing
