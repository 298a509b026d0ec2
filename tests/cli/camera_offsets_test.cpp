// --offset by camera and day on a small project of two days: camera A in
// time, camera B an hour ahead on both days, camera C thirty seconds ahead on
// the second day only; and on a cut sequence of cameras A and B.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/bins/bin_sync_test_project.h"
#include "tests/catalogue/catalogue_fixture.h"
#include "tests/sequences/synced_project_check.h"
#include "tests/support/run_tandrel.h"

namespace pairloom::testing {
namespace {

class CameraOffsets : public ScratchTest {
 protected:
  void SetUp() override {
    if (!tandrel_built()) {
      GTEST_SKIP() << "tandrel is not built";
    }
    ScratchTest::SetUp();
  }

  ProgramRun check(const std::filesystem::path& project) {
    return run_tandrel("check " + shell_quoted(project.string()), scratch_);
  }

  // The bins run on `project` with `options`; the report.
  std::string synced(const std::filesystem::path& project, const std::string& options,
                     const std::string& out) {
    const ProgramRun run =
        run_tandrel("bins -q " + options + " " + shell_quoted(project.string()) + " -o " +
                        shell_quoted((scratch_ / out).string()) + " --report " +
                        shell_quoted((scratch_ / (out + ".txt")).string()),
                    scratch_);
    EXPECT_EQ(run.status, 0) << run.err;
    return file_text(scratch_ / (out + ".txt"));
  }
};

// How many sync offsets `written` holds, each expected to be -10 frames.
std::size_t sync_offsets_of_minus_ten(const std::string& written) {
  std::size_t count = 0;
  for (std::size_t at = written.find("<syncoffset>"); at != std::string::npos;
       at = written.find("<syncoffset>", at + 1)) {
    EXPECT_EQ(written.compare(at, 16, "<syncoffset>-10<"), 0) << written.substr(at, 30);
    ++count;
  }
  return count;
}

std::string two_days() {
  // 25 fps. Sound of each take starts 10 frames before its picture by the
  // true clock; takes are 2000 frames apart, each sound 200 frames long.
  constexpr std::int64_t hour = 90000;
  std::vector<TestPicture> pictures;
  std::vector<TestSound> sounds;
  int take = 0;
  const auto add = [&](const std::string& camera, const std::string& bin, std::int64_t ahead,
                       bool reel) {
    ++take;
    const std::int64_t at = 2000 * take;
    const std::string n = std::to_string(take);
    pictures.push_back({.id = "P" + n,
                        .name = camera + "00" + n + "_C001.mov",
                        .bin = bin,
                        .frame = at + ahead,
                        .reel = reel ? camera : ""});
    sounds.push_back({.id = "S" + n, .name = "S" + n + ".wav", .frame = at - 10});
  };
  for (const std::string day : {"D1", "D2"}) {
    add("A", day, 0, true);
    add("B", day, hour, true);
    add("C", day, day == "D2" ? 750 : 0, false);  // camera C by its clip names
  }
  std::string project = test_project(pictures, sounds);
  return nested(nested(project, "D1", "Day 1"), "D2", "Day 2");
}

TEST_F(CameraOffsets, OneCameraAnHourOffAnotherThirtySecondsOnOneDay) {
  const auto project = input("two_days.xml", two_days());
  const std::string before = synced(project, "", "before.xml");
  EXPECT_NE(before.find("Found audio for 3 clips\nCould not find audio for 3 clips\n"),
            std::string::npos)
      << before;

  const std::string after =
      synced(project, "--offset=B=01:00:00:00 --offset \"Day 2/C=00:00:30:00\"", "after.xml");
  EXPECT_NE(after.find("Found audio for 6 clips\n\"A001"), std::string::npos) << after;
  for (const char* line : {"\"B002_C001.mov\" in bin \"Picture\" was synced with "
                           "\"S2.wav\" in bin \"Sound\"",
                           "\"C006_C001.mov\" in bin \"Picture\" was synced with "
                           "\"S6.wav\" in bin \"Sound\""}) {
    EXPECT_NE(after.find(line), std::string::npos) << line << "\n" << after;
  }
  EXPECT_NE(after.find("Offset: 0 frames\nOffset rule: B=01:00:00:00\n"
                       "Offset rule: Day 2/C=00:00:30:00\n"),
            std::string::npos)
      << after;
  // Every merged clip sits 10 frames after its sound, as camera A's do; the
  // run's own check of what it wrote finds nothing.
  const std::string written = file_text(scratch_ / "after.xml");
  const std::size_t count = sync_offsets_of_minus_ten(written);
  EXPECT_GE(count, 6U);
  EXPECT_NE(written.find("Offsets B=01:00:00:00, Day 2/C=00:00:30:00"), std::string::npos);
  // A later check reads each merged clip's offset back from the project.
  const ProgramRun checked = check(scratch_ / "after.xml");
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  EXPECT_NE(checked.out.find("All holds."), std::string::npos) << checked.out;

  // An offset for every clip in timecode moves the cameras that were in time.
  const std::string all = synced(project, "--offset=-00:00:00:01", "all.xml");
  EXPECT_NE(all.find("Offset rule: -00:00:00:01\n"), std::string::npos) << all;
}

TEST_F(CameraOffsets, TextsThatAreNoOffsetAreWrongUsage) {
  const auto project = input("two_days.xml", two_days());
  for (const std::string option :
       {"--offset 1.5", "--offset B=1:00:00", "--offset =5", "--offset=B=one"}) {
    const ProgramRun run = run_tandrel("bins -q " + option + " " + shell_quoted(project.string()) +
                                           " -o " + shell_quoted((scratch_ / "out.xml").string()),
                                       scratch_);
    EXPECT_EQ(run.status, 2) << option << ": " << run.err;
    EXPECT_NE(run.err.find("--offset"), std::string::npos) << option << ": " << run.err;
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "out.xml")) << option;
  }
}

// A cut of camera A, in time, and camera B, an hour ahead: each sound starts
// 10 frames before its picture by the true clock.
Project cut_of_two_cameras() {
  Project p;
  const auto media = [](const std::string& id, const std::string& name, std::int64_t frame,
                        std::int64_t duration) {
    Media m;
    m.id = id;
    m.name = name;
    m.frame = frame;
    m.duration = duration;
    return m;
  };
  p.cameras = {media("fa", "A001_C001.mov", 1000, 100),
               media("fb", "B002_C001.mov", 3000 + 90000, 100)};
  p.sounds = {media("sa", "S1.wav", 990, 200), media("sb", "S2.wav", 2990, 200)};
  p.sequence_duration = 100;
  p.camera_tracks = {{{"fa", 10, 60, 0, 50}, {"fb", 10, 60, 50, 100}}};
  return p;
}

TEST_F(CameraOffsets, SequenceClipItemsTakeTheOffsetOfTheirCamera) {
  const auto project = input("cut.xml", project_text(cut_of_two_cameras()));
  const auto run = [&](const std::string& options, const std::string& out) {
    return run_tandrel("sequence " + options + " " + shell_quoted(project.string()) + " -o " +
                           shell_quoted((scratch_ / out).string()),
                       scratch_);
  };
  const ProgramRun before = run("", "before.xml");
  EXPECT_EQ(before.status, 0) << before.err;
  EXPECT_NE(before.out.find("Could not find replacement audio for \"B002_C001.mov\""),
            std::string::npos)
      << before.out;

  const ProgramRun after = run("--offset=B=01:00:00:00", "after.xml");
  ASSERT_EQ(after.status, 0) << after.out << after.err;
  EXPECT_EQ(after.out.find("Could not find"), std::string::npos) << after.out;
  EXPECT_NE(after.out.find("Offset: 0 frames\nOffset rule: B=01:00:00:00\n"), std::string::npos)
      << after.out;
  // Both clip items play their sound 10 frames before the picture.
  const std::string written = file_text(scratch_ / "after.xml");
  const std::size_t count = sync_offsets_of_minus_ten(written);
  EXPECT_GE(count, 2U);
  const ProgramRun checked = check(scratch_ / "after.xml");
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  EXPECT_NE(checked.out.find("All holds."), std::string::npos) << checked.out;
  // Checked at the run's own offset only, camera B's sound is an hour out.
  const ProgramRun overridden =
      run_tandrel("check --offset 0 " + shell_quoted((scratch_ / "after.xml").string()), scratch_);
  EXPECT_NE(overridden.status, 0) << overridden.out;
}

}  // namespace
}  // namespace pairloom::testing
