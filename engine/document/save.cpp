// Saving the output text as an output transaction of one file.
#include "engine/document/save.h"

#include <string>
#include <vector>

#include "engine/document/output_transaction.h"

namespace pairloom::document {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads the text from `at`: white space, then what `read` accepts.
class PrologReader {
 public:
  PrologReader(std::string_view text, std::size_t at) : text_(text), at_(at) {}

  [[nodiscard]] std::size_t at() const { return at_; }
  [[nodiscard]] bool at_end() const { return at_ >= text_.size(); }
  [[nodiscard]] char peek() const { return at_end() ? '\0' : text_[at_]; }
  [[nodiscard]] bool looking_at(std::string_view word) const {
    return text_.substr(at_).starts_with(word);
  }
  // Skips white space; true when there was some.
  bool skip_space() {
    const std::size_t start = at_;
    while (!at_end() && is_space(text_[at_])) {
      ++at_;
    }
    return at_ > start;
  }
  bool skip(std::string_view word) {
    if (!looking_at(word)) {
      return false;
    }
    at_ += word.size();
    return true;
  }
  // Moves past the next `end`; false when there is none.
  bool skip_past(std::string_view end) {
    const std::size_t found = text_.find(end, at_);
    if (found == std::string_view::npos) {
      return false;
    }
    at_ = found + end.size();
    return true;
  }
  // A quoted literal, either quote.
  bool skip_literal() {
    const char quote = peek();
    if (quote != '"' && quote != '\'') {
      return false;
    }
    ++at_;
    return skip_past(std::string_view(&quote, 1));
  }
  std::string_view name() {
    const std::size_t start = at_;
    while (!at_end() && !is_space(text_[at_]) && text_[at_] != '[' && text_[at_] != '>') {
      ++at_;
    }
    return text_.substr(start, at_ - start);
  }
  // The internal subset after its "[", up to and past its "]", with the
  // literals, comments and processing instructions inside it.
  bool skip_internal_subset() {
    while (!at_end()) {
      if (peek() == ']') {
        ++at_;
        return true;
      }
      if (peek() == '"' || peek() == '\'') {
        if (!skip_literal()) {
          return false;
        }
      } else if (skip("<!--")) {
        if (!skip_past("-->")) {
          return false;
        }
      } else if (skip("<?")) {
        if (!skip_past("?>")) {
          return false;
        }
      } else {
        ++at_;
      }
    }
    return false;
  }

 private:
  std::string_view text_;
  std::size_t at_;
};

struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The document type declaration of the prolog (before the root element) when
// it declares xmeml with an external identifier.
std::optional<Span> doctype_naming_external_dtd(std::string_view text) {
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  PrologReader reader(text, text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0);
  while (true) {
    reader.skip_space();
    if (reader.skip("<?")) {
      if (!reader.skip_past("?>")) {
        return std::nullopt;
      }
    } else if (reader.skip("<!--")) {
      if (!reader.skip_past("-->")) {
        return std::nullopt;
      }
    } else if (reader.looking_at("<!DOCTYPE")) {
      break;
    } else {
      return std::nullopt;
    }
  }
  const std::size_t begin = reader.at();
  (void)reader.skip("<!DOCTYPE");
  if (!reader.skip_space() || reader.name() != "xmeml") {
    return std::nullopt;
  }
  reader.skip_space();
  if (reader.skip("SYSTEM")) {
    if (!reader.skip_space() || !reader.skip_literal()) {
      return std::nullopt;
    }
  } else if (reader.skip("PUBLIC")) {
    if (!reader.skip_space() || !reader.skip_literal() || !reader.skip_space() ||
        !reader.skip_literal()) {
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  reader.skip_space();
  if (reader.skip("[")) {
    if (!reader.skip_internal_subset()) {
      return std::nullopt;
    }
    reader.skip_space();
  }
  if (!reader.skip(">")) {
    return std::nullopt;
  }
  return Span{begin, reader.at()};
}

}  // namespace

std::vector<std::string_view> pieces_for_saving(std::string_view xml_text) {
  static constexpr std::string_view kWritten = "<!DOCTYPE xmeml>";
  std::vector<std::string_view> pieces;
  if (const std::optional<Span> doctype = doctype_naming_external_dtd(xml_text)) {
    pieces.push_back(xml_text.substr(0, doctype->begin));
    pieces.push_back(kWritten);
    pieces.push_back(xml_text.substr(doctype->end));
  } else {
    pieces.push_back(xml_text);
  }
  if (pieces.back().empty() || pieces.back().back() != '\n') {
    pieces.push_back("\n");
  }
  return pieces;
}

std::string text_for_saving(std::string_view xml_text) {
  std::string text;
  for (const std::string_view piece : pieces_for_saving(xml_text)) {
    text += piece;
  }
  return text;
}

std::optional<Error> save_text_file(const std::filesystem::path& path, std::string_view xml_text) {
  OutputTransaction transaction;
  if (std::optional<Error> error = transaction.stage(path, pieces_for_saving(xml_text))) {
    return error;
  }
  return transaction.commit();
}

}  // namespace pairloom::document
