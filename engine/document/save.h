#pragma once
// Saving the output document text.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/error.h"

namespace pairloom::document {

class Document;

// Receives a text piece by piece, in order; false stops the writing (errno
// then says why).
using TextSink = std::function<bool(std::string_view)>;

// The text as it is written. A document type declaration for xmeml in the
// prolog that names an external DTD (SYSTEM or PUBLIC) becomes
// `<!DOCTYPE xmeml>`, without its internal subset: the DTD is never read, and
// entities were expanded when the file was loaded. Everything else stays as it
// is, and a line feed is added unless the text already ends with one.
[[nodiscard]] std::string text_for_saving(std::string_view xml_text);

// The same text as a few pieces of `xml_text` and constants, to write a large
// document without copying it. The views point into `xml_text`.
[[nodiscard]] std::vector<std::string_view> pieces_for_saving(std::string_view xml_text);

// Hands text_for_saving(document.serialize()) to `sink` as the document is
// serialised, so the whole text is never held. False when serialising failed
// or the sink refused a piece.
[[nodiscard]] bool write_for_saving(const Document& document, const TextSink& sink);
// The same for a text that `produce` hands piece by piece to the sink it is
// given: text_for_saving of the whole text reaches `sink` as it comes.
[[nodiscard]] bool write_for_saving(const std::function<bool(const TextSink&)>& produce,
                                    const TextSink& sink);

// Writes text_for_saving(xml_text) to `path` as an output transaction of one
// file (engine/document/output_transaction.h): a temporary file beside the
// target, renamed over it (over a symlink's target when `path` is a symlink);
// a target that is not a regular file (a FIFO, a device) is written in place.
// On failure the old file is left as it was and the error names the path and
// the reason.
[[nodiscard]] std::optional<Error> save_text_file(const std::filesystem::path& path,
                                                  std::string_view xml_text);

}  // namespace pairloom::document
