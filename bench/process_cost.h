// What a whole process costs: the benchmarks run the tandrel program and the
// floor program as child processes, in turns, and compare what the system
// reports for each.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tandrel::bench {

struct ProcessCost {
  double wall = 0;     // seconds on the wall clock
  double cpu = 0;      // user + system seconds
  double system = 0;   // of which system seconds: the kernel's work, such as
                       // clearing the fresh pages the process asks for
  double peak_mb = 0;  // peak resident set, MB
};

// Runs a program (looked up on PATH when the name has no slash) to its end,
// its standard output sent to `stdout_path` when given. Its cost, or none
// when it could not run or did not exit with status 0 (said on stderr).
[[nodiscard]] std::optional<ProcessCost> run_process(const std::vector<std::string>& arguments,
                                                     const std::string& stdout_path = {});

// The median of each figure on its own.
[[nodiscard]] ProcessCost median_cost(const std::vector<ProcessCost>& costs);

// The least of each figure on its own.
[[nodiscard]] ProcessCost best_cost(const std::vector<ProcessCost>& costs);

// The whole text of a file, empty when it cannot be read.
[[nodiscard]] std::string read_text_file(const std::string& path);

}  // namespace tandrel::bench
