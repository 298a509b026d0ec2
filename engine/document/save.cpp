// Saving the output text through a temporary file and a rename.
#include "engine/document/save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace pairloom::document {
namespace {

constexpr int kSymlinkLimit = 40;

Error failure(const std::filesystem::path& path, int code) {
  return Error{ErrorKind::unwritable_output,
               "cannot write " + path.string() + ": " + std::strerror(code)};
}

// The file a write to `path` lands in: a symlink's target (followed link by
// link, so that a link to a file that does not exist yet creates it).
std::optional<std::filesystem::path> resolve_target(const std::filesystem::path& path,
                                                    int& error_code) {
  std::filesystem::path target = path;
  for (int links = 0; links <= kSymlinkLimit; ++links) {
    std::error_code status_error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, status_error))) {
      return target;
    }
    std::error_code read_error;
    const std::filesystem::path link = std::filesystem::read_symlink(target, read_error);
    if (read_error) {
      error_code = read_error.value();
      return std::nullopt;
    }
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  error_code = ELOOP;
  return std::nullopt;
}

mode_t permissions_for_new_file() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (count == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// The text as written, in at most four pieces of the caller's text and
// constants, so that a large document is not copied to be saved.
std::vector<std::string_view> pieces_for_saving(std::string_view xml_text) {
  static constexpr std::string_view kDeclared = "xmeml SYSTEM";
  static constexpr std::string_view kWritten = "xmeml";
  std::vector<std::string_view> pieces;
  if (const std::size_t at = xml_text.find(kDeclared); at != std::string_view::npos) {
    pieces.push_back(xml_text.substr(0, at));
    pieces.push_back(kWritten);
    pieces.push_back(xml_text.substr(at + kDeclared.size()));
  } else {
    pieces.push_back(xml_text);
  }
  if (pieces.back().empty() || pieces.back().back() != '\n') {
    pieces.push_back("\n");
  }
  return pieces;
}

}  // namespace

std::string text_for_saving(std::string_view xml_text) {
  std::string text;
  for (const std::string_view piece : pieces_for_saving(xml_text)) {
    text += piece;
  }
  return text;
}

std::optional<Error> save_text_file(const std::filesystem::path& path, std::string_view xml_text) {
  int resolve_error = 0;
  const std::optional<std::filesystem::path> target = resolve_target(path, resolve_error);
  if (!target.has_value()) {
    return failure(path, resolve_error);
  }
  const std::filesystem::path folder =
      target->has_parent_path() ? target->parent_path() : std::filesystem::path(".");
  std::string hidden_name = ".";
  hidden_name += target->filename().string();
  hidden_name += ".XXXXXX";
  const std::string name_template = (folder / hidden_name).string();
  std::vector<char> temporary(name_template.begin(), name_template.end());
  temporary.push_back('\0');

  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    return failure(path, errno);
  }
  // Everything after this point removes the temporary file on failure, so the
  // old file stays as it was and no half-written file is left behind.
  const auto abandon = [&](int code) {
    ::close(fd);
    ::unlink(temporary.data());
    return failure(path, code);
  };

  struct stat old_file {};
  if (::stat(target->c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode)) {
    // Ownership is kept where allowed; a file of another user becomes ours.
    (void)!::fchown(fd, old_file.st_uid, old_file.st_gid);
    if (::fchmod(fd, old_file.st_mode & 07777) != 0) {
      return abandon(errno);
    }
  } else if (::fchmod(fd, permissions_for_new_file()) != 0) {
    return abandon(errno);
  }

  for (const std::string_view piece : pieces_for_saving(xml_text)) {
    if (!write_all(fd, piece)) {
      return abandon(errno);
    }
  }
  if (::fsync(fd) != 0) {
    return abandon(errno);
  }
  if (::close(fd) != 0) {
    const int code = errno;
    ::unlink(temporary.data());
    return failure(path, code);
  }
  if (::rename(temporary.data(), target->c_str()) != 0) {
    const int code = errno;
    ::unlink(temporary.data());
    return failure(path, code);
  }
  // Makes the rename itself durable; a failure here changes nothing written.
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    (void)::fsync(folder_fd);
    ::close(folder_fd);
  }
  return std::nullopt;
}

}  // namespace pairloom::document
