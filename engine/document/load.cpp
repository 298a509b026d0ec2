// Loading an interchange file, with the repair of bad bytes.
#include "engine/document/load.h"

#include <fcntl.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "engine/trace/trace.h"

namespace pairloom::document {
namespace {

// Reads the whole file as raw bytes; the reason of a failure is errno's.
std::optional<Error> read_file(const std::filesystem::path& path, std::string& bytes) {
  const auto failure = [&path](int code) {
    return Error{ErrorKind::unreadable_input,
                 "cannot read " + path.string() + ": " + std::strerror(code)};
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return failure(errno);
  }
  // Room for the whole file at once: growing a string by doubling copies a
  // large file several times.
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(status.st_size));
  }
  char buffer[1 << 16];
  while (true) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      const int code = errno;
      ::close(fd);
      return failure(code);
    }
    if (count == 0) {
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  return std::nullopt;
}

// The content split at line feeds, which are not part of the lines; empty
// lines at the very end produce no entries.
std::vector<std::string> split_lines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t feed = bytes.find('\n');
    lines.emplace_back(bytes.substr(0, feed));
    if (feed == std::string_view::npos) {
      break;
    }
    bytes.remove_prefix(feed + 1);
  }
  while (!lines.empty() && lines.back().empty()) {
    lines.pop_back();
  }
  return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const std::string& line : lines) {
    size += line.size() + 1;
  }
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      text += '\n';
    }
    text += lines[i];
  }
  return text;
}

bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// Length of the unit starting at `bytes[at]` when it is one of the allowed
// units, else 0.
std::size_t valid_unit_length(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t offset) {
    return static_cast<unsigned char>(bytes[at + offset]);
  };
  const std::size_t left = bytes.size() - at;
  const unsigned char lead = byte(0);
  if (lead == 0x09 || lead == 0x0A || lead == 0x0D || in_range(lead, 0x20, 0x7E)) {
    return 1;
  }
  const auto continuation = [&](std::size_t offset) { return in_range(byte(offset), 0x80, 0xBF); };
  if (in_range(lead, 0xC2, 0xDF)) {
    return left >= 2 && continuation(1) ? 2 : 0;
  }
  if (in_range(lead, 0xE0, 0xEF)) {
    if (left < 3 || !continuation(2)) {
      return 0;
    }
    const unsigned char second = byte(1);
    const bool ok = lead == 0xE0   ? in_range(second, 0xA0, 0xBF)
                    : lead == 0xED ? in_range(second, 0x80, 0x9F)
                                   : in_range(second, 0x80, 0xBF);
    return ok ? 3 : 0;
  }
  if (in_range(lead, 0xF0, 0xF4)) {
    if (left < 4 || !continuation(2) || !continuation(3)) {
      return 0;
    }
    const unsigned char second = byte(1);
    const bool ok = lead == 0xF0   ? in_range(second, 0x90, 0xBF)
                    : lead == 0xF4 ? in_range(second, 0x80, 0x8F)
                                   : in_range(second, 0x80, 0xBF);
    return ok ? 4 : 0;
  }
  return 0;
}

// Length of the piece a byte announces, whatever follows it.
std::size_t announced_length(unsigned char lead) {
  if (in_range(lead, 0xC0, 0xDF)) {
    return 2;
  }
  if (in_range(lead, 0xE0, 0xEF)) {
    return 3;
  }
  if (in_range(lead, 0xF0, 0xF7)) {
    return 4;
  }
  if (in_range(lead, 0xF8, 0xFB)) {
    return 5;
  }
  if (in_range(lead, 0xFC, 0xFD)) {
    return 6;
  }
  return 1;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// libxml2 reports an allocation that failed as a problem, and goes on with
// what it has; the run must not go on with a tree missing parts.
void stop_when_out_of_memory(const std::vector<ParseProblem>& problems) {
  for (const ParseProblem& problem : problems) {
    if (problem.message.starts_with("Memory allocation failed")) {
      throw std::bad_alloc();
    }
  }
}

ParsedDocument parse_text(std::string_view text) {
  ParsedDocument parsed = Document::parse(text);
  stop_when_out_of_memory(parsed.problems);
  return parsed;
}

}  // namespace

std::optional<int> ends_early_line(const std::vector<ParseProblem>& problems,
                                   std::string_view text) {
  // The parser says so when the text ends inside an element ...
  for (const ParseProblem& problem : problems) {
    if (problem.message.starts_with("Premature end of data in tag")) {
      return problem.line;
    }
  }
  // ... but not when it ends inside the root element's end tag ("</xme"),
  // which it reports as a mismatched or unfinished end tag on the last line.
  while (!text.empty() && is_space(text.back())) {
    text.remove_suffix(1);
  }
  if (problems.empty() || text.empty() || text.back() == '>') {
    return std::nullopt;
  }
  const ParseProblem& last = problems.back();
  const bool end_tag_cut = last.message.starts_with("Opening and ending tag mismatch") ||
                           last.message.starts_with("expected '>'");
  const auto last_line = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  if (end_tag_cut && last.line == last_line) {
    return last.line;
  }
  return std::nullopt;
}

bool is_well_formed(const Document& document) {
  const xmlDoc* raw = document.raw();
  return raw != nullptr && (raw->properties & XML_DOC_WELLFORMED) != 0;
}

bool is_valid_utf8_piece(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t length = valid_unit_length(bytes, at);
    if (length == 0) {
      return false;
    }
    at += length;
  }
  return true;
}

std::string clean_line(std::string_view line) {
  // A piece that is incomplete or fails the test loses only its first byte:
  // the bytes after a stray lead byte (often the rest of a word, or the "</"
  // of a closing tag) are examined again on their own.
  std::string cleaned;
  cleaned.reserve(line.size());
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t length = announced_length(static_cast<unsigned char>(line[at]));
    if (at + length <= line.size() && is_valid_utf8_piece(line.substr(at, length))) {
      cleaned.append(line.substr(at, length));
      at += length;
    } else {
      ++at;
    }
  }
  return cleaned;
}

bool written_by_premiere(const Document& document) {
  const std::optional<Node> clip = document.select_first("clip");
  return clip.has_value() && clip->attribute("frameBlend").has_value();
}

LoadResult load_document_file(const std::filesystem::path& path,
                              const std::function<void()>& on_repair) {
  std::string bytes;
  if (std::optional<Error> error = read_file(path, bytes)) {
    return LoadResult{std::nullopt, std::move(error), std::nullopt};
  }
  ParsedDocument parsed = parse_text(bytes);
  int parse_count = 1;
  std::optional<int> ends_early;
  if (parsed.problems.empty()) {
    trace::line("no errors parsing file!");
  } else {
    if (on_repair) {
      on_repair();
    }
    std::vector<std::string> lines = split_lines(bytes);
    // Cleaning is idempotent: a line named by several problems is cleaned once.
    std::vector<bool> cleaned(lines.size(), false);
    for (const ParseProblem& problem : parsed.problems) {
      if (problem.line >= 1 && static_cast<std::size_t>(problem.line) <= lines.size()) {
        const auto index = static_cast<std::size_t>(problem.line) - 1;
        if (!cleaned[index]) {
          lines[index] = clean_line(lines[index]);
          cleaned[index] = true;
        }
      }
    }
    // Line feeds are put back so that text spanning several lines keeps them.
    std::string text = join_lines(lines);
    parsed = parse_text(text);
    parse_count = 2;
    if (!parsed.problems.empty()) {
      for (std::string& line : lines) {
        line = clean_line(line);
      }
      text = join_lines(lines);
      parsed = parse_text(text);
      parse_count = 3;
    }
    ends_early = ends_early_line(parsed.problems, text);
  }
  // The root element decides what the file is: a comment or a processing
  // instruction in front of it changes nothing.
  const std::optional<Node> root = parsed.document.root();
  std::string root_name = root.has_value() ? root->name() : std::string{};
  return LoadResult{LoadedDocument{std::move(parsed.document), std::move(root_name), parse_count},
                    std::nullopt, ends_early};
}

}  // namespace pairloom::document
