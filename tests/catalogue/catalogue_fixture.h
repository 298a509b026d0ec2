#pragma once
// Shared helpers of the catalogue tests: fixture paths, a scratch folder for
// generated inputs, and an engine that runs without a window.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/host/sync_engine.h"

namespace pairloom::testing {

inline std::filesystem::path catalogue_data(std::string_view name) {
  return std::filesystem::path(TANDREL_TEST_DATA_DIR) / "catalogue" / name;
}

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_text(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::string replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A test with its own scratch folder, removed afterwards.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    scratch_ = std::filesystem::temp_directory_path() /
               ("tandrel-catalogue-" + std::string(info->test_suite_name()) + "-" + info->name() +
                "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(scratch_);
    std::filesystem::create_directories(scratch_);
  }
  void TearDown() override { std::filesystem::remove_all(scratch_); }

  // Writes `text` to a file of the scratch folder and returns its path.
  std::filesystem::path input(std::string_view name, std::string_view text) {
    const auto path = scratch_ / name;
    write_text(path, text);
    return path;
  }

  std::filesystem::path scratch_;
};

}  // namespace pairloom::testing
