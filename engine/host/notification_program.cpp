/*
 * Composes the multiclip notice as an argument list and runs a program with such a list, blocking
 * the caller until the program ends. Each way of failing, from an empty path to a bad exit status,
 * comes back as a sentence, and none means success.
 */
#include "engine/host/notification_program.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace pairloom {

std::vector<std::string> multiclip_notice_arguments(const std::string& sequence_name) {
  // Each option and its value are separate elements, so a sequence name with spaces or quotes
  // stays inside the one title argument.
  return {"bubble",
          "--title",
          "The Sequence " + sequence_name + " has Multiclips",
          "--text",
          "Make sure the Multiclips have been collapsed before continuing",
          "--timeout",
          "600",
          "--x-placement",
          "center",
          "--y-placement",
          "center",
          "--border-color",
          "E0000A",
          "--background-top",
          "FDC4B9",
          "--background-bottom",
          "BA002B",
          "--icon",
          "info"};
}

std::optional<std::string> run_notification_program(const std::string& path,
                                                    const std::vector<std::string>& arguments) {
  if (path.empty()) {
    return "no notification program is set";
  }
  // posix_spawn takes a mutable argument vector; the strings are copied so
  // that the callers' texts are never written through.
  std::vector<std::vector<char>> storage;
  storage.reserve(arguments.size() + 1);
  // The returned pointer leads into a buffer owned by storage, so storage has to outlive the
  // posix_spawn call. The added null byte ends the C string.
  auto keep = [&storage](const std::string& text) {
    storage.emplace_back(text.begin(), text.end());
    storage.back().push_back('\0');
    return storage.back().data();
  };
  std::vector<char*> argv;
  // Two extra places: the program's path as argv[0] and the closing null pointer. The 19 notice
  // arguments need 21.
  argv.reserve(arguments.size() + 2);
  argv.push_back(keep(path));
  for (const std::string& argument : arguments) {
    argv.push_back(keep(argument));
  }
  argv.push_back(nullptr);

  pid_t pid = 0;
  // The path is used as given, with no PATH search, and the error number is the return value, not
  // errno.
  const int spawn_error = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
  if (spawn_error != 0) {
    return "cannot start the notification program " + path + ": " + std::strerror(spawn_error);
  }
  int status = 0;
  // A signal handled during the wait interrupts waitpid with EINTR; the child is still running
  // then, so the wait starts again.
  while (waitpid(pid, &status, 0) == -1) {
    if (errno != EINTR) {
      return "cannot wait for the notification program " + path + ": " + std::strerror(errno);
    }
  }
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) {
      return std::nullopt;
    }
    // posix_spawn reports an exec failure as exit status 127 on glibc.
    return "the notification program " + path + " exited with status " +
           std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    return "the notification program " + path + " was ended by signal " +
           std::to_string(WTERMSIG(status));
  }
  return "the notification program " + path + " ended abnormally";
}

}  // namespace pairloom
