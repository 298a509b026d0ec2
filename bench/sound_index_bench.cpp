// Sync by sound over whole days without timecode, through the fingerprint
// index: generated days of 40, 50, 100 and 200 takes (20 s of speech over
// room tone each, its camera holding 10 s of it, noisier, at the other
// sample rate), made once by scripts/make-sound-test-media.sh. For each day:
// the time to build the index and to sync every camera clip, whether each
// found its own take to the frame, and the index's memory; then the
// processor time per camera clip (decoding, fingerprint, lookup and
// correlation of the candidates) of the same 40 camera clips against the
// days of 50, 100 and 200, which should stay flat as the day grows, and the
// day of 40 takes should take under a minute in all.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

double processor_seconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

struct Day {
  std::size_t count = 0;
  SoundIndex index;
  double total = 0.0;
  bool all_found = true;
  std::vector<double> per_camera;  // processor time of each timing round
};

// Builds the day's index and syncs every camera clip of it, in full.
Day run_day(const std::vector<Take>& all, std::size_t count) {
  const auto begin = std::chrono::steady_clock::now();
  std::vector<fs::path> sounds;
  for (std::size_t i = 0; i < count; ++i) {
    sounds.push_back(all[i].sound);
  }
  Day day{count, SoundIndex::build(sounds), 0.0, true, {}};
  const double build = since(begin);
  for (std::size_t i = 0; i < count; ++i) {
    const auto outcome = day.index.match(all[i].camera, PictureRate{25, false});
    if (!outcome.match || outcome.match->sound != i || outcome.match->frames != all[i].frames) {
      day.all_found = false;
      std::printf("  %s: %s\n", all[i].camera.filename().c_str(),
                  outcome.match ? "wrong take or offset" : outcome.reason.c_str());
    }
  }
  day.total = since(begin);
  std::printf("%4zu takes: index %6.2f s (%zu landmarks, %.1f MB), %6.2f s in all, %s\n", count,
              build, day.index.fingerprints().size(),
              static_cast<double>(day.index.fingerprints().memory_bytes()) / 1e6, day.total,
              day.all_found ? "every take on its own sound" : "NOT ALL FOUND");
  return day;
}

// The processor time per camera clip of syncing the first `cameras` camera
// clips (the same ones for every day) through the day's index.
double time_cameras(const Day& day, const std::vector<Take>& all, std::size_t cameras) {
  const double begin = processor_seconds();
  for (std::size_t i = 0; i < cameras; ++i) {
    static_cast<void>(day.index.match(all[i].camera, PictureRate{25, false}));
  }
  return (processor_seconds() - begin) / static_cast<double>(cameras);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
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
  const Day forty = run_day(takes, 40);
  std::vector<Day> days;
  bool all_found = forty.all_found;
  for (const std::size_t count : {50u, 100u, 200u}) {
    days.push_back(run_day(takes, count));
    all_found = all_found && days.back().all_found;
  }
  // The same 40 camera clips against each day, the days taking turns, so
  // that what else the machine does falls on all of them alike.
  for (int round = 0; round < 3; ++round) {
    for (Day& day : days) {
      day.per_camera.push_back(time_cameras(day, takes, 40));
    }
  }
  double fastest = 1e9;
  double slowest = 0.0;
  for (const Day& day : days) {
    const double per_camera = median(day.per_camera);
    std::printf("%4zu takes: %5.1f ms of processor time per camera clip (median of 3 rounds)\n",
                day.count, per_camera * 1e3);
    fastest = std::min(fastest, per_camera);
    slowest = std::max(slowest, per_camera);
  }
  std::printf(
      "day of 40 takes: %.1f s (%s a minute); time per camera clip from 50 to 200 takes: x%.2f "
      "(%s 1.5)\n",
      forty.total, forty.total < 60.0 ? "under" : "OVER", slowest / fastest,
      slowest / fastest <= 1.5 ? "within" : "NOT WITHIN");
  return all_found && forty.total < 60.0 && slowest / fastest <= 1.5 ? 0 : 1;
}
