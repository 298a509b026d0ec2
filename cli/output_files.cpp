#include "cli/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "cli/command.h"

namespace tandrel {
namespace {

namespace fs = std::filesystem;

// True when both paths name one existing file (also through links).
bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

}  // namespace

void check_output_paths(const std::string& input,
                        const std::vector<std::pair<std::string, std::string>>& outputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const auto& [what, path] = outputs[i];
    if (path.empty()) {
      continue;
    }
    if (path == input || same_file(path, input)) {
      throw CommandFailure(ExitStatus::wrong_usage,
                           what + " " + path +
                               " is the input file; tandrel never changes its input, choose "
                               "another file name");
    }
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      const std::string& other = outputs[j].second;
      if (!other.empty() && (other == path || same_file(other, path))) {
        throw CommandFailure(ExitStatus::wrong_usage,
                             what + " and " + outputs[j].first + " name the same file " + path);
      }
    }
  }
}

std::optional<std::string> write_file_exactly(const std::string& path, const std::string& text) {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    return "cannot write " + path + ": " + std::strerror(errno);
  }
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      const std::string reason = std::strerror(errno);
      ::close(fd);
      ::unlink(temporary.c_str());
      return "cannot write " + path + ": " + reason;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  // A new file gets the usual permissions (mkstemp makes it private).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, static_cast<mode_t>(0666) & ~mask);
  if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(temporary.c_str());
    return "cannot write " + path + ": " + reason;
  }
  return std::nullopt;
}

std::string timecode_preference_of(const std::string& word) {
  static const std::map<std::string, std::string> texts = {
      {"source", "Source TC"}, {"aux1", "Aux TC 1"}, {"aux2", "Aux TC 2"}, {"sound", "Sound TC"}};
  const auto found = texts.find(word);
  return found == texts.end() ? std::string() : found->second;
}

}  // namespace tandrel
