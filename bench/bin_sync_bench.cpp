// The whole `tandrel bins` process against libxml2 alone, on a generated
// project of 10,000 picture and 10,000 sound clips (two cameras, two-track
// sound, most takes matched), in both dialects:
//   floor     a process of libxml2 alone parsing the file, deep-copying the
//             document and serialising the copy: what any tool that edits the
//             file pays;
//   bins      the tandrel program syncing the file (load, catalogue, match,
//             merge, serialise, save; the trace off);
//   bins+mc   the same with multiclips of up to 4 angles.
// Every measurement is a fresh process, timed by the processor time (user
// and system) the system reports for it, so that the memory a run takes from
// the system counts and no run inherits a warm heap from another; the best
// of several runs counts.
// The generator spreads the pictures over the sound takes, so with as many
// sound clips as picture clips most takes are seen by one camera and few
// multiclips form; `--sounds 5000` gives every take both cameras (5,000
// multiclips) for the multiclip measurement. Prints the times and the
// ratios to the floor (targets: bins at most 2x, bins+mc at most 3x).
//
//   bin_sync_bench [--pictures N] [--sounds M] [--repeat R] [--dialect fcp7|premiere]
//   bin_sync_bench --floor FILE      (the floor process itself)
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/process_cost.h"
#include "bench/project_generator.h"

namespace {

namespace fs = std::filesystem;

// libxml2 alone, with the parser options the engine uses. Like tandrel, it
// leaves its documents to the end of the process.
int libxml2_floor(const char* path) {
  xmlDocPtr doc =
      xmlReadFile(path, nullptr, XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NODICT);
  if (doc == nullptr) {
    std::fprintf(stderr, "libxml2 could not parse %s\n", path);
    return 1;
  }
  xmlDocPtr copy = xmlCopyDoc(doc, 1);
  xmlChar* memory = nullptr;
  int size = 0;
  xmlDocDumpFormatMemoryEnc(copy, &memory, &size, "UTF-8", 0);
  if (size <= 0) {
    std::fprintf(stderr, "libxml2 serialised nothing\n");
    return 1;
  }
  return 0;
}

// The processor seconds a program used, or none when it did not succeed.
std::optional<double> process_seconds(const std::vector<std::string>& arguments) {
  const auto cost = tandrel::bench::run_process(arguments);
  return cost ? std::optional<double>(cost->cpu) : std::nullopt;
}

// The report's summary: the lines before the first line about a clip.
std::string summary_of(const std::string& report) {
  std::string summary;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line) && !line.empty() && line.front() != '"';) {
    summary += "    " + line + "\n";
  }
  return summary;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--floor") {
    return libxml2_floor(argv[2]);
  }
  std::int64_t pictures = 10'000;
  std::int64_t sounds = 10'000;
  int repeat = 3;
  std::string only_dialect;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const std::string value = argv[i + 1];
    if (option == "--pictures") {
      pictures = std::atoll(value.c_str());
    } else if (option == "--sounds") {
      sounds = std::atoll(value.c_str());
    } else if (option == "--repeat") {
      repeat = std::max(1, std::atoi(value.c_str()));
    } else if (option == "--dialect" && (value == "fcp7" || value == "premiere")) {
      only_dialect = value;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--pictures N] [--sounds M] [--repeat R] [--dialect fcp7|premiere]\n",
                   argv[0]);
      return 2;
    }
  }
  const std::string tandrel = TANDREL_CLI_PATH;
  if (tandrel.empty()) {
    std::fprintf(stderr, "this benchmark times the tandrel program: build it too\n");
    return 2;
  }
  const std::string self = fs::canonical("/proc/self/exe").string();
  const fs::path folder =
      fs::temp_directory_path() / ("tandrel-bin-sync-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);

  int status = 0;
  using tandrel::bench::Dialect;
  for (const Dialect dialect : {Dialect::fcp7, Dialect::premiere}) {
    const std::string name = dialect == Dialect::fcp7 ? "fcp7" : "premiere";
    if (!only_dialect.empty() && only_dialect != name) {
      continue;
    }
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
    const fs::path input = folder / (name + ".xml");
    const fs::path output = folder / (name + "_synced.xml");
    const fs::path report = folder / (name + "_report.txt");
    {
      const tandrel::bench::GeneratedProject project = tandrel::bench::generate_project(options);
      std::ofstream out(input, std::ios::binary);
      out << project.text;
      const auto& summary = project.layout.summary;
      std::printf("%s: %lld picture clips (%lld with sound), %lld sound clips, %.1f MB\n",
                  name.c_str(), static_cast<long long>(summary.picture_clips),
                  static_cast<long long>(summary.matched_pictures),
                  static_cast<long long>(summary.sound_clips),
                  static_cast<double>(project.text.size()) / 1e6);
    }
    const std::vector<std::string> bins_run = {tandrel, "bins",     input.string(),  "-o",
                                               output,  "--report", report.string(), "--quiet"};
    std::vector<std::string> bins_mc_run = bins_run;
    bins_mc_run.insert(bins_mc_run.end(), {"--multiclips", "4"});

    // The runs take turns, so that a machine that slows down or speeds up
    // meanwhile moves every measurement alike; the best run of each counts.
    double floor = std::numeric_limits<double>::max();
    double bins = floor;
    double bins_mc = floor;
    std::string bins_report;
    std::string bins_mc_report;
    bool failed = false;
    for (int i = 0; i < repeat && !failed; ++i) {
      const auto floor_run = process_seconds({self, "--floor", input.string()});
      const auto bins_run_seconds = process_seconds(bins_run);
      bins_report = tandrel::bench::read_text_file(report);
      const auto bins_mc_run_seconds = process_seconds(bins_mc_run);
      bins_mc_report = tandrel::bench::read_text_file(report);
      failed = !floor_run || !bins_run_seconds || !bins_mc_run_seconds;
      if (!failed) {
        floor = std::min(floor, *floor_run);
        bins = std::min(bins, *bins_run_seconds);
        bins_mc = std::min(bins_mc, *bins_mc_run_seconds);
      }
    }
    if (failed) {
      status = 1;
      continue;
    }
    std::printf("  report:\n%s", summary_of(bins_report).c_str());
    std::printf("  with multiclips:\n%s", summary_of(bins_mc_report).c_str());
    std::printf("  floor (libxml2 parse + deep copy + serialise): %8.3f s\n", floor);
    std::printf(
        "  tandrel bins:                                  %8.3f s  %.2fx floor (target 2x)\n", bins,
        bins / floor);
    std::printf(
        "  tandrel bins --multiclips 4:                   %8.3f s  %.2fx floor (target 3x)\n",
        bins_mc, bins_mc / floor);
    if (bins > 2 * floor || bins_mc > 3 * floor) {
      status = 1;
    }
  }
  fs::remove_all(folder);
  return status;
}
