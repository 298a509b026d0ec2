#pragma once
// The media that scripts/make-sound-test-media.sh makes for these tests, and
// its manifest: which camera file belongs to which sound file, and where.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/soundsync/picture_rate.h"

namespace pairloom::testing {

inline std::filesystem::path sound_media(const std::string& set) {
  return std::filesystem::path(TANDREL_SOUND_MEDIA_DIR) / set;
}

struct MediaCase {
  std::string camera;
  std::string sound;  // "-" for a camera that belongs to no sound file
  soundsync::PictureRate rate;
  std::int64_t frames = 0;
};

// The manifest of a media set; fails the test when the set was not made
// (run the SoundMedia fixtures through ctest, or the script by hand).
inline std::vector<MediaCase> read_manifest(const std::filesystem::path& folder) {
  std::ifstream file(folder / "manifest.tsv");
  EXPECT_TRUE(file) << "no media in " << folder
                    << ": run scripts/make-sound-test-media.sh or ctest -R Sound";
  std::vector<MediaCase> cases;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    MediaCase media_case;
    std::string ntsc;
    fields >> media_case.camera >> media_case.sound >> media_case.rate.timebase >> ntsc >>
        media_case.frames;
    media_case.rate.ntsc = ntsc == "ntsc";
    cases.push_back(media_case);
  }
  return cases;
}

}  // namespace pairloom::testing
