// A whole day without timecode through tandrel's bin sync: a generated day of
// 40 takes (20 s of speech each, its camera holding 10 s of it), made once by
// scripts/make-sound-test-media.sh, in a project whose camera clips all claim
// one wrong timecode. The run syncs every camera by sound alone (the
// fingerprint index picks the takes to correlate) and must put every take on
// its own sound to the frame, in under a minute. Build it with
// BUILD_TYPE=Release.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/sound_project.h"
#include "engine/base/operation_host.h"
#include "engine/session/session.h"
#include "engine/trace/trace.h"

namespace {

namespace fs = std::filesystem;
using namespace pairloom;

struct Take {
  std::string camera;
  std::string sound;
  std::int64_t frames = 0;
};

std::vector<Take> read_manifest(const fs::path& folder) {
  std::ifstream file(folder / "manifest.tsv");
  std::vector<Take> takes;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    Take take;
    std::string timebase;
    std::string ntsc;
    fields >> take.camera >> take.sound >> timebase >> ntsc >> take.frames;
    takes.push_back(take);
  }
  return takes;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(TANDREL_SOUND_DAY40_DIR);
  if (folder.string().find('\'') != std::string::npos) {
    std::fprintf(stderr, "sound_day_sync_bench: a folder name with a quote is not supported\n");
    return 2;
  }
  const std::string make = std::string(TANDREL_SOURCE_DIR) +
                           "/scripts/make-sound-test-media.sh --day 40 '" + folder.string() + "'";
  std::printf("making the day of 40 takes in %s (once)...\n", folder.c_str());
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "sound_day_sync_bench: the media could not be made\n");
    return 2;
  }
  const std::vector<Take> takes = read_manifest(folder);
  std::vector<tandrel::bench::ProjectClip> cameras;
  std::vector<tandrel::bench::ProjectClip> sounds;
  for (std::size_t i = 0; i < takes.size(); ++i) {
    const auto n = static_cast<std::int64_t>(i);
    sounds.push_back({takes[i].sound, 25, false, 500, 90000 + n * 1500});
    // Every camera claims the same wrong minute.
    cameras.push_back({takes[i].camera, 25, false, 250, 90000 + 20 * 1500});
  }
  const fs::path project = folder / "day.xml";
  std::ofstream(project) << tandrel::bench::sound_project("day", cameras, sounds);

  trace::set_sink({});
  const auto begin = std::chrono::steady_clock::now();
  OperationHost silent;
  session::OpeningSettings opening;
  opening.by_sound = session::BySound::only;
  session::OpenOutcome opened = session::open(project.string(), opening, silent);
  if (opened.kind != session::OpenKind::catalogued) {
    std::fprintf(stderr, "sound_day_sync_bench: the project did not open\n");
    return 2;
  }
  session::SyncSettings settings;
  settings.by_sound = session::BySound::only;
  settings.media_roots = {"/sound-media/day=" + folder.string()};
  const session::BinSyncResult result = std::move(*opened.session).sync_bins(settings, silent);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

  std::size_t right = 0;
  for (std::size_t i = 0; i < takes.size() && i < result.clips.size(); ++i) {
    const bins::ClipOutcome& clip = result.clips[i];
    const bool on_its_own = clip.kind == bins::ClipOutcomeKind::synced &&
                            clip.sound_name == takes[i].sound.substr(0, takes[i].sound.find('.')) &&
                            clip.sync_offset == -takes[i].frames;
    right += on_its_own ? 1 : 0;
    if (!on_its_own) {
      std::printf("  %s: %s\n", takes[i].camera.c_str(), clip.line.c_str());
    }
  }
  std::printf(
      "day of %zu takes, every camera timecode wrong, synced by sound: %.1f s; %zu of %zu "
      "takes on their own sound to the frame; the check found %zu faults\n",
      takes.size(), seconds, right, takes.size(), result.findings.size());
  const bool held = right == takes.size() && result.findings.empty() && seconds < 60.0;
  return held ? 0 : 1;
}
