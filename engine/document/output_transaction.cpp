// Output files staged beside their targets and committed together by renames.
#include "engine/document/output_transaction.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace pairloom::document {
namespace {

namespace fs = std::filesystem;

constexpr int kSymlinkLimit = 40;

Error failure(const std::string& shown, int code) {
  return Error{ErrorKind::unwritable_output, "cannot write " + shown + ": " + std::strerror(code)};
}

Error failure(const fs::path& path, int code) {
  return failure(path.string(), code);
}

// The file a write to `path` lands in: a symlink's target (followed link by
// link, so that a link to a file that does not exist yet creates it).
std::optional<fs::path> resolve_target(const fs::path& path, int& error_code) {
  fs::path target = path;
  for (int links = 0; links <= kSymlinkLimit; ++links) {
    std::error_code status_error;
    if (!fs::is_symlink(fs::symlink_status(target, status_error))) {
      return target;
    }
    std::error_code read_error;
    const fs::path link = fs::read_symlink(target, read_error);
    if (read_error) {
      error_code = read_error.value();
      return std::nullopt;
    }
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  error_code = ELOOP;
  return std::nullopt;
}

fs::path folder_of(const fs::path& target) {
  return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// Where the content of a path goes: a file replaced by a rename (the target
// after links, which may not exist yet), or the path itself written in place.
struct Destination {
  bool in_place = false;
  fs::path target;
};

std::optional<Destination> destination_of(const fs::path& path, int& error_code) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      error_code = EISDIR;
      return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
      return Destination{true, path};
    }
  } else if (errno != ENOENT) {
    error_code = errno;
    return std::nullopt;
  }
  std::optional<fs::path> target = resolve_target(path, error_code);
  if (!target.has_value()) {
    return std::nullopt;
  }
  return Destination{false, std::move(*target)};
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

// Blocks the signals a command's handler removes temporary files on, while a
// temporary file and its entry in the table change together.
class StopSignalsBlocked {
 public:
  explicit StopSignalsBlocked(bool wanted) : active_(wanted) {
    if (active_) {
      sigset_t stops;
      sigemptyset(&stops);
      sigaddset(&stops, SIGINT);
      sigaddset(&stops, SIGTERM);
      sigaddset(&stops, SIGHUP);
      pthread_sigmask(SIG_BLOCK, &stops, &previous_);
    }
  }
  ~StopSignalsBlocked() {
    if (active_) {
      pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
  }
  StopSignalsBlocked(const StopSignalsBlocked&) = delete;
  StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

 private:
  bool active_;
  sigset_t previous_{};
};

// A hidden temporary file beside `target`, recorded in `table`; -1 and errno
// on failure.
int create_temporary(const fs::path& target, TemporaryFileTable* table, std::string& path) {
  path = (folder_of(target) / ("." + target.filename().string() + ".XXXXXX")).string();
  const StopSignalsBlocked blocked(table != nullptr);
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0 && table != nullptr) {
    table->add(path);
  }
  return fd;
}

void remove_temporary(const std::string& path, TemporaryFileTable* table) {
  const StopSignalsBlocked blocked(table != nullptr);
  ::unlink(path.c_str());
  if (table != nullptr) {
    table->remove(path);
  }
}

void sync_folder(const fs::path& folder) {
  // Makes the renames durable; a failure here changes nothing written.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    (void)::fsync(fd);
    ::close(fd);
  }
}

std::string joined(std::span<const std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) {
    size += piece.size();
  }
  std::string text;
  text.reserve(size);
  for (const std::string_view piece : pieces) {
    text += piece;
  }
  return text;
}

// The whole content a writer produces, for a target written in place at commit.
bool collected(const OutputTransaction::ContentWriter& write, std::string& content) {
  return write([&content](std::string_view piece) {
    content.append(piece);
    return true;
  });
}

}  // namespace

bool TemporaryFileTable::add(std::string_view path) noexcept {
  if (path.size() >= kPathBytes) {
    return false;
  }
  for (Slot& slot : slots_) {
    if (slot.used == 0) {
      std::copy(path.begin(), path.end(), slot.path.begin());
      slot.path[path.size()] = '\0';
      slot.used = 1;
      return true;
    }
  }
  return false;
}

void TemporaryFileTable::remove(std::string_view path) noexcept {
  for (Slot& slot : slots_) {
    if (slot.used != 0 && std::string_view(slot.path.data()) == path) {
      slot.used = 0;
      return;
    }
  }
}

void TemporaryFileTable::unlink_all() const noexcept {
  for (const Slot& slot : slots_) {
    if (slot.used != 0) {
      ::unlink(slot.path.data());
    }
  }
}

OutputTransaction::OutputTransaction(TemporaryFileTable* table) : table_(table) {}

OutputTransaction::~OutputTransaction() {
  abandon();
}

std::optional<Error> OutputTransaction::check_writable(const fs::path& path,
                                                       TemporaryFileTable* table) {
  int code = 0;
  const std::optional<Destination> destination = destination_of(path, code);
  if (!destination.has_value()) {
    return failure(path, code);
  }
  if (destination->in_place) {
    if (::access(path.c_str(), W_OK) != 0) {
      return failure(path, errno);
    }
    return std::nullopt;
  }
  std::string temporary;
  const int fd = create_temporary(destination->target, table, temporary);
  if (fd < 0) {
    return failure(path, errno);
  }
  ::close(fd);
  remove_temporary(temporary, table);
  return std::nullopt;
}

std::optional<Error> OutputTransaction::stage(const fs::path& path, std::string_view text) {
  return stage(path, std::span<const std::string_view>(&text, 1));
}

std::optional<Error> OutputTransaction::stage(const fs::path& path,
                                              std::span<const std::string_view> pieces) {
  return stage(path, [pieces](const ContentSink& sink) {
    return std::all_of(pieces.begin(), pieces.end(), sink);
  });
}

std::optional<Error> OutputTransaction::stage(const fs::path& path, const ContentWriter& write) {
  int code = 0;
  std::optional<Destination> destination = destination_of(path, code);
  if (!destination.has_value()) {
    return failure(path, code);
  }
  if (destination->in_place) {
    std::string content;
    if (!collected(write, content)) {
      return failure(path, EIO);
    }
    in_place_.push_back(InPlace{path, -1, path.string(), std::move(content)});
    return std::nullopt;
  }

  std::string temporary;
  const int fd = create_temporary(destination->target, table_, temporary);
  if (fd < 0) {
    return failure(path, errno);
  }
  // From here on a failure removes the temporary file: the old file stays as
  // it was and nothing half-written is left behind.
  const auto abandon_file = [&](int error_code) {
    ::close(fd);
    remove_temporary(temporary, table_);
    return failure(path, error_code);
  };
  struct stat old_file {};
  if (::stat(destination->target.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode)) {
    // Ownership is kept where allowed; a file of another user becomes ours.
    (void)!::fchown(fd, old_file.st_uid, old_file.st_gid);
    if (::fchmod(fd, old_file.st_mode & 07777) != 0) {
      return abandon_file(errno);
    }
  } else if (::fchmod(fd, permissions_for_new_file()) != 0) {
    return abandon_file(errno);
  }
  errno = 0;
  if (!write([fd](std::string_view piece) { return write_all(fd, piece); })) {
    // A writer that failed on its own says nothing through errno.
    return abandon_file(errno != 0 ? errno : EIO);
  }
  if (::fsync(fd) != 0) {
    return abandon_file(errno);
  }
  if (::close(fd) != 0) {
    const int close_error = errno;
    remove_temporary(temporary, table_);
    return failure(path, close_error);
  }
  staged_.push_back(Staged{std::move(temporary), std::move(destination->target), path});
  return std::nullopt;
}

std::optional<Error> OutputTransaction::stage_descriptor(int fd, std::string name,
                                                         std::span<const std::string_view> pieces) {
  in_place_.push_back(InPlace{std::nullopt, fd, std::move(name), joined(pieces)});
  return std::nullopt;
}

std::optional<Error> OutputTransaction::stage_descriptor(int fd, std::string name,
                                                         const ContentWriter& write) {
  std::string content;
  if (!collected(write, content)) {
    return failure(name, EIO);
  }
  in_place_.push_back(InPlace{std::nullopt, fd, std::move(name), std::move(content)});
  return std::nullopt;
}

std::optional<Error> OutputTransaction::commit() {
  std::optional<Error> error;
  std::vector<fs::path> folders;
  {
    // A stop signal waits until every rename is done, so the outputs are
    // either all old or all new.
    const StopSignalsBlocked blocked(table_ != nullptr);
    for (Staged& file : staged_) {
      if (error.has_value()) {
        remove_temporary(file.temporary, table_);
        continue;
      }
      if (::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
        // Only a target changed since it was staged (now a folder, say) gets
        // here; the outputs renamed before it stay new.
        error = failure(file.shown, errno);
        remove_temporary(file.temporary, table_);
        continue;
      }
      if (table_ != nullptr) {
        table_->remove(file.temporary);
      }
      fs::path folder = folder_of(file.target);
      if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
        folders.push_back(std::move(folder));
      }
    }
    staged_.clear();
  }
  for (const fs::path& folder : folders) {
    sync_folder(folder);
  }
  if (error.has_value()) {
    in_place_.clear();
    return error;
  }

  std::vector<InPlace> in_place = std::move(in_place_);
  in_place_.clear();
  for (const InPlace& target : in_place) {
    const int fd = target.path.has_value()
                       ? ::open(target.path->c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY)
                       : target.fd;
    if (fd < 0) {
      return failure(target.name, errno);
    }
    const bool written = write_all(fd, target.content);
    const int write_error = errno;
    if (target.path.has_value()) {
      const bool closed = ::close(fd) == 0;
      if (written && !closed) {
        return failure(target.name, errno);
      }
    }
    if (!written) {
      return failure(target.name, write_error);
    }
  }
  return std::nullopt;
}

void OutputTransaction::abandon() noexcept {
  for (const Staged& file : staged_) {
    remove_temporary(file.temporary, table_);
  }
  staged_.clear();
  in_place_.clear();
}

}  // namespace pairloom::document
