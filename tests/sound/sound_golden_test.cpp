// The golden case of a sync by sound (tests/golden/by_sound): cameras without
// timecode placed by their sound on the generated media, which the command
// reads through a media root; the project it wrote passes tandrel check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/golden/golden_case.h"
#include "bench/sound_project.h"
#include "tests/support/run_tandrel.h"

namespace pairloom::testing {
namespace {

using tandrel::bench::ProjectClip;
using tandrel::bench::sound_project;

// The golden input: two cameras of the speech recording (one starting
// inside it, one before it), one recorded elsewhere, one without sound and
// one whose file is missing, against two sound files with timecode.
std::string by_sound_input() {
  return sound_project("cases",
                       {{"cam_speech_25.mov", 25, false, 500, std::nullopt},
                        {"cam_early_25.mov", 25, false, 375, std::nullopt},
                        {"cam_unrelated.mov", 25, false, 500, std::nullopt},
                        {"cam_silent.mov", 25, false, 125, std::nullopt},
                        {"cam_missing.mov", 25, false, 250, std::nullopt}},
                       {{"speech_48k.wav", 25, false, 1000, 90000},
                        {"other_speech_44k.wav", 25, false, 750, 105000}});
}

TEST(SoundGolden, InputIsWhatTheProjectMakerWrites) {
  const std::filesystem::path input = golden_root / "by_sound" / "input.xml";
  if (std::getenv("TANDREL_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(input, std::ios::binary) << by_sound_input();
  }
  EXPECT_TRUE(file_text(input) == by_sound_input())
      << "the project maker writes another by_sound/input.xml: write it again "
         "(TANDREL_UPDATE_GOLDEN=1) and update the expected files";
}

TEST(SoundGolden, BySoundSyncMatchesItsExpectedFilesAndPassesTheCheck) {
  if (!tandrel_built()) {
    GTEST_SKIP() << "tandrel is not built";
  }
  check_golden_case("by_sound", {{"$SOUND_MEDIA", std::string(TANDREL_SOUND_MEDIA_DIR)}});
  // The check reads the offsets the run recorded: the cameras' missing
  // timecodes do not matter to it.
  const std::filesystem::path written = golden_root / "by_sound" / "expected" / "synced.xml";
  const ProgramRun check =
      run_tandrel("check " + shell_quoted(written.string()), ::testing::TempDir());
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

}  // namespace
}  // namespace pairloom::testing
