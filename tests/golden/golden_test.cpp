// Golden files of whole runs of tandrel (tests/golden/README.md): the
// command of each case, its expected report on standard output and its
// expected files. Any change to the output shows as a difference here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/project_generator.h"
#include "tests/golden/golden_case.h"
#include "tests/support/run_tandrel.h"

namespace pairloom::testing {
namespace {

namespace fs = std::filesystem;

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, RunMatchesTheExpectedFiles) {
  if (!tandrel_built()) {
    GTEST_SKIP() << "tandrel is not built";
  }
  check_golden_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden,
                         ::testing::Values("dailies", "dailies_multiclips",
                                           "dailies_untrimmed_sound_names", "premiere_29_97_df",
                                           "refused_no_sound_clips", "sequence_cuts_and_fades"));

TEST(GoldenInput, IsACopyOfTheExampleProject) {
  EXPECT_TRUE(file_text(golden_root / "dailies" / "input.xml") ==
              file_text(fs::path(TANDREL_SOURCE_DIR) / "examples" / "dailies" / "dailies.xml"))
      << "examples/dailies/dailies.xml changed: copy it to tests/golden/dailies/input.xml and "
         "update the expected files";
}

// The Premiere project at 29.97 fps drop-frame is generated (see README.md);
// a change to the generator's output there must come with new expected files.
TEST(GoldenInput, Premiere2997DropFrameIsWhatTheGeneratorWrites) {
  tandrel::bench::ProjectOptions options;
  options.dialect = tandrel::bench::Dialect::premiere;
  options.picture_rate = tandrel::bench::PictureRate::fps29_97_df;
  options.pictures = 12;
  options.sounds = 6;
  EXPECT_TRUE(file_text(golden_root / "premiere_29_97_df" / "input.xml") ==
              tandrel::bench::generate_project(options).text)
      << "the generator writes another premiere_29_97_df/input.xml: regenerate it and update "
         "the expected files";
}

}  // namespace
}  // namespace pairloom::testing
