// The timecode check: the chosen fields, the report lines of clips without the
// chosen timecode, and the five refusals with and without a window.
#include "engine/catalogue/timecode_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/host_settings.h"
#include "engine/host/sync_engine.h"
#include "tests/catalogue/catalogue_fixture.h"
#include "tests/support/recording_host.h"

namespace pairloom::testing {
namespace {

// A clip in bin "B" whose file carries timecodes of the given kinds
// ("source", "aux1", "aux2", "sound").
std::string clip(const std::string& id, bool picture, const std::vector<std::string>& kinds) {
  // No kinds gives a file without any timecode. Each kind starts at frame 0 at 25, so clips differ
  // only in which timecodes they carry.
  std::string timecodes;
  for (const std::string& kind : kinds) {
    timecodes += "<timecode><rate><timebase>25</timebase></rate><frame>0</frame><source>" + kind +
                 "</source></timecode>";
  }
  // The prefixes keep the clip, clip item and file ids apart, so one distinct id per call is
  // enough for a project without duplicates.
  const std::string track = "<track><clipitem id=\"i-" + id + "\"><file id=\"f-" + id +
                            "\"><name>" + id + "</name><duration>10</duration>" + timecodes +
                            "</file></clipitem></track>";
  return "<clip id=\"" + id + "\"><name>" + id +
         "</name><duration>10</duration><rate><timebase>25</timebase></rate><media>" +
         (picture ? "<video>" + track + "</video>" : "<audio>" + track + "</audio>") +
         "</media></clip>";
}

// The root name is a parameter so that a test can build a file that is sound XML but has the wrong
// root. The bin name B reappears in the report lines.
std::string project(const std::string& clips, const std::string& root = "xmeml") {
  return "<?xml version=\"1.0\"?>\n<" + root + " version=\"5\"><bin><name>B</name><children>" +
         clips + "</children></bin></" + root + ">\n";
}

// One situation with its full expected refusal. The preferences are the texts the engine stores,
// and the test derives the host's tags from them.
struct RefusalCase {
  const char* what;
  std::string text;
  const char* video_preference;
  const char* audio_preference;
  const char* title;  // empty: accepted
  std::string message;
  bool suggests_preferences;
};

class TimecodeCheck : public ScratchTest {};

TEST_F(TimecodeCheck, RefusalsWithAndWithoutWindow) {
  // One picture and one sound clip, both with source timecode alone: accepted for Source TC on
  // both sides, refused as soon as a preference asks for another kind.
  const std::string usable = clip("v", true, {"source"}) + clip("a", false, {"source"});
  // Left without a full stop because the messages go on in two ways: a plain full stop, or advice
  // to change the preferences when another choice of timecode could help.
  const std::string choose_another =
      "\n\nPlease choose another XML file of Clips exported from Final Cut Pro";
  // The rows follow the refusals from the root element, through missing sound clips, to missing
  // timecodes. In the aux1 row a sound clip does carry aux1, which must not count for the
  // pictures. The last row has an empty title and must be accepted.
  const std::vector<RefusalCase> cases = {
      {"root is not xmeml", project(usable, "notxmeml"), "Source TC", "Source TC",
       "This is not a Final Cut Pro XML file",
       "Please choose an XML file of Clips exported\nfrom Final Cut Pro.", false},
      {"picture clips only", project(clip("v", true, {"source"})), "Source TC", "Source TC",
       "No Audio Clips in the Bins",
       "There are no Audio clips in the Bins." + std::string(choose_another) + ".", false},
      {"no chosen timecode anywhere", project(usable), "Aux TC 1", "Aux TC 2",
       "No Video or Audio Clips with Timecode",
       "There are no Video clips with Aux TC 1 timecode and no Audio clips with Aux TC 2 "
       "timecode." +
           std::string(choose_another) + ", or change the Timecode preferences.",
       true},
      {"no sound timecode", project(usable), "Source TC", "Sound TC",
       "No Audio Clips with Timecode",
       "There are no Audio clips with Sound TC timecode." + std::string(choose_another) +
           ", or change the Timecode preferences.",
       true},
      {"no aux1 on pictures", project(usable + clip("a2", false, {"aux1"})), "Aux TC 1",
       "Source TC", "No Video Clips with Timecode",
       "There are no Video clips with Aux TC 1 timecode." + std::string(choose_another) +
           ", or change the Timecode preferences.",
       true},
      {"sound timecode usable", project(clip("v", true, {"aux2"}) + clip("a", false, {"sound"})),
       "Aux TC 2", "Sound TC", "", "", false},
  };
  for (const RefusalCase& c : cases) {
    const auto path = input("case.xml", c.text);
    for (const bool window : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (window ? " with window" : " without window"));
      RecordingHost host;
      // The choice is given twice, as host tags and as engine preferences, so one row serves both
      // runs. With a window the engine takes its preferences from the tags, as
      // PictureTagThreeGivesNoPreference shows, and a mismatch would test another case.
      host.video_tag = std::string(c.video_preference) == "Aux TC 1"   ? 1
                       : std::string(c.video_preference) == "Aux TC 2" ? 2
                                                                       : 0;
      const std::string audio(c.audio_preference);
      host.audio_tag = audio == "Aux TC 1"   ? 1
                       : audio == "Aux TC 2" ? 2
                       : audio == "Sound TC" ? 3
                                             : 0;
      SyncEngine engine;
      engine.gui_enabled = window;
      engine.host = &host;
      engine.video_timecode_preference = c.video_preference;
      engine.audio_timecode_preference = c.audio_preference;
      engine.parse_bins_xml(path.string());
      // A refused file has still been loaded; a load error is a different outcome and would make
      // the checks below meaningless.
      ASSERT_FALSE(engine.load_error);
      if (std::string(c.title).empty()) {
        EXPECT_FALSE(engine.refusal);
        if (window) {
          EXPECT_EQ(host.lines_starting_with("didEnd"), (std::vector<std::string>{"didEnd 1"}));
        }
        // An accepted file has no refusal, so the checks that read through it must be skipped.
        continue;
      }
      ASSERT_TRUE(engine.refusal);
      EXPECT_EQ(engine.refusal->title, c.title);
      EXPECT_EQ(engine.refusal->text, c.message);
      EXPECT_EQ(engine.refusal->suggests_preferences, c.suggests_preferences);
      if (window) {
        const std::vector<std::string> ends = {
            "didEnd -1", "alert " + std::string(c.title) + "|" + c.message + "|" +
                             (c.suggests_preferences ? "1" : "0")};
        // The end is reported once, and the two last host calls must be that end followed by the
        // alert, in this order.
        EXPECT_EQ(host.lines_starting_with("didEnd"), std::vector<std::string>{ends[0]});
        // Guards the iterator arithmetic below, which needs at least two lines.
        ASSERT_GE(host.lines.size(), 2U);
        EXPECT_EQ(std::vector<std::string>(host.lines.end() - 2, host.lines.end()), ends);
      } else {
        // The host is set in this run too, yet without a window nothing may be sent to it; the
        // refusal is then available as data alone.
        EXPECT_TRUE(host.lines.empty());
      }
    }
  }
}

// One usable clip on each side is enough to go on. The other two clips, v2 with only aux1 and a2
// with only source, are each reported by name, bin and wanted timecode.
TEST_F(TimecodeCheck, ReportLinesAndChosenFields) {
  SyncEngine engine;
  engine.gui_enabled = false;
  engine.video_timecode_preference = "Source TC";
  engine.audio_timecode_preference = "Sound TC";
  engine.parse_bins_xml(
      input("mixed.xml", project(clip("v1", true, {"source"}) + clip("v2", true, {"aux1"}) +
                                 clip("a1", false, {"sound"}) + clip("a2", false, {"source"})))
          .string());
  EXPECT_FALSE(engine.refusal);
  EXPECT_EQ(engine.video_frame, catalogue::TimecodeField::source);
  EXPECT_EQ(engine.video_timebase, catalogue::TimecodeField::source);
  EXPECT_EQ(engine.audio_frame, catalogue::TimecodeField::sound);
  EXPECT_EQ(engine.useable_video, 1U);
  EXPECT_EQ(engine.useable_audio, 1U);
  EXPECT_EQ(engine.no_video_tc_report,
            (std::vector<std::string>{"Video Clip v2 in Bin B has no Source TC timecode"}));
  EXPECT_EQ(engine.no_audio_tc_report,
            (std::vector<std::string>{"Audio Clip a2 in Bin B has no Sound TC timecode"}));
}

TEST_F(TimecodeCheck, PictureTagThreeGivesNoPreference) {
  RecordingHost host;
  // Tag 3 stands for the sound timecode, which pictures cannot use, so it gives no preference
  // instead of falling back to another kind.
  host.video_tag = 3;
  host.audio_tag = 0;
  SyncEngine engine;
  engine.host = &host;
  engine.parse_bins_xml(
      input("p.xml", project(clip("v", true, {"source"}) + clip("a", false, {"source"}))).string());
  EXPECT_EQ(engine.video_timecode_preference, std::nullopt);
  EXPECT_EQ(engine.video_frame, std::nullopt);
  // The two spaces are intended: the missing preference leaves an empty name between them.
  EXPECT_EQ(engine.no_video_tc_report,
            (std::vector<std::string>{"Video Clip v in Bin B has no  timecode"}));
  ASSERT_TRUE(engine.refusal);
  EXPECT_EQ(engine.refusal->title, "No Video Clips with Timecode");
}

// Every name of a timecode comes from one table: the preference text of the
// host, its radio button tag and the command line's word name the same
// timecode, and only sound can be matched on the sound timecode.
TEST(TimecodeNames, OneTableForTextsTagsAndWords) {
  using catalogue::TimecodeField;
  struct Row {
    TimecodeField field;
    const char* preference;
    int tag;
    const char* word;
  };
  const Row rows[] = {{TimecodeField::source, "Source TC", 0, "source"},
                      {TimecodeField::aux1, "Aux TC 1", 1, "aux1"},
                      {TimecodeField::aux2, "Aux TC 2", 2, "aux2"},
                      {TimecodeField::sound, "Sound TC", 3, "sound"}};
  for (const Row& row : rows) {
    EXPECT_EQ(catalogue::preference_text(row.field), row.preference);
    EXPECT_EQ(sound_timecode_from_preference(row.preference), row.field);
    EXPECT_EQ(sound_timecode_from_tag(row.tag), row.field);
    EXPECT_EQ(catalogue::timecode_from_word(row.word), row.field);
    EXPECT_EQ(catalogue::timecode_word(row.field), row.word);
    // The sound row has to convert for sound and be turned down for pictures, both from its text
    // and from its tag.
    const bool picture_may_use = row.field != TimecodeField::sound;
    EXPECT_EQ(picture_timecode_from_preference(row.preference).has_value(), picture_may_use);
    EXPECT_EQ(picture_timecode_from_tag(row.tag).has_value(), picture_may_use);
  }
  // The values just outside the valid tags 0 to 3 give nothing, and the texts are compared
  // exactly: a change of case fails, and a preference text is not accepted as a command-line word.
  EXPECT_EQ(sound_timecode_from_tag(-1), std::nullopt);
  EXPECT_EQ(sound_timecode_from_tag(4), std::nullopt);
  EXPECT_EQ(sound_timecode_from_preference("source tc"), std::nullopt);
  EXPECT_EQ(catalogue::timecode_from_word("Source TC"), std::nullopt);
}

}  // namespace
}  // namespace pairloom::testing
