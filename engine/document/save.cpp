// Saving the output text as an output transaction of one file.
#include "engine/document/save.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/document/document.h"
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
  // True when the reading reached the end of the text: with more text the
  // answer could differ (the text is the head of a document being written).
  [[nodiscard]] bool ran_out() const { return ran_out_; }
  [[nodiscard]] bool at_end() const { return at_ >= text_.size(); }
  [[nodiscard]] char peek() {
    if (at_end()) {
      ran_out_ = true;
      return '\0';
    }
    return text_[at_];
  }
  [[nodiscard]] bool looking_at(std::string_view word) {
    const std::string_view rest = text_.substr(std::min(at_, text_.size()));
    if (rest.size() < word.size() && word.starts_with(rest)) {
      ran_out_ = true;
    }
    return rest.starts_with(word);
  }
  // Skips white space; true when there was some.
  bool skip_space() {
    const std::size_t start = at_;
    while (!at_end() && is_space(text_[at_])) {
      ++at_;
    }
    if (at_end()) {
      ran_out_ = true;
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
      ran_out_ = true;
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
    if (at_end()) {
      ran_out_ = true;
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
    ran_out_ = true;
    return false;
  }

 private:
  std::string_view text_;
  std::size_t at_;
  bool ran_out_ = false;
};

struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The document type declaration of the prolog (before the root element) when
// it declares xmeml with an external identifier. `ran_out` is set when the
// answer needed more than `text` (the head of a text still being written).
std::optional<Span> doctype_naming_external_dtd(std::string_view text, bool& ran_out) {
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  PrologReader reader(text, text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0);
  const auto answer = [&reader, &ran_out](std::optional<Span> span) {
    ran_out = reader.ran_out();
    return span;
  };
  while (true) {
    reader.skip_space();
    if (reader.skip("<?")) {
      if (!reader.skip_past("?>")) {
        return answer(std::nullopt);
      }
    } else if (reader.skip("<!--")) {
      if (!reader.skip_past("-->")) {
        return answer(std::nullopt);
      }
    } else if (reader.looking_at("<!DOCTYPE")) {
      break;
    } else {
      return answer(std::nullopt);
    }
  }
  const std::size_t begin = reader.at();
  (void)reader.skip("<!DOCTYPE");
  if (!reader.skip_space() || reader.name() != "xmeml") {
    return answer(std::nullopt);
  }
  reader.skip_space();
  if (reader.skip("SYSTEM")) {
    if (!reader.skip_space() || !reader.skip_literal()) {
      return answer(std::nullopt);
    }
  } else if (reader.skip("PUBLIC")) {
    if (!reader.skip_space() || !reader.skip_literal() || !reader.skip_space() ||
        !reader.skip_literal()) {
      return answer(std::nullopt);
    }
  } else {
    return answer(std::nullopt);
  }
  reader.skip_space();
  if (reader.skip("[")) {
    if (!reader.skip_internal_subset()) {
      return answer(std::nullopt);
    }
    reader.skip_space();
  }
  if (!reader.skip(">")) {
    return answer(std::nullopt);
  }
  return answer(Span{begin, reader.at()});
}

}  // namespace

std::vector<std::string_view> pieces_for_saving(std::string_view xml_text) {
  static constexpr std::string_view kWritten = "<!DOCTYPE xmeml>";
  std::vector<std::string_view> pieces;
  bool ran_out = false;
  if (const std::optional<Span> doctype = doctype_naming_external_dtd(xml_text, ran_out)) {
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

namespace {

// Passes a text written piece by piece on to `sink` as text_for_saving would
// write it whole: the head is held until the document type declaration is
// known (at least kHead bytes, more while the prolog reaches further), then
// everything passes straight through.
class SavingWriter {
 public:
  explicit SavingWriter(const TextSink& sink) : sink_(sink) {}

  bool write(std::string_view bytes) {
    if (!head_done_) {
      head_.append(bytes);
      return head_.size() < kHead || write_head(false);
    }
    return pass(bytes);
  }

  bool finish() {
    if (!head_done_ && !write_head(true)) {
      return false;
    }
    return last_ == '\n' || pass("\n");
  }

 private:
  static constexpr std::size_t kHead = 1 << 16;

  bool write_head(bool whole) {
    bool ran_out = false;
    const std::optional<Span> doctype = doctype_naming_external_dtd(head_, ran_out);
    if (ran_out && !whole) {
      return true;  // more of the prolog is needed
    }
    head_done_ = true;
    const std::string head = std::move(head_);
    head_.clear();
    if (!doctype) {
      return pass(head);
    }
    const std::string_view text = head;
    return pass(text.substr(0, doctype->begin)) && pass("<!DOCTYPE xmeml>") &&
           pass(text.substr(doctype->end));
  }

  bool pass(std::string_view bytes) {
    if (bytes.empty()) {
      return true;
    }
    last_ = bytes.back();
    return sink_(bytes);
  }

  const TextSink& sink_;
  std::string head_;
  bool head_done_ = false;
  char last_ = '\0';
};

}  // namespace

bool write_for_saving(const std::function<bool(const TextSink&)>& produce, const TextSink& sink) {
  SavingWriter writer(sink);
  return produce([&writer](std::string_view bytes) { return writer.write(bytes); }) &&
         writer.finish();
}

bool write_for_saving(const Document& document, const TextSink& sink) {
  return write_for_saving([&document](const TextSink& to) { return document.serialize_to(to); },
                          sink);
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
