// The report's reasons for the clips that were not synced and its settings
// section, each on a small project made to produce it, and the lines before
// them unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/bins/bin_sync_test_project.h"
#include "tests/catalogue/catalogue_fixture.h"
#include "tests/sequences/synced_project_check.h"
#include "tests/support/run_tandrel.h"

namespace pairloom::testing {
namespace {

// Builds small projects whose frame numbers are chosen to make clips miss their sound, or match a
// doubtful one, for a known reason, then runs the built tandrel on them and compares the report's
// wording. Each test writes its project into the scratch folder, runs bins or sequence on it, and
// cuts the part of the report it wants out with section(). day_bin() serves the two tests in which
// the enclosing bins matter.
class UnsyncedReasons : public ScratchTest {
 protected:
  void SetUp() override {
    if (!tandrel_built()) {
      GTEST_SKIP() << "tandrel is not built";
    }
    ScratchTest::SetUp();
  }
};

// The text from `heading` to the next empty line.
std::string section(const std::string& report, const std::string& heading) {
  // The newline in front ties the heading to the start of a line; it also means that a heading on
  // the report's very first line is not found.
  const std::size_t start = report.find("\n" + heading + "\n");
  // An empty result stands for a missing section, which the multiclip test relies on.
  if (start == std::string::npos) {
    return "";
  }
  const std::size_t end = report.find("\n\n", start + 1);
  // The count takes in the first of the two newlines, so the result ends with its last line's own
  // newline. With no empty line after it, the section runs to the end of the text.
  return report.substr(start + 1, end == std::string::npos ? std::string::npos : end - start);
}

// Pictures last 100 frames and sounds 200 unless stated. P1 covers 100 to 200: SB ends at 50, 2
// seconds before it, and SA starts at 500, 12 seconds after it. P2 starts at 10005 and SU ends at
// 10022, so they share 17 frames, yet SU's 20 frames make 0 whole seconds. C1 and C2 both cover P3
// completely, so the overlap of 100 frames cannot decide between them.
TEST_F(UnsyncedReasons, EveryKindOfMissAndTheSettings) {
  // At 25 fps: P1 between two sound clips, P2 overlapped by a sound clip
  // shorter than a second, P3 with two stereo candidates, P4 with two mono
  // files of one take a frame apart in length, P5 synced.
  const auto project = input(
      "project.xml",
      test_project({{.id = "P1", .name = "P1.mov", .frame = 100},
                    {.id = "P2", .name = "P2.mov", .frame = 10005},
                    {.id = "P3", .name = "P3.mov", .frame = 20000},
                    {.id = "P4", .name = "P4.mov", .frame = 30000},
                    {.id = "P5", .name = "P5.mov", .frame = 40000}},
                   {{.id = "SB", .name = "SB.wav", .frame = 0, .duration = 50},
                    {.id = "SA", .name = "SA.wav", .frame = 500},
                    {.id = "SU", .name = "SU.wav", .frame = 10002, .duration = 20},
                    {.id = "C1", .name = "C1.wav", .frame = 19990},
                    {.id = "C2", .name = "C2.wav", .frame = 19995},
                    {.id = "M1", .name = "M1.wav", .frame = 29990, .tracks = 1},
                    {.id = "M2", .name = "M2.wav", .frame = 29990, .duration = 201, .tracks = 1},
                    {.id = "S5", .name = "S5.wav", .frame = 39990}}));
  const ProgramRun run =
      run_tandrel("bins -q --offset 0 " + shell_quoted(project.string()) + " -o " +
                      shell_quoted((scratch_ / "out.xml").string()) + " --report " +
                      shell_quoted((scratch_ / "report.txt").string()) + " --json " +
                      shell_quoted((scratch_ / "report.json").string()),
                  scratch_);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string report = file_text(scratch_ / "report.txt");

  // The lists come first, as they always were.
  EXPECT_EQ(report.rfind("Found audio for 1 clips\nCould not find audio for 4 clips\n"
                         "\"P5.mov\" in bin \"Picture\" was synced with \"S5.wav\" in bin "
                         "\"Sound\"\n\n",
                         0),
            0U)
      << report;
  // The section is compared whole, so a line for P5, which was synced, would fail it.
  EXPECT_EQ(
      section(report, "Why clips were not synced:"),
      "Why clips were not synced:\n"
      "\"P1.mov\" in bin \"Picture\": no sound clip runs over its Source TC 00:00:04:00 to "
      "00:00:08:00; nearest before: \"SB.wav\" in bin \"Sound\", ending 00:00:02:00 before it; "
      "nearest after: \"SA.wav\" in bin \"Sound\", starting 00:00:12:00 after it\n"
      "\"P2.mov\" in bin \"Picture\": \"SU.wav\" in bin \"Sound\" runs over it by 17 frames, but "
      "sound is matched by whole seconds: its start counts as 00:06:40:00 and its length as 0 "
      "seconds, which do not reach the picture's 00:06:40:05 to 00:06:44:05\n"
      "\"P3.mov\" in bin \"Picture\": 2 sound clips run over it and none won: \"C1.wav\" in bin "
      "\"Sound\" (overlap 100 frames, shares 0 bins with it), \"C2.wav\" in bin \"Sound\" "
      "(overlap 100 frames, shares 0 bins with it); none is named like it; they are not mono "
      "files of one take; 2 share the most bins with it (0)\n"
      "\"P4.mov\" in bin \"Picture\": mono files of one take were not merged, as their lengths "
      "differ: \"M1.wav\" in bin \"Sound\" 200 frames (00:00:08:00), \"M2.wav\" in bin \"Sound\" "
      "201 frames (00:00:08:01)\n");
  // Comparing the whole section also pins the settings that the command line leaves out, so a new
  // setting in the report needs its line here. The size check below allows one character past the
  // section: the second newline of the closing empty line.
  EXPECT_EQ(section(report, "Settings:"),
            "Settings:\nVideo timecode: Source TC\nAudio timecode: Source TC\nOffset: 0 frames\n"
            "Trim: common duration\nNames: after the picture clip, with \" Synced\" added\n"
            "Log notes: from the picture clip\nCamera audio: kept\n"
            "New bins: bins with synced clips\nMulticlips: off\n");
  // The settings are the report's last section.
  EXPECT_EQ(report.size() - report.rfind("Settings:\n"), section(report, "Settings:").size() + 1);
  // The report for programs names the candidates of the clip none of them won.
  const std::string json = file_text(scratch_ / "report.json");
  for (const char* part : {"\"name\": \"C1.wav\"", "\"name\": \"C2.wav\""}) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  }
}

// Each reason opens with the clip item's time in the sequence, which starts at 01:00:00:00: K2
// begins at frame 100, hence 01:00:04:00. The Source TC after it belongs to the camera file, so
// K2's frame 100000 reads 01:06:40:00.
TEST_F(UnsyncedReasons, EveryKindOfMissOfASequenceClipItem) {
  // At 25 fps, one clip item of each camera file on one camera track: K1
  // synced; K2 between two sound clips; K3 with two stereo candidates; K4
  // with two mono files of one take; K5 whose one sound lies outside the clip
  // item's marks; K6 overlapped by a sound clip shorter than a second.
  const auto camera = [](const std::string& id, std::int64_t frame, std::int64_t duration) {
    // The name is the id with .mov added; the items on the camera track refer to their file by the
    // same id.
    return Media{id, id + ".mov", 25, false, frame, duration, 2, std::nullopt, 1080};
  };
  const auto sound = [](const std::string& id, std::int64_t frame, std::int64_t duration,
                        int channels) {
    return Media{id, id + ".wav", 25, false, frame, duration, channels, std::nullopt, 0};
  };
  Project p;
  // K2 ends at 100250. S1 ends at 90590, 9410 frames before K2 starts, which is 00:06:16:10; S3
  // starts at 110000, 9750 frames after K2 ends, which is 00:06:30:00.
  p.cameras = {camera("K1", 90000, 500),  camera("K2", 100000, 250),  camera("K3", 120000, 500),
               camera("K4", 130000, 500), camera("K5", 140000, 1000), camera("K6", 160005, 100)};
  // D1 and D2 both start before K3 and outlast it, so each overlaps all its 500 frames. M1 and M2
  // are equal in length, unlike the pair in the bins test, so the reason given is the lack of a
  // polyphonic clip and not a difference in length.
  p.sounds = {sound("S1", 89990, 600, 2),  sound("S3", 110000, 100, 2), sound("D1", 119990, 600, 2),
              sound("D2", 119995, 600, 2), sound("M1", 129990, 600, 1), sound("M2", 129990, 600, 1),
              sound("E1", 140600, 200, 2), sound("SU", 160002, 20, 2)};
  p.sequence_duration = 800;
  // The numbers are in, out, start and end. K5 uses frames 0 to 300 of a file that starts at
  // 140000, while E1 starts at 140600: the sound runs over the file, but begins 300 frames after
  // the item's out point.
  p.camera_tracks = {{Item{"K1", 0, 100, 0, 100}, Item{"K2", 0, 100, 100, 200},
                      Item{"K3", 0, 100, 200, 300}, Item{"K4", 0, 100, 300, 400},
                      Item{"K5", 0, 300, 400, 700}, Item{"K6", 0, 100, 700, 800}}};
  const auto project = input("sequence.xml", project_text(p));
  const ProgramRun run =
      run_tandrel("sequence -q --camera-tracks 1 " + shell_quoted(project.string()) + " -o " +
                      shell_quoted((scratch_ / "out.xml").string()) + " --report " +
                      shell_quoted((scratch_ / "report.txt").string()) + " --json " +
                      shell_quoted((scratch_ / "report.json").string()),
                  scratch_);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string report = file_text(scratch_ / "report.txt");
  // The lists come first, as they always were.
  EXPECT_EQ(report.rfind("Found audio for 1 clips\nCould not find audio for 5 clips\n", 0), 0U)
      << report;
  // K6 closes the lists, and the reasons must follow after exactly one empty line.
  EXPECT_NE(report.find("\n01:00:28:00 Could not find replacement audio for \"K6.mov\"\n\n"
                        "Why clips were not synced:\n"),
            std::string::npos)
      << report;
  // K1 was synced and has no line here. The 17 frames of K6 run from its start at 160005 to the
  // end of SU at 160022.
  EXPECT_EQ(
      section(report, "Why clips were not synced:"),
      "Why clips were not synced:\n"
      "01:00:04:00 \"K2.mov\" in sequence \"Cut & Co\": its camera file \"K2.mov\": no sound "
      "clip runs over its Source TC 01:06:40:00 to 01:06:50:00; nearest before: \"S1.wav\" in "
      "bin \"Sound\", ending 00:06:16:10 before it; nearest after: \"S3.wav\" in bin \"Sound\", "
      "starting 00:06:30:00 after it\n"
      "01:00:08:00 \"K3.mov\" in sequence \"Cut & Co\": 2 sound clips run over it and none won: "
      "\"D1.wav\" in bin \"Sound\" (overlap 500 frames, shares 0 bins with it), \"D2.wav\" in bin "
      "\"Sound\" (overlap 500 frames, shares 0 bins with it); none is named like it; they are "
      "not mono files of one take; 2 share the most bins with it (0)\n"
      "01:00:12:00 \"K4.mov\" in sequence \"Cut & Co\": 2 mono files of one take run over it, "
      "and a sequence needs one polyphonic clip of the take in their place: \"M1.wav\" in bin "
      "\"Sound\", \"M2.wav\" in bin \"Sound\"\n"
      "01:00:16:00 \"K5.mov\" in sequence \"Cut & Co\": sound runs over its camera file "
      "\"K5.mov\", but none covers its in to out points (0 to 300): \"E1.wav\" in bin "
      "\"Sound\"\n"
      "01:00:28:00 \"K6.mov\" in sequence \"Cut & Co\": its camera file \"K6.mov\": \"SU.wav\" "
      "in bin \"Sound\" runs over it by 17 frames, but sound is matched by whole seconds: its "
      "start counts as 01:46:40:00 and its length as 0 seconds, which do not reach the "
      "picture's 01:46:40:05 to 01:46:44:05\n");
  // The report for programs: each clip item's outcome and reason code, the
  // nearest sounds as fields of their own.
  const std::string json = file_text(scratch_ / "report.json");
  // The nearest_before text spans several lines, so it also fixes the order and indentation of
  // those fields.
  for (const char* part :
       {"\"command\": \"sequence\"", "\"outcome\": \"several\"", "\"outcome\": \"multiple_monos\"",
        "\"code\": \"outside_marks\"", "\"code\": \"under_one_second\"",
        "\"nearest_before\": {\n          \"name\": \"S1.wav\",\n          \"bin_path\": "
        "\"Sound\",\n          \"gap\": \"00:06:16:10\",\n          \"gap_frames\": 9410\n"}) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  }
}

// Bins inside a day's bin: "Day 0N/Picture" and "Day 0N/Sound".
std::string day_bin(int day, const std::vector<TestPicture>& pictures,
                    const std::vector<TestSound>& sounds) {
  // Follows a literal 0 in the bin name, so days 1 to 9 give names such as Day 02.
  const std::string d = std::to_string(day);
  // The day goes into the uuids of all three bins to keep them distinct, because Picture and Sound
  // have the same names under each day.
  std::string text = "<bin><uuid>day-" + d + "</uuid><name>Day 0" + d +
                     "</name><children><bin><uuid>picture-" + d +
                     "</uuid><name>Picture</name><children>";
  for (const TestPicture& p : pictures) {
    text += detail::picture_clip(p);
  }
  text += "</children></bin><bin><uuid>sound-" + d + "</uuid><name>Sound</name><children>";
  for (const TestSound& s : sounds) {
    text += detail::sound_clip(s);
  }
  // Closes the Sound bin and then the day's bin; the caller puts the xmeml element around the
  // days.
  return text + "</children></bin></children></bin>\n";
}

// P1 and P3 cover the same frames, 1000 to 1100, so S1, starting at 990, runs over both and is
// used twice. P1, P2 and P4 each share their day's bin with their sound, which makes 1 the usual
// count. P3 and S1 share 0, which brings a warning while the run still exits with 0.
TEST_F(UnsyncedReasons, ASoundFromAnotherDayIsWorthASecondLook) {
  // Day 02's sound for P3 is missing; day 01's S1 ran at the same time of day.
  const auto project = input(
      "two_days.xml",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n" +
          day_bin(1,
                  {{.id = "P1", .name = "P1.mov", .frame = 1000},
                   {.id = "P2", .name = "P2.mov", .frame = 5000}},
                  {{.id = "S1", .name = "S1.wav", .frame = 990},
                   {.id = "S2", .name = "S2.wav", .frame = 4990}}) +
          day_bin(2,
                  {{.id = "P3", .name = "P3.mov", .frame = 1000},
                   {.id = "P4", .name = "P4.mov", .frame = 9000}},
                  {{.id = "S4", .name = "S4.wav", .frame = 8990}}) +
          "</xmeml>\n");
  const ProgramRun run =
      run_tandrel("bins -q " + shell_quoted(project.string()) + " -o " +
                      shell_quoted((scratch_ / "out.xml").string()) + " --report " +
                      shell_quoted((scratch_ / "report.txt").string()) + " --json " +
                      shell_quoted((scratch_ / "report.json").string()),
                  scratch_);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string report = file_text(scratch_ / "report.txt");
  const std::string warning =
      "\"P3.mov\" in bin \"Day 02/Picture\" was synced with \"S1.wav\" in bin \"Day 01/Sound\", "
      "which shares 0 enclosing bins with it where most synced pairs share 1";
  // Comparing the whole section shows that the three pairs within one day bring no warning.
  EXPECT_EQ(section(report, "Worth a second look:"), "Worth a second look:\n" + warning + "\n")
      << report;
  EXPECT_NE(file_text(scratch_ / "report.json")
                .find("\"warnings\": [\n        \"" + std::string("\\\"P3.mov\\\"")),
            std::string::npos);
}

// The four pictures start at 1000 and both sounds at 990, so timecode cannot tell the days apart
// and the bins must. Without --multiclips-within-bin the four cameras become one multiclip; with
// it they become two, one for each day.
TEST_F(UnsyncedReasons, MulticlipsWithinBinKeepDaysApart) {
  // Two cameras on each of two days, all at the same time of day.
  const auto project = input(
      "cameras.xml",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n" +
          day_bin(1,
                  {{.id = "A1", .name = "A1.mov", .frame = 1000},
                   {.id = "B1", .name = "B1.mov", .frame = 1000}},
                  {{.id = "S1", .name = "S1.wav", .frame = 990}}) +
          day_bin(2,
                  {{.id = "A2", .name = "A2.mov", .frame = 1000},
                   {.id = "B2", .name = "B2.mov", .frame = 1000}},
                  {{.id = "S2", .name = "S2.wav", .frame = 990}}) +
          "</xmeml>\n");
  // Without -q and --report, the report is read from standard output. Both runs write to the same
  // out.xml, the second over the first.
  const auto run = [&](const std::string& more) {
    return run_tandrel("bins --multiclips 4 " + more + " " + shell_quoted(project.string()) +
                           " -o " + shell_quoted((scratch_ / "out.xml").string()),
                       scratch_);
  };
  const ProgramRun mixed = run("");
  ASSERT_EQ(mixed.status, 0) << mixed.err;
  EXPECT_NE(mixed.out.find("Created 1 multiclips\n"), std::string::npos) << mixed.out;
  // Each sound shares its day's bin with its pictures; the multiclip joins
  // two days' cameras, which share none.
  EXPECT_EQ(section(mixed.out, "Worth a second look:"),
            "Worth a second look:\n"
            "Multiclip 1 joins angles from bins that share 0 enclosing bins where most synced "
            "pairs share 1: \"A1.mov\" in bin \"Day 01/Picture\", \"A2.mov\" in bin \"Day "
            "02/Picture\", \"B1.mov\" in bin \"Day 01/Picture\", \"B2.mov\" in bin \"Day "
            "02/Picture\"\n")
      << mixed.out;
  const ProgramRun apart = run("--multiclips-within-bin");
  ASSERT_EQ(apart.status, 0) << apart.err;
  EXPECT_NE(apart.out.find("Created 2 multiclips\n"), std::string::npos) << apart.out;
  // With cameras joined only inside their day nothing is left to warn about, so the heading itself
  // is absent and section() returns an empty text.
  EXPECT_EQ(section(apart.out, "Worth a second look:"), "") << apart.out;
  EXPECT_NE(apart.out.find("contains the clip angles \"A1.mov\" and \"B1.mov\""), std::string::npos)
      << apart.out;
  EXPECT_NE(apart.out.find("Multiclips: up to 4 angles, cameras of one bin group only\n"),
            std::string::npos);
}

}  // namespace
}  // namespace pairloom::testing
