// The whole of tandrel bins against libxml2 alone, on a generated project of
// 10,000 picture and 10,000 sound clips (two cameras, two-track sound, most
// takes matched), in both dialects:
//   floor     libxml2 parsing the file, deep-copying the document and
//             serialising the copy: what any tool that edits the file pays;
//   bins      load, catalogue, match and merge every clip, serialise, save
//             (the trace off), as `tandrel bins` does;
//   bins+mc   the same with multiclips of up to 4 angles.
// Each is timed several times in processor time; the best time counts.
// The generator spreads the pictures over the sound takes, so with as many
// sound clips as picture clips most takes are seen by one camera and few
// multiclips form; `--sounds 5000` gives every take both cameras (5,000
// multiclips) for the multiclip measurement. Prints the times and the
// ratios to the floor (targets: bins at most 2x, bins+mc at most 3x).
//
//   bin_sync_bench [--pictures N] [--sounds M] [--repeat R]
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "bench/project_generator.h"
#include "engine/sync_engine.h"
#include "engine/trace/trace.h"

namespace {

namespace fs = std::filesystem;

// Processor time of this process (user and system), which other programs
// running on the machine disturb much less than the time on the clock.
double cpu_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double best_seconds(int repeat, const std::function<void()>& work) {
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < repeat; ++i) {
    const double start = cpu_seconds();
    work();
    best = std::min(best, cpu_seconds() - start);
  }
  return best;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// libxml2 alone, with the parser options the engine uses.
void libxml2_floor(const fs::path& path) {
  const std::string text = read_file(path);
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NODICT);
  if (doc == nullptr) {
    std::fprintf(stderr, "libxml2 could not parse %s\n", path.c_str());
    std::exit(1);
  }
  xmlDocPtr copy = xmlCopyDoc(doc, 1);
  xmlChar* memory = nullptr;
  int size = 0;
  xmlDocDumpFormatMemoryEnc(copy, &memory, &size, "UTF-8", 0);
  if (size <= 0) {
    std::fprintf(stderr, "libxml2 serialised nothing\n");
    std::exit(1);
  }
  xmlFree(memory);
  xmlFreeDoc(copy);
  xmlFreeDoc(doc);
}

struct RunCounts {
  std::size_t pictures = 0;
  std::size_t sounds = 0;
  std::string message;
  // Seconds of each phase: loading and cataloguing, the run (serialising
  // included), saving.
  double catalogue = 0;
  double run = 0;
  double save = 0;
};

double since(double start) {
  return cpu_seconds() - start;
}

RunCounts tandrel_bins(const fs::path& input, const fs::path& output, bool multiclips) {
  pairloom::SyncEngine engine;
  engine.gui_enabled = false;
  engine.cocoa_dialog.clear();
  engine.make_multiclips = multiclips;
  engine.number_of_multiclip_angles = 4;
  double start = cpu_seconds();
  engine.parse_bins_xml(input.string());
  const double catalogue = since(start);
  if (engine.refusal || engine.load_error || !engine.xml) {
    std::fprintf(stderr, "the project was not accepted\n");
    std::exit(1);
  }
  start = cpu_seconds();
  engine.tandrel_bins();
  const double run = since(start);
  start = cpu_seconds();
  if (!engine.new_xml || engine.save_xml_file(output.string(), *engine.new_xml)) {
    std::fprintf(stderr, "the run left nothing to save\n");
    std::exit(1);
  }
  return {engine.bin_video_clips.size(),
          engine.bin_audio_clips.size(),
          engine.report ? engine.report->message : "",
          catalogue,
          run,
          since(start)};
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t pictures = 10'000;
  std::int64_t sounds = 10'000;
  int repeat = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const long long value = std::atoll(argv[i + 1]);
    if (option == "--pictures") {
      pictures = value;
    } else if (option == "--sounds") {
      sounds = value;
    } else if (option == "--repeat") {
      repeat = std::max(1, static_cast<int>(value));
    } else {
      std::fprintf(stderr, "usage: %s [--pictures N] [--sounds M] [--repeat R]\n", argv[0]);
      return 2;
    }
  }
  pairloom::trace::set_sink({});
  const fs::path folder =
      fs::temp_directory_path() / ("tandrel-bin-sync-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);

  int status = 0;
  using tandrel::bench::Dialect;
  for (const Dialect dialect : {Dialect::fcp7, Dialect::premiere}) {
    tandrel::bench::ProjectOptions options;
    options.dialect = dialect;
    options.pictures = pictures;
    options.sounds = sounds;
    options.cameras = 2;
    options.sound_tracks = 2;
    options.camera_tracks = 2;
    if (const auto problem = tandrel::bench::check_options(options)) {
      std::fprintf(stderr, "%s\n", problem->c_str());
      return 2;
    }
    const tandrel::bench::GeneratedProject project = tandrel::bench::generate_project(options);
    const char* name = dialect == Dialect::fcp7 ? "fcp7" : "premiere";
    const fs::path input = folder / (std::string(name) + ".xml");
    const fs::path output = folder / (std::string(name) + "_synced.xml");
    {
      std::ofstream out(input, std::ios::binary);
      out << project.text;
    }
    const auto& summary = project.layout.summary;
    std::printf("%s: %lld picture clips (%lld with sound), %lld sound clips, %.1f MB\n", name,
                static_cast<long long>(summary.picture_clips),
                static_cast<long long>(summary.matched_pictures),
                static_cast<long long>(summary.sound_clips),
                static_cast<double>(project.text.size()) / 1e6);

    RunCounts counts;
    RunCounts counts_mc;
    const double floor = best_seconds(repeat, [&] { libxml2_floor(input); });
    const double bins = best_seconds(repeat, [&] { counts = tandrel_bins(input, output, false); });
    const double bins_mc =
        best_seconds(repeat, [&] { counts_mc = tandrel_bins(input, output, true); });
    std::printf("  report: %s", counts.message.c_str());
    std::printf("  with multiclips: %s", counts_mc.message.c_str());
    std::printf("  floor (libxml2 parse + deep copy + serialise): %8.3f s\n", floor);
    std::printf(
        "  tandrel bins:                                  %8.3f s  %.2fx floor (target 2x)\n", bins,
        bins / floor);
    std::printf(
        "  tandrel bins --multiclips 4:                   %8.3f s  %.2fx floor (target 3x)\n",
        bins_mc, bins_mc / floor);
    std::printf(
        "  phases of the last runs (catalogue, run, save): %.3f, %.3f, %.3f s; with "
        "multiclips %.3f, %.3f, %.3f s\n",
        counts.catalogue, counts.run, counts.save, counts_mc.catalogue, counts_mc.run,
        counts_mc.save);
    if (bins > 2 * floor || bins_mc > 3 * floor) {
      status = 1;
    }
  }
  fs::remove_all(folder);
  return status;
}
