// The whole `tandrel sequence` process beside the floor process, on a
// generated project whose cut sequence holds 5,000 clip items on two camera
// tracks over 2,000 two-channel sound clips (and 2,000 picture clips of two
// cameras), and on the fourfold project (20,000 clip items, 8,000 sound and
// 8,000 picture clips):
//   floor     the floor program (parse, deep copy, serialise and write the
//             file with libxml2 alone), built with the benchmarks from the
//             shared benchmark folder's C source;
//   sequence  the tandrel program syncing the sequence (load, catalogue,
//             match, build the tracks, write back, serialise, save).
// Whole processes take turns; each is timed by the wall clock and its peak
// memory read from the system, and the best of the runs counts. Prints the
// figures and the ratios (targets: sequence at most 2x the floor in time and
// memory; the fourfold project at most 4.4x the time of the single one).
//
// The processor time (user + system) and its ratio are printed too.
//
//   sequence_sync_bench [--clipitems N] [--sounds M] [--repeat R] [--floor PROGRAM]
//                       [--tandrel PATH]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/process_cost.h"
#include "bench/project_generator.h"

namespace {

namespace fs = std::filesystem;

using tandrel::bench::best_cost;
using tandrel::bench::ProcessCost;
using tandrel::bench::read_text_file;
using tandrel::bench::run_process;

// The report's summary: the lines before the first line about a clip.
std::string summary_of(const std::string& report) {
  std::string summary;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line) && !line.empty() && line.front() != '0';) {
    summary += "    " + line + "\n";
  }
  return summary;
}

struct Measured {
  ProcessCost floor;
  ProcessCost sequence;
  std::string report;
};

std::optional<Measured> measure(const std::string& tandrel, const std::string& floor_program,
                                const fs::path& folder, std::int64_t clipitems, std::int64_t sounds,
                                int repeat) {
  tandrel::bench::ProjectOptions options;
  options.dialect = tandrel::bench::Dialect::fcp7;
  options.pictures = sounds;
  options.sounds = sounds;
  options.cameras = 2;
  options.sound_tracks = 2;
  options.camera_tracks = 2;
  options.sequence_clipitems = clipitems;
  if (const auto problem = tandrel::bench::check_options(options)) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    return std::nullopt;
  }
  const std::string stem = "sequence_" + std::to_string(clipitems);
  const fs::path input = folder / (stem + ".xml");
  const fs::path output = folder / (stem + "_synced.xml");
  const fs::path floor_output = folder / (stem + "_floor.xml");
  const fs::path report = folder / (stem + "_report.txt");
  {
    const tandrel::bench::GeneratedProject project = tandrel::bench::generate_project(options);
    std::ofstream out(input, std::ios::binary);
    out << project.text;
    std::printf("%lld clip items, %lld picture clips, %lld sound clips, %.1f MB\n",
                static_cast<long long>(clipitems),
                static_cast<long long>(project.layout.summary.picture_clips),
                static_cast<long long>(project.layout.summary.sound_clips),
                static_cast<double>(project.text.size()) / 1e6);
  }
  const std::vector<std::string> floor_run = {floor_program, input.string(), floor_output.string()};
  const std::vector<std::string> sequence_run = {
      tandrel,         "sequence", input.string(),  "-o",
      output.string(), "--report", report.string(), "--quiet"};
  std::vector<ProcessCost> floor_costs;
  std::vector<ProcessCost> sequence_costs;
  for (int i = 0; i < repeat; ++i) {
    const auto floor_cost = run_process(floor_run);
    const auto sequence_cost = run_process(sequence_run);
    if (!floor_cost || !sequence_cost) {
      return std::nullopt;
    }
    floor_costs.push_back(*floor_cost);
    sequence_costs.push_back(*sequence_cost);
  }
  Measured measured{best_cost(floor_costs), best_cost(sequence_costs), read_text_file(report)};
  std::printf("  report:\n%s", summary_of(measured.report).c_str());
  std::printf("  floor:            %8.3f s  %8.3f s cpu  %8.1f MB\n", measured.floor.wall,
              measured.floor.cpu, measured.floor.peak_mb);
  std::printf(
      "  tandrel sequence: %8.3f s  %8.3f s cpu  %8.1f MB  %.2fx time, %.2fx cpu, %.2fx memory "
      "(target 2x)\n",
      measured.sequence.wall, measured.sequence.cpu, measured.sequence.peak_mb,
      measured.sequence.wall / measured.floor.wall, measured.sequence.cpu / measured.floor.cpu,
      measured.sequence.peak_mb / measured.floor.peak_mb);
  return measured;
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t clipitems = 5'000;
  std::int64_t sounds = 2'000;
  int repeat = 3;
  std::string floor_program = TANDREL_FLOOR_PATH;
  std::string tandrel = TANDREL_CLI_PATH;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const std::string value = argv[i + 1];
    if (option == "--clipitems") {
      clipitems = std::atoll(value.c_str());
    } else if (option == "--sounds") {
      sounds = std::atoll(value.c_str());
    } else if (option == "--repeat") {
      repeat = std::max(1, std::atoi(value.c_str()));
    } else if (option == "--floor") {
      floor_program = value;
    } else if (option == "--tandrel") {
      tandrel = value;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--clipitems N] [--sounds M] [--repeat R] [--floor PROGRAM] "
                   "[--tandrel PATH]\n",
                   argv[0]);
      return 2;
    }
  }
  if (tandrel.empty()) {
    std::fprintf(stderr, "this benchmark times the tandrel program: build it too\n");
    return 2;
  }
  const fs::path folder =
      fs::temp_directory_path() / ("tandrel-sequence-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);

  int status = 0;
  const auto single = measure(tandrel, floor_program, folder, clipitems, sounds, repeat);
  const auto fourfold = measure(tandrel, floor_program, folder, 4 * clipitems, 4 * sounds, repeat);
  if (!single || !fourfold) {
    status = 1;
  } else {
    const double growth = fourfold->sequence.wall / single->sequence.wall;
    std::printf("fourfold project: %.2fx the time (target at most 4.4x)\n", growth);
    if (single->sequence.wall > 2 * single->floor.wall ||
        single->sequence.peak_mb > 2 * single->floor.peak_mb || growth > 4.4) {
      status = 1;
    }
  }
  fs::remove_all(folder);
  return status;
}
