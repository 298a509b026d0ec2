// `tandrel bins` on the generated dailies projects of ../shared/bench against
// the floor process built from ../shared/bench/floor.c (libxml2 alone parses
// the file, deep-copies the document, serialises the copy and writes it: the
// work no syncing run can skip).
//
// Every measurement is a whole process, run in turns: floor, `tandrel bins IN
// -o OUT --quiet`, the same with `--multiclips 4`, five times (--pairs), and
// the median of each counts. For each it prints the wall-clock time, the
// processor time (user + system, and the system part on its own) and the peak
// memory (resident set) that the system reports for the child, and the ratios
// to the floor. --growth runs dailies-3k, -12k and -48k and prints what each
// fourfold step costs: for the floor and each run of tandrel, how much its
// wall, processor time and peak memory grew, and for tandrel that growth
// divided by the floor's in the same turns (wall shown; processor time and
// memory are the steadier figures on a shared machine). A ratio of 1.00x
// grows as the floor does.
//
// The system part is mostly the kernel clearing the pages a process asks for.
// On a virtual machine whose host takes back the memory a process gave up,
// that costs far more for pages the host must provide again than for pages a
// process finished a moment earlier left behind, so a process's time depends
// on what ran just before it. --settle SECONDS waits that long before every
// process, so that each starts from the same state of memory.
//
//   dailies_sync_bench [--project 3k|12k|48k|FILE] [--growth] [--pairs N]
//                      [--tandrel PATH] [--no-multiclips] [--folder DIR]
//                      [--settle SECONDS] [--no-finder | --finder-only]
//
// Then, on dailies-12k with camera B an hour off (every picture timecode of
// a reel whose name begins with "B" an hour later; written beside the
// project on first use), it prints the offset finder's share of the run: the
// finder's own time, measured inside a session run of the same project, over
// the median processor time of whole `tandrel bins` processes on it, and over
// that session run. --no-finder leaves this out; --finder-only does only this.
//
// The projects are unpacked with xz (xz-utils) into --folder (the build
// folder's bench/ by default) the first time they are needed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/process_cost.h"
#include "engine/base/operation_host.h"
#include "engine/session/session.h"
#include "engine/trace/trace.h"

namespace {

namespace fs = std::filesystem;

using tandrel::bench::median_cost;
using tandrel::bench::ProcessCost;
using tandrel::bench::run_process;

// The unpacked project: FILE as given, or dailies-<size>.xml unpacked from
// the shared folder into `folder` when it is not there yet.
std::optional<fs::path> project_file(const std::string& name, const fs::path& folder) {
  if (name != "3k" && name != "12k" && name != "48k") {
    return fs::path(name);
  }
  const fs::path unpacked = folder / ("dailies-" + name + ".xml");
  const fs::path packed = fs::path(TANDREL_SHARED_BENCH_DIR) / ("dailies-" + name + ".xml.xz");
  std::error_code error;
  if (fs::exists(unpacked, error)) {
    return unpacked;
  }
  std::printf("unpacking %s into %s\n", packed.c_str(), unpacked.c_str());
  std::fflush(stdout);
  const fs::path partial = unpacked.string() + ".part";
  if (!run_process({"xz", "-dc", packed.string()}, partial.string())) {
    std::fprintf(stderr, "could not unpack %s (xz-utils installed?)\n", packed.c_str());
    fs::remove(partial, error);
    return std::nullopt;
  }
  fs::rename(partial, unpacked);
  return unpacked;
}

struct Medians {
  ProcessCost floor;
  ProcessCost bins;
  std::optional<ProcessCost> bins_mc;
};

void print_line(const char* what, const ProcessCost& cost, const ProcessCost* floor) {
  std::printf("  %-30s %8.2f s wall %8.2f s cpu (%6.2f s system) %9.0f MB", what, cost.wall,
              cost.cpu, cost.system, cost.peak_mb);
  if (floor != nullptr) {
    std::printf("   %5.2fx %5.2fx %5.2fx", cost.wall / floor->wall, cost.cpu / floor->cpu,
                cost.peak_mb / floor->peak_mb);
  }
  std::printf("\n");
}

std::string turn_text(const char* what, const ProcessCost& cost) {
  char text[160];
  std::snprintf(text, sizeof text, "%s %.2f s / %.2f s cpu (%.2f s system) / %.0f MB", what,
                cost.wall, cost.cpu, cost.system, cost.peak_mb);
  return text;
}

struct Turns {
  int pairs = 5;
  int settle_seconds = 0;
};

std::optional<Medians> measure(const fs::path& input, const fs::path& work,
                               const std::string& tandrel, Turns turns, bool multiclips) {
  const std::string floor_output = (work / "floor_out.xml").string();
  const std::string output = (work / "bins_out.xml").string();
  const std::vector<std::string> floor_run = {TANDREL_FLOOR_PATH, input.string(), floor_output};
  const std::vector<std::string> bins_run = {tandrel, "bins", input.string(),
                                             "-o",    output, "--quiet"};
  std::vector<std::string> bins_mc_run = bins_run;
  bins_mc_run.insert(bins_mc_run.end(), {"--multiclips", "4"});

  std::vector<ProcessCost> floor;
  std::vector<ProcessCost> bins;
  std::vector<ProcessCost> bins_mc;
  std::error_code error;
  std::printf("%s (%.0f MB), %d turns:\n", input.filename().c_str(),
              static_cast<double>(fs::file_size(input, error)) / 1e6, turns.pairs);
  const auto settled_run = [&](const std::vector<std::string>& arguments) {
    if (turns.settle_seconds > 0) {
      ::sleep(static_cast<unsigned>(turns.settle_seconds));
    }
    return run_process(arguments);
  };
  for (int i = 0; i < turns.pairs; ++i) {
    const auto f = settled_run(floor_run);
    fs::remove(floor_output, error);
    const auto b = settled_run(bins_run);
    fs::remove(output, error);
    if (!f || !b) {
      return std::nullopt;
    }
    floor.push_back(*f);
    bins.push_back(*b);
    std::printf("    turn %d: %s, %s", i + 1, turn_text("floor", *f).c_str(),
                turn_text("bins", *b).c_str());
    if (multiclips) {
      const auto m = settled_run(bins_mc_run);
      fs::remove(output, error);
      if (!m) {
        return std::nullopt;
      }
      bins_mc.push_back(*m);
      std::printf(", %s", turn_text("multiclips", *m).c_str());
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  Medians medians{median_cost(floor), median_cost(bins), std::nullopt};
  if (multiclips) {
    medians.bins_mc = median_cost(bins_mc);
  }
  std::printf("  %-30s %15s %15s %19s %12s   %6s %6s %6s\n", "median", "", "", "", "", "wall",
              "cpu", "memory");
  print_line("floor (libxml2 alone)", medians.floor, nullptr);
  print_line("tandrel bins", medians.bins, &medians.floor);
  if (medians.bins_mc) {
    print_line("tandrel bins --multiclips 4", *medians.bins_mc, &medians.floor);
  }
  std::fflush(stdout);
  return medians;
}

// How much each figure grew from `smaller` to `larger`.
ProcessCost growth_of(const ProcessCost& smaller, const ProcessCost& larger) {
  return {larger.wall / smaller.wall, larger.cpu / smaller.cpu, larger.system / smaller.system,
          larger.peak_mb / smaller.peak_mb};
}

void print_growth(const char* what, const ProcessCost& growth) {
  std::printf("  %-36s %6.2fx %6.2fx %6.2fx\n", what, growth.wall, growth.cpu, growth.peak_mb);
}

// A run's growth, then that growth divided by the floor's.
void print_growth_against_floor(const char* what, const ProcessCost& growth,
                                const ProcessCost& floor_growth) {
  print_growth(what, growth);
  std::printf("  %-36s %6.2fx %6.2fx %6.2fx\n", "  / the floor's growth",
              growth.wall / floor_growth.wall, growth.cpu / floor_growth.cpu,
              growth.peak_mb / floor_growth.peak_mb);
}

// The project with every picture timecode of camera B (its reels' names begin
// with "B") an hour later: frame and labels of each source timecode element
// whose reel is such. Written beside `project` on first use.
std::optional<fs::path> camera_b_an_hour_off(const fs::path& project) {
  const fs::path shifted = project.parent_path() / (project.stem().string() + "-b-hour-off.xml");
  std::error_code error;
  if (fs::exists(shifted, error)) {
    return shifted;
  }
  std::ifstream in(project, std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  const std::string text = read.str();
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t open = text.find("<timecode>"); open != std::string::npos;
       open = text.find("<timecode>", from)) {
    const std::size_t close = text.find("</timecode>", open);
    if (close == std::string::npos) {
      break;
    }
    std::string element = text.substr(open, close - open);
    const std::size_t reel = element.find("<reel>");
    const std::size_t name = reel == std::string::npos ? reel : element.find("<name>", reel);
    const std::size_t frame = element.find("<frame>");
    const std::size_t labels = element.find("<string>");
    if (name != std::string::npos && element.compare(name + 6, 1, "B") == 0 &&
        element.find("<source>source</source>") != std::string::npos &&
        frame != std::string::npos && labels != std::string::npos) {
      const std::int64_t shifted_frame = std::atoll(element.c_str() + frame + 7) + 108000;
      element.replace(frame + 7, element.find('<', frame + 7) - frame - 7,
                      std::to_string(shifted_frame));
      const int hours = (std::atoi(element.c_str() + labels + 8) + 1) % 100;
      element.replace(labels + 8, 2, {static_cast<char>('0' + hours / 10),
                                      static_cast<char>('0' + hours % 10)});
    }
    out.append(text, from, open - from);
    out += element;
    from = close;
  }
  out.append(text, from, std::string::npos);
  const fs::path partial = shifted.string() + ".part";
  std::ofstream(partial, std::ios::binary) << out;
  fs::rename(partial, shifted, error);
  if (error) {
    return std::nullopt;
  }
  return shifted;
}

// The finder's time inside one session run of `project` (opening and the bin
// sync, as `tandrel bins` runs them, its output not written), and that run's.
struct FinderTime {
  double finder = 0;
  double run = 0;
  std::size_t findings = 0;
};

std::optional<FinderTime> finder_time(const fs::path& project) {
  using Clock = std::chrono::steady_clock;
  // As tandrel runs: no trace.
  pairloom::trace::set_sink({});
  const auto start = Clock::now();
  pairloom::OperationHost host;
  pairloom::session::OpenOutcome opened = pairloom::session::open(project.string(), {}, host);
  if (opened.kind != pairloom::session::OpenKind::catalogued || !opened.session) {
    return std::nullopt;
  }
  const pairloom::session::BinSyncResult result =
      std::move(*opened.session).sync_bins(pairloom::session::SyncSettings{}, host);
  return FinderTime{result.offset_findings.seconds,
                    std::chrono::duration<double>(Clock::now() - start).count(),
                    result.offset_findings.findings.size()};
}

// The finder's share of `tandrel bins` on dailies-12k with camera B an hour
// off: its median time over the median of the whole processes.
bool measure_finder_share(const fs::path& folder, const fs::path& work, const std::string& tandrel,
                          int pairs) {
  const std::optional<fs::path> project = project_file("12k", folder);
  const std::optional<fs::path> shifted = project ? camera_b_an_hour_off(*project) : std::nullopt;
  if (!shifted) {
    std::fprintf(stderr, "could not write the project with camera B an hour off\n");
    return false;
  }
  const std::string output = (work / "finder_out.xml").string();
  std::vector<ProcessCost> whole;
  std::vector<FinderTime> inside;
  std::printf("%s, the offset finder's share, %d turns:\n", shifted->filename().c_str(), pairs);
  for (int i = 0; i < pairs; ++i) {
    const auto cost = run_process({tandrel, "bins", shifted->string(), "-o", output, "--quiet"});
    std::error_code error;
    fs::remove(output, error);
    const std::optional<FinderTime> time = finder_time(*shifted);
    if (!cost || !time) {
      return false;
    }
    whole.push_back(*cost);
    inside.push_back(*time);
    std::printf("    turn %d: %s, finder %.3f s of a %.2f s session run (%zu findings)\n", i + 1,
                turn_text("bins", *cost).c_str(), time->finder, time->run, time->findings);
    std::fflush(stdout);
  }
  const auto median_of = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  std::vector<double> finder;
  std::vector<double> run;
  for (const FinderTime& time : inside) {
    finder.push_back(time.finder);
    run.push_back(time.run);
  }
  const ProcessCost bins = median_cost(whole);
  const double finder_median = median_of(finder);
  std::printf(
      "  offset finder: %.3f s, %.2f%% of tandrel bins' %.2f s cpu (%.2f s wall), "
      "%.2f%% of the session run's %.2f s (target: under 10%%)\n",
      finder_median, 100 * finder_median / bins.cpu, bins.cpu, bins.wall,
      100 * finder_median / median_of(run), median_of(run));
  std::fflush(stdout);
  return true;
}

int usage(const char* program) {
  std::fprintf(
      stderr,
      "usage: %s [--project 3k|12k|48k|FILE] [--growth] [--pairs N] [--tandrel PATH] "
      "[--no-multiclips] [--folder DIR] [--settle SECONDS] [--no-finder | --finder-only]\n",
      program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string project = "12k";
  bool growth = false;
  bool multiclips = true;
  bool finder = true;
  bool finder_only = false;
  Turns turns;
  std::string tandrel = TANDREL_CLI_PATH;
  fs::path folder = TANDREL_BENCH_DATA_DIR;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool has_value = i + 1 < argc;
    if (option == "--growth") {
      growth = true;
    } else if (option == "--no-multiclips") {
      multiclips = false;
    } else if (option == "--no-finder") {
      finder = false;
    } else if (option == "--finder-only") {
      finder_only = true;
    } else if (option == "--project" && has_value) {
      project = argv[++i];
    } else if (option == "--pairs" && has_value) {
      turns.pairs = std::max(1, std::atoi(argv[++i]));
    } else if (option == "--settle" && has_value) {
      turns.settle_seconds = std::max(0, std::atoi(argv[++i]));
    } else if (option == "--tandrel" && has_value) {
      tandrel = argv[++i];
    } else if (option == "--folder" && has_value) {
      folder = argv[++i];
    } else {
      return usage(argv[0]);
    }
  }
  if (tandrel.empty()) {
    std::fprintf(stderr, "this benchmark times the tandrel program: build it too\n");
    return 2;
  }
  const fs::path work =
      fs::temp_directory_path() / ("tandrel-dailies-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  fs::create_directories(folder);
  struct RemoveWork {
    fs::path path;
    ~RemoveWork() {
      std::error_code error;
      fs::remove_all(path, error);
    }
  } remove_work{work};

  if (finder_only) {
    return measure_finder_share(folder, work, tandrel, turns.pairs) ? 0 : 1;
  }
  const std::vector<std::string> projects =
      growth ? std::vector<std::string>{"3k", "12k", "48k"} : std::vector<std::string>{project};
  std::map<std::string, Medians> results;
  for (const std::string& name : projects) {
    const std::optional<fs::path> input = project_file(name, folder);
    if (!input) {
      return 1;
    }
    const std::optional<Medians> medians = measure(*input, work, tandrel, turns, multiclips);
    if (!medians) {
      return 1;
    }
    results.emplace(name, *medians);
  }
  if (growth) {
    for (const auto& [smaller, larger] : {std::pair{"3k", "12k"}, std::pair{"12k", "48k"}}) {
      const Medians& a = results.at(smaller);
      const Medians& b = results.at(larger);
      std::printf("growth %s -> %s:%*s %7s %7s %7s\n", smaller, larger,
                  static_cast<int>(26 - std::strlen(smaller) - std::strlen(larger)), "", "wall",
                  "cpu", "memory");
      const ProcessCost floor_growth = growth_of(a.floor, b.floor);
      print_growth("floor", floor_growth);
      print_growth_against_floor("tandrel bins", growth_of(a.bins, b.bins), floor_growth);
      if (a.bins_mc && b.bins_mc) {
        print_growth_against_floor("tandrel bins --multiclips 4", growth_of(*a.bins_mc, *b.bins_mc),
                                   floor_growth);
      }
    }
  }
  if (finder && !measure_finder_share(folder, work, tandrel, turns.pairs)) {
    return 1;
  }
  return 0;
}
