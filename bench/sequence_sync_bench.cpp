// The whole `tandrel sequence` process beside the floor process, on a
// generated project whose cut sequence holds 5,000 clip items on two camera
// tracks over 2,000 two-channel sound clips (and 2,000 picture clips of two
// cameras), and on the fourfold project (20,000 clip items, 8,000 sound and
// 8,000 picture clips):
//   floor     the floor program (parse, deep copy, serialise and write the
//             file with libxml2 alone), built by this benchmark from its C
//             source with the system's C compiler;
//   sequence  the tandrel program syncing the sequence (load, catalogue,
//             match, build the tracks, write back, serialise, save).
// Whole processes take turns; each is timed by the wall clock and its peak
// memory read from the system, and the best of the runs counts. Prints the
// figures and the ratios (targets: sequence at most 2x the floor in time and
// memory; the fourfold project at most 4.4x the time of the single one).
//
//   sequence_sync_bench [--clipitems N] [--sounds M] [--repeat R] [--floor-source FILE]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/project_generator.h"

namespace {

namespace fs = std::filesystem;

struct ProcessCost {
  double seconds = 0;  // wall clock
  double peak_mb = 0;  // largest resident set
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a program to its end; its cost, or none when it could not run or did
// not succeed.
std::optional<ProcessCost> run_process(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) {
    return std::nullopt;
  }
  if (child == 0) {
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s did not succeed\n", arguments.front().c_str());
    return std::nullopt;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  return ProcessCost{elapsed.count(), static_cast<double>(usage.ru_maxrss) / 1024.0};
}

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
  ProcessCost floor{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  ProcessCost sequence{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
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
  Measured measured;
  for (int i = 0; i < repeat; ++i) {
    const auto floor_cost = run_process(floor_run);
    const auto sequence_cost = run_process(sequence_run);
    if (!floor_cost || !sequence_cost) {
      return std::nullopt;
    }
    measured.floor.seconds = std::min(measured.floor.seconds, floor_cost->seconds);
    measured.floor.peak_mb = std::min(measured.floor.peak_mb, floor_cost->peak_mb);
    measured.sequence.seconds = std::min(measured.sequence.seconds, sequence_cost->seconds);
    measured.sequence.peak_mb = std::min(measured.sequence.peak_mb, sequence_cost->peak_mb);
  }
  measured.report = read_file(report);
  std::printf("  report:\n%s", summary_of(measured.report).c_str());
  std::printf("  floor:            %8.3f s  %8.1f MB\n", measured.floor.seconds,
              measured.floor.peak_mb);
  std::printf("  tandrel sequence: %8.3f s  %8.1f MB  %.2fx time, %.2fx memory (target 2x)\n",
              measured.sequence.seconds, measured.sequence.peak_mb,
              measured.sequence.seconds / measured.floor.seconds,
              measured.sequence.peak_mb / measured.floor.peak_mb);
  return measured;
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t clipitems = 5'000;
  std::int64_t sounds = 2'000;
  int repeat = 3;
  std::string floor_source = TANDREL_FLOOR_SOURCE;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const std::string value = argv[i + 1];
    if (option == "--clipitems") {
      clipitems = std::atoll(value.c_str());
    } else if (option == "--sounds") {
      sounds = std::atoll(value.c_str());
    } else if (option == "--repeat") {
      repeat = std::max(1, std::atoi(value.c_str()));
    } else if (option == "--floor-source") {
      floor_source = value;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--clipitems N] [--sounds M] [--repeat R] [--floor-source FILE]\n",
                   argv[0]);
      return 2;
    }
  }
  const std::string tandrel = TANDREL_CLI_PATH;
  if (tandrel.empty()) {
    std::fprintf(stderr, "this benchmark times the tandrel program: build it too\n");
    return 2;
  }
  if (!fs::exists(floor_source)) {
    std::fprintf(stderr, "no floor source at %s (give --floor-source)\n", floor_source.c_str());
    return 2;
  }
  const fs::path folder =
      fs::temp_directory_path() / ("tandrel-sequence-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path floor_program = folder / "floor";
  const std::string compile = "cc -O2 '" + floor_source + "' -o '" + floor_program.string() +
                              "' $(xml2-config --cflags --libs)";
  if (std::system(compile.c_str()) != 0) {
    std::fprintf(stderr, "could not build the floor: %s\n", compile.c_str());
    fs::remove_all(folder);
    return 2;
  }

  int status = 0;
  const auto single = measure(tandrel, floor_program, folder, clipitems, sounds, repeat);
  const auto fourfold = measure(tandrel, floor_program, folder, 4 * clipitems, 4 * sounds, repeat);
  if (!single || !fourfold) {
    status = 1;
  } else {
    const double growth = fourfold->sequence.seconds / single->sequence.seconds;
    std::printf("fourfold project: %.2fx the time (target at most 4.4x)\n", growth);
    if (single->sequence.seconds > 2 * single->floor.seconds ||
        single->sequence.peak_mb > 2 * single->floor.peak_mb || growth > 4.4) {
      status = 1;
    }
  }
  fs::remove_all(folder);
  return status;
}
