/*
 * Runs a child process with fork and execvp, collects what the kernel charged to it with wait4,
 * and condenses the results of several runs into one. run_process yields one ProcessCost per
 * successful run; median_cost and best_cost hand a vector of them to each_figure, which reduces
 * each field separately. read_text_file stands apart and loads a file as text.
 */
#include "bench/process_cost.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace tandrel::bench {

std::optional<ProcessCost> run_process(const std::vector<std::string>& arguments,
                                       const std::string& stdout_path) {
  if (arguments.empty()) {
    return std::nullopt;
  }
  // The pointer array is built before the fork, which leaves the child nothing to allocate for it;
  // execvp does not modify the strings behind the const_cast.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) {
    return std::nullopt;
  }
  // The child leaves through _exit so that output buffered by the parent is not flushed a second
  // time. Its codes 126 and 127 reach the parent as an ordinary failure status.
  if (child == 0) {
    if (!stdout_path.empty()) {
      const int fd = ::open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) {
        ::_exit(126);
      }
      ::close(fd);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s did not succeed\n", arguments.front().c_str());
    return std::nullopt;
  }
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  ProcessCost cost;
  cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cost.system = seconds(usage.ru_stime);
  cost.cpu = seconds(usage.ru_utime) + cost.system;
  cost.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KB
  return cost;
}

namespace {

template <typename Pick>
ProcessCost each_figure(const std::vector<ProcessCost>& costs, Pick pick) {
  std::vector<double> wall;
  std::vector<double> cpu;
  std::vector<double> system;
  std::vector<double> peak;
  for (const ProcessCost& cost : costs) {
    wall.push_back(cost.wall);
    cpu.push_back(cost.cpu);
    system.push_back(cost.system);
    peak.push_back(cost.peak_mb);
  }
  // The order follows the fields of ProcessCost. Since each is picked alone, the figures may stem
  // from different runs.
  return ProcessCost{pick(wall), pick(cpu), pick(system), pick(peak)};
}

}  // namespace

ProcessCost median_cost(const std::vector<ProcessCost>& costs) {
  // Takes a copy because it sorts. The values 4, 1, 3, 2 give (2 + 3) / 2 = 2.5, and no values
  // give 0.
  return each_figure(costs, [](std::vector<double> values) {
    if (values.empty()) {
      return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  });
}

ProcessCost best_cost(const std::vector<ProcessCost>& costs) {
  return each_figure(costs, [](const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
  });
}

std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tandrel::bench
