// Parsing texts and fragments with the engine's safe parser options.
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <string>

#include "engine/document/document.h"
#include "engine/document/document_internal.h"

namespace pairloom::document {
namespace internal {
namespace {

// Recovering parse, no network, no entity substitution, no DTD loading, no
// dictionary (nodes move between documents, so their names must be their own).
constexpr int kParseOptions = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NODICT;

// Nothing outside the text is ever read: no external DTD, no external entity.
xmlParserInputPtr refuse_external_entity(const char* /*url*/, const char* /*id*/,
                                         xmlParserCtxtPtr /*context*/) {
  return nullptr;
}

void ignore_error(void* /*data*/, xmlErrorPtr /*error*/) {}

void collect_error(void* data, xmlErrorPtr error) {
  auto* problems = static_cast<std::vector<ParseProblem>*>(data);
  if (problems == nullptr || error == nullptr) {
    return;
  }
  std::string message = error->message == nullptr ? std::string{} : std::string(error->message);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  problems->push_back(ParseProblem{error->line < 0 ? 0 : error->line, std::move(message)});
}

// Routes this thread's libxml2 errors to `handler` for the life of the object,
// so that nothing is printed to standard error.
class ErrorRoute {
 public:
  ErrorRoute(void* data, xmlStructuredErrorFunc handler)
      : previous_handler_(xmlStructuredError), previous_data_(xmlStructuredErrorContext) {
    xmlSetStructuredErrorFunc(data, handler);
  }
  ~ErrorRoute() { xmlSetStructuredErrorFunc(previous_data_, previous_handler_); }
  ErrorRoute(const ErrorRoute&) = delete;
  ErrorRoute& operator=(const ErrorRoute&) = delete;

 private:
  xmlStructuredErrorFunc previous_handler_;
  void* previous_data_;
};

}  // namespace

void ensure_libxml_ready() {
  static const bool ready = [] {
    xmlInitParser();
    xmlSetExternalEntityLoader(refuse_external_entity);
    return true;
  }();
  (void)ready;
}

xmlDocPtr parse_raw(std::string_view text, std::vector<ParseProblem>* problems) {
  ensure_libxml_ready();
  ErrorRoute route(problems, problems == nullptr ? ignore_error : collect_error);
  xmlDocPtr doc = nullptr;
  if (text.size() > static_cast<std::size_t>(INT_MAX)) {
    if (problems != nullptr) {
      problems->push_back(ParseProblem{0, "text too large to parse"});
    }
  } else {
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context != nullptr) {
      doc = xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                              kParseOptions);
      xmlFreeParserCtxt(context);
    }
  }
  if (doc == nullptr) {
    doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (problems != nullptr && problems->empty()) {
      problems->push_back(ParseProblem{0, "no document could be parsed"});
    }
  }
  return doc;
}

NodeList parse_fragment_into(DocumentState& state, std::string_view markup) {
  // The markup is parsed inside a wrapper element of its own document; its
  // top-level nodes then move into this document as orphans.
  static constexpr std::string_view kOpen = "<pairloom-fragment>";
  static constexpr std::string_view kClose = "</pairloom-fragment>";
  std::string text;
  text.reserve(kOpen.size() + markup.size() + kClose.size());
  text.append(kOpen).append(markup).append(kClose);
  xmlDocPtr scratch = parse_raw(text, nullptr);
  NodeList nodes;
  xmlNodePtr wrapper = xmlDocGetRootElement(scratch);
  if (wrapper != nullptr) {
    xmlNodePtr child = wrapper->children;
    while (child != nullptr) {
      xmlNodePtr next = child->next;
      xmlUnlinkNode(child);
      adopt(child, state.doc);
      state.orphans.insert(child);
      nodes.push_back(Node(child));
      child = next;
    }
  }
  xmlFreeDoc(scratch);
  return nodes;
}

}  // namespace internal

ParsedDocument Document::parse(std::string_view xml_text) {
  std::vector<ParseProblem> problems;
  xmlDocPtr doc = internal::parse_raw(xml_text, &problems);
  return ParsedDocument{Document(doc), std::move(problems)};
}

NodeList Document::parse_fragment(std::string_view markup) const {
  return internal::parse_fragment_into(*impl_, markup);
}

}  // namespace pairloom::document
