#pragma once
// Several output files written as one: each is staged in a temporary file
// beside its target and flushed to disk, and only when every one of them was
// written are they renamed over their targets, together. A failure, or the
// transaction's end before commit, removes every temporary file and leaves
// every old file whole.
//
// Targets that exist and are not regular files (a FIFO, a device, a terminal
// or pipe behind /dev/stdout) cannot be replaced by a rename and must not be:
// they are written in place, after the renames, and that part is not atomic
// (a reader sees the bytes as they come; a failure leaves what was written).
// A symlink to a regular file is followed: the rename replaces the file it
// names (link by link, so a dangling link creates its target). A file that is
// replaced keeps its permissions (and its owner where allowed); a new file gets
// 0666 less the umask.

#include <array>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/error.h"

namespace pairloom::document {

// The paths of the temporary files that exist at a moment, kept where a signal
// handler can remove them: a table of fixed size, filled without allocating.
// The command line owns one and removes what it holds when it is stopped.
class TemporaryFileTable {
 public:
  static constexpr std::size_t kSlots = 16;
  static constexpr std::size_t kPathBytes = 4096;

  // Records a path; false when the table is full or the path too long (the
  // file then exists without the table knowing of it).
  bool add(std::string_view path) noexcept;
  void remove(std::string_view path) noexcept;
  // Removes every file recorded. Safe in a signal handler: it calls nothing
  // but unlink.
  void unlink_all() const noexcept;

 private:
  struct Slot {
    std::array<char, kPathBytes> path{};
    volatile std::sig_atomic_t used = 0;
  };
  std::array<Slot, kSlots> slots_{};
};

class OutputTransaction {
 public:
  // With a table, every temporary file is recorded in it while it exists, and
  // is created and removed with SIGINT, SIGTERM and SIGHUP blocked, so that a
  // handler for them always finds every temporary file there is.
  explicit OutputTransaction(TemporaryFileTable* table = nullptr);
  // Abandons what was not committed.
  ~OutputTransaction();
  OutputTransaction(const OutputTransaction&) = delete;
  OutputTransaction& operator=(const OutputTransaction&) = delete;

  // Whether `path` could be staged and committed, found out before any work is
  // done: its folder exists and a file can be created there (tried with a
  // temporary file, removed at once), or it is a target written in place that
  // is writable. Errors as those of stage().
  [[nodiscard]] static std::optional<Error> check_writable(const std::filesystem::path& path,
                                                           TemporaryFileTable* table = nullptr);

  // The pieces, one after the other, become the new content of `path`. The
  // error ("cannot write PATH: reason") names the path as given.
  [[nodiscard]] std::optional<Error> stage(const std::filesystem::path& path,
                                           std::span<const std::string_view> pieces);
  [[nodiscard]] std::optional<Error> stage(const std::filesystem::path& path,
                                           std::string_view text);
  // The content as `write` produces it, handing piece after piece to the sink
  // it is given (false from the sink: stop and return false). A large text is
  // written as it is made instead of being held whole.
  using ContentSink = std::function<bool(std::string_view)>;
  using ContentWriter = std::function<bool(const ContentSink&)>;
  [[nodiscard]] std::optional<Error> stage(const std::filesystem::path& path,
                                           const ContentWriter& write);
  [[nodiscard]] std::optional<Error> stage_descriptor(int fd, std::string name,
                                                      const ContentWriter& write);
  // The pieces go to an open descriptor (standard output: 1) in place, at
  // commit; `name` stands for it in errors. The descriptor is not closed.
  [[nodiscard]] std::optional<Error> stage_descriptor(int fd, std::string name,
                                                      std::span<const std::string_view> pieces);

  // Renames every staged file over its target, then writes the targets written
  // in place. After a failure nothing is left staged.
  [[nodiscard]] std::optional<Error> commit();
  // Removes every temporary file; nothing is written.
  void abandon() noexcept;

 private:
  struct Staged {
    std::string temporary;  // written and flushed, beside `target`
    std::filesystem::path target;
    std::filesystem::path shown;  // the path as given, for errors
  };
  struct InPlace {
    std::optional<std::filesystem::path> path;  // opened at commit, or
    int fd = -1;                                // an open descriptor
    std::string name;
    std::string content;
  };

  TemporaryFileTable* table_;
  std::vector<Staged> staged_;
  std::vector<InPlace> in_place_;
};

}  // namespace pairloom::document
