#pragma once
// Loading an interchange file into a Document, with the repair of bytes that
// are not valid UTF-8 or that XML forbids.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/error.h"
#include "engine/document/document.h"

namespace pairloom::document {

struct LoadedDocument {
  Document document;
  // Name of the document's root element ("xmeml" for an interchange file),
  // whatever comments, processing instructions or document type declaration
  // stand before it; empty when there is none.
  std::string root_name;
  // How many times the text was parsed: 1 for a file without problems, 2 or 3
  // when it was repaired.
  int parse_count = 1;
};

struct LoadResult {
  std::optional<LoadedDocument> loaded;  // set on success
  std::optional<Error> error;            // set when the file cannot be read
  // Set when the text ends before its root element closes (a file cut short):
  // the line where it ends. The loaded tree holds what came before.
  std::optional<int> ends_early_line;
};

// Reads and parses the file. When the parser reports problems, the reported
// lines are cleaned and the text parsed again; when problems remain, every line
// is cleaned and the text parsed a last time. `on_repair` is called once, when
// a repair starts. The file is only read, never written. Throws std::bad_alloc
// when the parser ran out of memory (the tree it left would be incomplete).
[[nodiscard]] LoadResult load_document_file(const std::filesystem::path& path,
                                            const std::function<void()>& on_repair = {});

// The line where the text ends before its root element closes, from the
// problems of its last parse and the text itself; none when the root element
// was closed (or the text was not cut off).
[[nodiscard]] std::optional<int> ends_early_line(const std::vector<ParseProblem>& problems,
                                                 std::string_view text);

// True when the parser found the document well-formed: a cheap test of the
// tree alone, false for every document loaded with problems.
[[nodiscard]] bool is_well_formed(const Document& document);

// True when the first `clip` element of the document (document order, any
// depth) carries a `frameBlend` attribute, the mark of files written by
// Premiere Pro.
[[nodiscard]] bool written_by_premiere(const Document& document);

// True when the bytes are entirely made of well-formed UTF-8 units (no overlong
// forms, no surrogates, at most U+10FFFF) and C0 controls XML allows (tab, line
// feed, carriage return).
[[nodiscard]] bool is_valid_utf8_piece(std::string_view bytes);

// One line with every byte that cannot belong to a valid sequence dropped and
// everything else kept in place.
[[nodiscard]] std::string clean_line(std::string_view line);

}  // namespace pairloom::document
