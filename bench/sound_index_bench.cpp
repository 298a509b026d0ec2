// Sync by sound over whole days without timecode, through the fingerprint
// index: generated days of 40, 50, 100 and 200 takes (20 s of speech over
// room tone each, its camera holding 10 s of it, noisier, at the other
// sample rate), made once by scripts/make-sound-test-media.sh. For each day:
// the time to build the index, the time per camera clip (decoding,
// fingerprint, lookup and correlation of the candidates), whether every
// camera found its own take to the frame, and the index's memory. The time
// per camera clip should stay flat as the day grows, and the day of 40 take
// under a minute in all.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/soundsync/sound_index.h"

namespace {

namespace fs = std::filesystem;
using pairloom::soundsync::PictureRate;
using pairloom::soundsync::SoundIndex;

struct Take {
  fs::path camera;
  fs::path sound;
  std::int64_t frames = 0;
};

std::vector<Take> read_day(const fs::path& folder) {
  std::ifstream manifest(folder / "manifest.tsv");
  std::vector<Take> takes;
  std::string camera, sound, timebase, ntsc;
  std::int64_t frames = 0;
  while (manifest >> camera >> sound >> timebase >> ntsc >> frames) {
    takes.push_back({folder / camera, folder / sound, frames});
  }
  return takes;
}

double since(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

struct DayResult {
  double total = 0.0;
  double per_camera = 0.0;
  bool all_found = true;
};

DayResult run_day(const std::vector<Take>& all, std::size_t count) {
  const std::vector<Take> takes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
  const auto begin = std::chrono::steady_clock::now();
  std::vector<fs::path> sounds;
  for (const Take& take : takes) {
    sounds.push_back(take.sound);
  }
  const SoundIndex index = SoundIndex::build(sounds);
  const double build = since(begin);
  const auto matching = std::chrono::steady_clock::now();
  DayResult result;
  for (std::size_t i = 0; i < takes.size(); ++i) {
    const auto outcome = index.match(takes[i].camera, PictureRate{25, false});
    if (!outcome.match || outcome.match->sound != i || outcome.match->frames != takes[i].frames) {
      result.all_found = false;
      std::printf("  %s: %s\n", takes[i].camera.filename().c_str(),
                  outcome.match ? "wrong take or offset" : outcome.reason.c_str());
    }
  }
  result.per_camera = since(matching) / static_cast<double>(takes.size());
  result.total = since(begin);
  std::printf(
      "%4zu takes: index %6.2f s (%zu landmarks, %.1f MB), %6.1f ms per camera clip, "
      "%6.2f s in all, %s\n",
      count, build, index.fingerprints().size(),
      static_cast<double>(index.fingerprints().memory_bytes()) / 1e6, result.per_camera * 1e3,
      result.total, result.all_found ? "every take on its own sound" : "NOT ALL FOUND");
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(TANDREL_SOUND_DAY_DIR);
  if (folder.string().find('\'') != std::string::npos) {
    std::fprintf(stderr, "sound_index_bench: a folder name with a quote is not supported\n");
    return 2;
  }
  const std::string make = std::string(TANDREL_SOURCE_DIR) +
                           "/scripts/make-sound-test-media.sh --day 200 '" + folder.string() + "'";
  std::printf("making the day of 200 takes in %s (once)...\n", folder.c_str());
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "sound_index_bench: the media could not be made\n");
    return 2;
  }
  const std::vector<Take> takes = read_day(folder);
  if (takes.size() < 200) {
    std::fprintf(stderr, "sound_index_bench: %s holds %zu takes, not 200\n", folder.c_str(),
                 takes.size());
    return 2;
  }
  const DayResult forty = run_day(takes, 40);
  double fastest = 1e9;
  double slowest = 0.0;
  bool all_found = forty.all_found;
  for (const std::size_t count : {50u, 100u, 200u}) {
    const DayResult day = run_day(takes, count);
    fastest = std::min(fastest, day.per_camera);
    slowest = std::max(slowest, day.per_camera);
    all_found = all_found && day.all_found;
  }
  std::printf(
      "day of 40 takes: %.1f s (%s a minute); time per camera clip from 50 to 200 takes: "
      "x%.2f (%s 1.5)\n",
      forty.total, forty.total < 60.0 ? "under" : "OVER", slowest / fastest,
      slowest / fastest <= 1.5 ? "within" : "NOT WITHIN");
  return all_found && forty.total < 60.0 && slowest / fastest <= 1.5 ? 0 : 1;
}
