// The offset finder through `tandrel bins`: a project of two days where
// camera A is in time, camera B an hour ahead on both days and camera C thirty
// seconds ahead on the second day only is diagnosed with those offsets, and a
// run with exactly the printed options syncs them with every clip that synced
// before unchanged; a camera whose sound runs at 30 frames a second against
// its 29.97, and one whose drop-frame timecode the recorder wrote as
// non-drop-frame, are hinted; a project where nothing is off gets no finding.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "bench/project_generator.h"
#include "tests/bins/bin_sync_test_project.h"
#include "tests/catalogue/catalogue_fixture.h"
#include "tests/support/run_tandrel.h"

namespace pairloom::testing {
namespace {

class OffsetFinder : public ScratchTest {
 protected:
  void SetUp() override {
    if (!tandrel_built()) {
      GTEST_SKIP() << "tandrel is not built";
    }
    ScratchTest::SetUp();
  }

  // The bins run on `project` with `options`; the report.
  std::string synced(const std::filesystem::path& project, const std::string& options,
                     const std::string& out) {
    const ProgramRun run =
        run_tandrel("bins -q " + options + " " + shell_quoted(project.string()) + " -o " +
                        shell_quoted((scratch_ / out).string()) + " --report " +
                        shell_quoted((scratch_ / (out + ".txt")).string()) + " --json " +
                        shell_quoted((scratch_ / (out + ".json")).string()),
                    scratch_);
    EXPECT_EQ(run.status, 0) << run.err;
    return file_text(scratch_ / (out + ".txt"));
  }
};

// 25 fps. Every camera films each take, whose sound starts 10 frames before
// the pictures by the true clock; takes about 2 minutes apart, never evenly.
// Four takes a day; camera B has one more clip on day 1, of no take, and
// camera C `c_without_take` more on day 2.
std::string cameras_off(int c_without_take = 0) {
  constexpr std::int64_t hour = 90000;
  std::vector<TestPicture> pictures;
  std::vector<TestSound> sounds;
  const auto add = [&](const std::string& camera, const std::string& day, int take,
                       std::int64_t ahead) {
    const std::int64_t at = 3000 * take + (137 * take * take) % 700;
    const std::string n = std::to_string(take);
    pictures.push_back({.id = camera + n,
                        .name = camera + n + "_C001.mov",
                        .bin = day,
                        .frame = at + ahead,
                        .reel = camera});
  };
  for (int take = 1; take <= 8; ++take) {
    const std::string day = take <= 4 ? "D1" : "D2";
    add("A", day, take, 0);
    add("B", day, take, hour);
    add("C", day, take, day == "D2" ? 750 : 0);
    const std::int64_t at = 3000 * take + (137 * take * take) % 700;
    sounds.push_back({.id = "S" + std::to_string(take),
                      .name = "S" + std::to_string(take) + ".wav",
                      .frame = at - 10});
  }
  add("B", "D1", 9, hour);
  for (int take = 20; take < 20 + c_without_take; ++take) {
    add("C", "D2", take, 0);
  }
  return nested(nested(test_project(pictures, sounds), "D1", "Day 1"), "D2", "Day 2");
}

// A generated day of three cameras with camera B's clock five hours ahead:
// the frame and labels of each source timecode of a reel whose name begins
// with "B". Its takes are a few minutes apart and about as long, so many
// offsets near five hours overlap B's clips with some take's sound; only five
// hours lines each up with its own.
std::string generated_camera_b_five_hours_off() {
  tandrel::bench::ProjectOptions options;
  options.pictures = 120;
  options.sounds = 50;
  options.cameras = 3;
  std::string text = tandrel::bench::generate_project(options).text;
  static const std::regex timecode("<timecode>[\\s\\S]*?</timecode>");
  static const std::regex camera_b("<reel>\\s*<name>B");
  std::string shifted;
  auto from = text.cbegin();
  for (auto it = std::sregex_iterator(text.begin(), text.end(), timecode);
       it != std::sregex_iterator(); ++it) {
    std::string element = it->str();
    if (std::regex_search(element, camera_b) &&
        element.find("<source>source</source>") != std::string::npos) {
      const std::size_t rate = element.find("<timebase>") + 10;
      const std::size_t frame = element.find("<frame>") + 7;
      const std::size_t labels = element.find("<string>") + 8;
      const std::int64_t hours = 5 * 3600 * std::stoll(element.substr(rate));
      element.replace(frame, element.find('<', frame) - frame,
                      std::to_string(std::stoll(element.substr(frame)) + hours));
      const std::string hour = std::to_string(std::stoi(element.substr(labels, 2)) + 5);
      element.replace(labels, 2, std::string(2 - hour.size(), '0') + hour);
    }
    shifted.append(from, text.cbegin() + it->position());
    shifted += element;
    from = text.cbegin() + it->position() + it->length();
  }
  shifted.append(from, text.cend());
  return shifted;
}

// The options the report's findings print, in order.
std::vector<std::string> printed_options(const std::string& report) {
  std::vector<std::string> options;
  const std::regex option("`(--offset=[^`]*)`");
  for (auto it = std::sregex_iterator(report.begin(), report.end(), option);
       it != std::sregex_iterator(); ++it) {
    options.push_back((*it)[1]);
  }
  return options;
}

// The report's lines that say a clip was synced.
std::vector<std::string> synced_lines(const std::string& report) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end = report.find('\n'); end != std::string::npos;
       from = end + 1, end = report.find('\n', from)) {
    const std::string line = report.substr(from, end - from);
    if (line.find(" was synced with ") != std::string::npos) {
      lines.push_back(line);
    }
  }
  return lines;
}

TEST_F(OffsetFinder, CameraAndDayOffsetsArePrintedAndSyncWhenPassed) {
  const auto project = input("cameras_off.xml", cameras_off());
  const std::string before = synced(project, "", "before.xml");
  EXPECT_NE(before.find("Found audio for 12 clips\nCould not find audio for 13 clips\n"),
            std::string::npos)
      << before;
  EXPECT_NE(before.find("\n8 of 9 clips of camera B would sync with `--offset=B=01:00:00:00`; 1 "
                        "would stay unmatched\n"),
            std::string::npos)
      << before;
  EXPECT_NE(before.find("\n4 of 4 clips of camera C on day \"Day 2\" would sync with "
                        "`--offset='Day 2/C=00:00:30:00'`\n"),
            std::string::npos)
      << before;
  const std::string json = file_text(scratch_ / "before.xml.json");
  EXPECT_NE(json.find("\"option\": \"--offset=B=01:00:00:00\",\n      \"offset_frames\": 90000"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"name\": \"B1_C001.mov\",\n          \"bin_path\": \"Day 1/Picture\",\n"
                      "          \"sound\": {\n            \"name\": \"S1.wav\""),
            std::string::npos)
      << json;

  const std::vector<std::string> options = printed_options(before);
  ASSERT_EQ(options.size(), 2U) << before;
  const std::string after = synced(project, options[0] + " " + options[1], "after.xml");
  EXPECT_NE(after.find("Found audio for 24 clips\nCould not find audio for 1 clips\n"),
            std::string::npos)
      << after;
  EXPECT_NE(after.find("\"B1_C001.mov\" in bin \"Picture\" was synced with \"S1.wav\""),
            std::string::npos)
      << after;
  // Every clip that synced before syncs the same, and the finder is silent.
  for (const std::string& line : synced_lines(before)) {
    EXPECT_NE(after.find(line + "\n"), std::string::npos) << line;
  }
  EXPECT_EQ(after.find("would sync"), std::string::npos) << after;
  // Every merged clip sits 10 frames after its sound.
  const std::string written = file_text(scratch_ / "after.xml");
  std::size_t count = 0;
  for (std::size_t at = written.find("<syncoffset>"); at != std::string::npos;
       at = written.find("<syncoffset>", at + 1), ++count) {
    EXPECT_EQ(written.compare(at, 16, "<syncoffset>-10<"), 0) << written.substr(at, 30);
  }
  EXPECT_GE(count, 24U);
}

// A finding syncs at least half of its clips, and two.
TEST_F(OffsetFinder, HalfOfTheClipsIsEnough) {
  for (const auto& [without_take, expected] : std::vector<std::pair<int, std::string>>{
           {4,
            "\n4 of 8 clips of camera C on day \"Day 2\" would sync with "
            "`--offset='Day 2/C=00:00:30:00'`; 4 would stay unmatched\n"},
           {5, ""}}) {
    SCOPED_TRACE(without_take);
    const std::string name = "c_" + std::to_string(without_take) + ".xml";
    const std::string report = synced(input(name, cameras_off(without_take)), "", "out_" + name);
    if (expected.empty()) {
      EXPECT_EQ(report.find("camera C on day"), std::string::npos) << report;
    } else {
      EXPECT_NE(report.find(expected), std::string::npos) << report;
    }
  }
}

// Four clips of camera D spread over the day, each 10 s inside its 20 s
// sound by the true clock, the picture's timecode and the sound's written as
// the two devices counted it.
struct Misread {
  std::int64_t timebase = 30;
  std::string displayformat = "NDF";
  // The frame of a true time in seconds: the picture's and the sound's.
  std::int64_t (*picture_frame)(std::int64_t seconds) = nullptr;
  std::int64_t (*sound_frame)(std::int64_t seconds) = nullptr;
};

std::string misread(const Misread& how) {
  std::vector<TestPicture> pictures;
  std::vector<TestSound> sounds;
  int take = 0;
  for (const std::int64_t hours : {6, 10, 14, 18}) {
    const std::string n = std::to_string(++take);
    const std::int64_t at = hours * 3600;
    pictures.push_back({.id = "P" + n,
                        .name = "D" + n + "_C001.mov",
                        .frame = how.picture_frame(at),
                        .timebase = how.timebase,
                        .ntsc = true,
                        .displayformat = how.displayformat,
                        .duration = 300,
                        .reel = "D"});
    sounds.push_back({.id = "S" + n,
                      .name = "S" + n + ".wav",
                      .frame = how.sound_frame(at - 1),
                      .timebase = how.timebase,
                      .duration = 600});
  }
  return test_project(pictures, sounds);
}

// Labels of a true time, counted as drop-frame or not.
std::int64_t drop_frame_count(std::int64_t seconds) {
  const std::int64_t minutes = seconds / 60;
  return seconds * 30 - 2 * (minutes - minutes / 10);
}

TEST_F(OffsetFinder, RateAndDropFrameMixUpsAreHinted) {
  const struct {
    const char* name;
    Misread how;
    const char* hint;
  } cases[] = {
      {"rate",
       {30, "NDF", [](std::int64_t s) { return s * 30000 / 1001; },
        [](std::int64_t s) { return s * 30; }},
       "4 of 4 clips of camera D would sync if their sound's timecode were read at 30 frames a "
       "second instead of 29.97"},
      {"drop_frame",
       {30, "DF", drop_frame_count, [](std::int64_t s) { return s * 30; }},
       "4 of 4 clips of camera D would sync if their drop-frame (DF) timecode were read as "
       "non-drop-frame (NDF), as their sound's is"},
  };
  for (const auto& c : cases) {
    const auto project = input(std::string(c.name) + ".xml", misread(c.how));
    const std::string report = synced(project, "", std::string(c.name) + "_out.xml");
    EXPECT_NE(report.find("Could not find audio for 4 clips\n"), std::string::npos)
        << c.name << "\n"
        << report;
    EXPECT_NE(report.find(c.hint), std::string::npos) << c.name << "\n" << report;
    EXPECT_EQ(report.find("--offset="), std::string::npos) << c.name << "\n" << report;
    EXPECT_NE(file_text(scratch_ / (std::string(c.name) + "_out.xml.json"))
                  .find("\"kind\": \"" + std::string(c.name) + "\""),
              std::string::npos)
        << c.name;
  }
}

TEST_F(OffsetFinder, NothingOffNoFinding) {
  // Every camera in time, and one clip without sound.
  std::vector<TestPicture> pictures;
  std::vector<TestSound> sounds;
  for (int take = 1; take <= 6; ++take) {
    const std::string n = std::to_string(take);
    pictures.push_back({.id = "P" + n,
                        .name = "A" + n + "_C001.mov",
                        .frame = 2000 * take,
                        .reel = take % 2 == 0 ? "A" : "B"});
    if (take != 3) {
      sounds.push_back({.id = "S" + n, .name = "S" + n + ".wav", .frame = 2000 * take - 10});
    }
  }
  const auto project = input("in_time.xml", test_project(pictures, sounds));
  const std::string report = synced(project, "", "in_time_out.xml");
  EXPECT_NE(report.find("Found audio for 5 clips\nCould not find audio for 1 clips\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("would sync"), std::string::npos) << report;
  EXPECT_EQ(file_text(scratch_ / "in_time_out.xml.json").find("\"findings\""), std::string::npos);
}

// Of the many offsets at which a camera's clips overlap some sound, the
// printed one lines each clip up with its own take.
TEST_F(OffsetFinder, LongTakesGetTheOffsetOfTheirOwnTakes) {
  const auto project = input("b_off.xml", generated_camera_b_five_hours_off());
  const std::string report = synced(project, "", "b_off_out.xml");
  ASSERT_EQ(printed_options(report), std::vector<std::string>{"--offset=B001=05:00:00:00"})
      << report;
  std::smatch would;
  ASSERT_TRUE(std::regex_search(report, would, std::regex("(\\d+) of \\d+ clips of camera B001")));
  const std::string after = synced(project, "--offset=B001=05:00:00:00", "b_on_out.xml");
  EXPECT_EQ(synced_lines(after).size(), synced_lines(report).size() + std::stoul(would[1]));
}

}  // namespace
}  // namespace pairloom::testing
