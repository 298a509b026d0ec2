// The session: what opening gives, the timecode choice, runs that leave the
// session as it was, the settings' ranges and the warning for a file cut
// short.
#include "engine/session/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/trace/trace.h"

namespace pairloom::session {
namespace {

namespace fs = std::filesystem;

std::string data(const std::string& name) {
  return std::string(TANDREL_TEST_DATA_DIR) + "/" + name;
}

std::string dailies() {
  return std::string(TANDREL_SOURCE_DIR) + "/examples/dailies/dailies.xml";
}

// Opens with a default host that lives just for this call. Tests that choose no timecodes get the
// default TimecodeSettings.
OpenOutcome open_file(const std::string& path, TimecodeSettings timecodes = {}) {
  OperationHost silent;
  return open(path, OpeningSettings{timecodes, "", ""}, silent);
}

class SessionTest : public ::testing::Test {
 protected:
  // The trace sink is set through a free function and outlives a single test, so it is emptied
  // before each one.
  void SetUp() override { trace::set_sink({}); }
};

TEST_F(SessionTest, OpeningSaysWhatBecameOfTheFile) {
  struct Case {
    std::string path;
    OpenKind kind;
    std::string said;  // the refusal's title or the multiclip title
  };
  // One case for each outcome the test covers. said stays empty where the loop compares no title.
  const Case cases[] = {
      {dailies(), OpenKind::catalogued, ""},
      {data("shell/missing.xml"), OpenKind::unreadable, ""},
      {data("shell/pictures_only.xml"), OpenKind::refused, "No Audio Clips in the Bins"},
      {data("shell/uncollapsed_multiclips.xml"), OpenKind::uncollapsed_multiclips,
       "The Sequence Edit & Cut has Multiclips"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const OpenOutcome opened = open_file(c.path);
    EXPECT_EQ(opened.kind, c.kind);
    // A refused file and one with uncollapsed multiclips still give a session; an unreadable one
    // gives an error in its place.
    EXPECT_EQ(opened.session == nullptr, c.kind == OpenKind::unreadable);
    EXPECT_EQ(opened.error.has_value(), c.kind == OpenKind::unreadable);
    if (c.kind == OpenKind::refused) {
      // An assertion that ends the test, because the next line dereferences the refusal.
      ASSERT_TRUE(opened.refusal);
      EXPECT_EQ(opened.refusal->title, c.said);
    }
    if (c.kind == OpenKind::uncollapsed_multiclips) {
      EXPECT_EQ(opened.multiclip_title, c.said);
    }
  }
}

// The first opening stops before a sequence is chosen, and continue_opening finishes it. It
// receives the session and no path, so what was read the first time has to be enough.
TEST_F(SessionTest, UncollapsedMulticlipsGoOnWithoutReadingTheFileAgain) {
  OpenOutcome opened = open_file(data("shell/uncollapsed_multiclips.xml"));
  ASSERT_EQ(opened.kind, OpenKind::uncollapsed_multiclips);
  EXPECT_FALSE(opened.session->has_sequence());
  OperationHost silent;
  // The session is moved into the call; from here on the test uses continued.session and leaves
  // opened.session alone.
  const OpenOutcome continued = continue_opening(std::move(opened.session), silent);
  ASSERT_EQ(continued.kind, OpenKind::catalogued);
  EXPECT_TRUE(continued.session->has_sequence());
  EXPECT_EQ(continued.session->summary().chosen_sequence->name, "Edit & Cut");
}

TEST_F(SessionTest, ARefusedTimecodeChoiceKeepsTheChoiceInForce) {
  OpenOutcome opened = open_file(dailies());
  ASSERT_EQ(opened.kind, OpenKind::catalogued);
  Session& session = *opened.session;
  // Asks for aux 1 on the picture and source on the sound. The refusal must leave both settings at
  // source, and the run below shows that syncing still works with them.
  const std::optional<Refusal> refusal =
      session.choose_timecodes({Timecode::aux1, Timecode::source});
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->title, "No Video Clips with Timecode");
  EXPECT_EQ(session.timecodes(), (TimecodeSettings{Timecode::source, Timecode::source}));
  OperationHost silent;
  const BinSyncResult run = session.sync_bins(SyncSettings{}, silent);
  EXPECT_EQ(run.settings.timecodes.picture, Timecode::source);
  EXPECT_NE(run.report.text.find("was synced with"), std::string::npos);
}

TEST_F(SessionTest, RunsLeaveTheSessionAsItWas) {
  OpenOutcome opened = open_file(dailies());
  ASSERT_EQ(opened.kind, OpenKind::catalogued);
  OperationHost silent;
  SyncSettings settings;
  settings.make_multiclips = true;
  // The run in between has other settings, so anything a run left behind in the session would show
  // as a difference between the first and the third.
  const BinSyncResult first = opened.session->sync_bins(settings, silent);
  const BinSyncResult second = opened.session->sync_bins(SyncSettings{}, silent);
  const BinSyncResult third = opened.session->sync_bins(settings, silent);
  EXPECT_FALSE(first.multiclip_lines.empty());
  EXPECT_TRUE(second.multiclip_lines.empty());
  EXPECT_EQ(first.project.text(), third.project.text());
  EXPECT_EQ(first.report.text, third.report.text);
  EXPECT_EQ(first.report.ale, third.report.ale);
  // One clip outcome per picture clip, the synced ones with their sound.
  ASSERT_EQ(first.clips.size(), opened.session->summary().picture_clips);
  std::size_t synced = 0;
  for (const ClipOutcome& clip : first.clips) {
    if (clip.kind == ClipOutcomeKind::synced) {
      ++synced;
      EXPECT_TRUE(clip.sound_name.has_value());
      EXPECT_TRUE(clip.sync_offset.has_value());
      // The outcome's line has to stand word for word in the report's text.
      EXPECT_NE(first.report.text.find(clip.line), std::string::npos);
    }
  }
  // Without this the loop above would also pass if no clip had been synced.
  EXPECT_GT(synced, 0U);

  // A run that consumes the session gives what a copying run gives.
  const BinSyncResult consumed = std::move(*opened.session).sync_bins(settings, silent);
  EXPECT_EQ(consumed.project.text(), first.project.text());
}

// Two runs that keep the session come first and the consuming one last. All three must write the
// same project, so the first two cannot have changed what the third works on.
TEST_F(SessionTest, SequenceRunsOnACopyGiveWhatARunOnTheFileGives) {
  OpenOutcome opened = open_file(data("sequences/cut_sequence.xml"));
  ASSERT_EQ(opened.kind, OpenKind::catalogued);
  OperationHost silent;
  const auto first = opened.session->sync_sequence(SyncSettings{}, silent);
  const auto second = opened.session->sync_sequence(SyncSettings{}, silent);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->project.text(), second->project.text());
  const auto consumed = std::move(*opened.session).sync_sequence(SyncSettings{}, silent);
  ASSERT_TRUE(consumed);
  EXPECT_EQ(consumed->project.text(), first->project.text());
  EXPECT_EQ(consumed->report.text, first->report.text);
}

TEST_F(SessionTest, SettingsHaveTheCommandLinesDefaultsAndRanges) {
  const SyncSettings defaults;
  EXPECT_EQ(defaults.camera_audio_tracks, 2);
  EXPECT_EQ(defaults.multiclip_angles, 2);
  EXPECT_EQ(defaults.offset_frames, 0);
  SyncSettings out_of_range;
  out_of_range.camera_audio_tracks = 0;
  out_of_range.multiclip_angles = 1;
  out_of_range.offset_frames = -5'000'000;
  out_of_range.timecodes.picture = Timecode::sound;
  // Values too low are raised to the lowest allowed, 0 camera tracks to 1 and 1 angle to 2. The
  // large negative offset passes unchanged, and the picture's timecode falls back to source
  // because sound is no choice for a picture.
  const SyncSettings within = within_ranges(out_of_range);
  EXPECT_EQ(within.camera_audio_tracks, 1);
  EXPECT_EQ(within.multiclip_angles, 2);
  EXPECT_EQ(within.offset_frames, -5'000'000);
  EXPECT_EQ(within.timecodes.picture, Timecode::source);
  EXPECT_EQ(timecode_from_word("aux1"), Timecode::aux1);
  EXPECT_EQ(timecode_name(Timecode::aux1), "Aux TC 1");
  // The word for a setting and the name shown for it are separate: the parser takes "aux1" and
  // turns down the display name.
  EXPECT_FALSE(timecode_from_word("Aux TC 1"));
}

TEST_F(SessionTest, BothReportsOfAFileCutShortBeginWithTheWarning) {
  std::ifstream in(data("sequences/cut_sequence.xml"), std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  std::string text = whole.str();
  // Removes the last closing tag and what follows it, leaving the content before it whole. The
  // test file must contain the tag, or erase would throw.
  text.erase(text.rfind("</xmeml>"));
  const fs::path cut = fs::temp_directory_path() / "session_test_cut_short.xml";
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // open_file reads it.
  std::ofstream(cut, std::ios::binary) << text;

  OpenOutcome opened = open_file(cut.string());
  // Removed before the runs, which therefore have to work from what the session holds.
  fs::remove(cut);
  ASSERT_EQ(opened.kind, OpenKind::catalogued);
  const std::optional<std::string> warning = opened.session->ends_early_warning();
  ASSERT_TRUE(warning);
  // rfind with position 0 looks only at the beginning, so the result 0 means the text starts with
  // these words.
  EXPECT_EQ(warning->rfind(cut.string() + " ends early (line ", 0), 0U);
  OperationHost silent;
  const BinSyncResult bins = opened.session->sync_bins(SyncSettings{}, silent);
  const auto sequence = opened.session->sync_sequence(SyncSettings{}, silent);
  ASSERT_TRUE(sequence);
  EXPECT_EQ(bins.report.message.rfind(*warning, 0), 0U);
  EXPECT_EQ(sequence->report.message.rfind(*warning, 0), 0U);

  // The counterpart: a file that is complete gives no warning.
  EXPECT_FALSE(open_file(dailies()).session->ends_early_warning());
}

}  // namespace
}  // namespace pairloom::session
