// Parsing texts and fragments with the engine's safe parser options.
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document/document.h"
#include "engine/document/document_internal.h"

namespace pairloom::document {
namespace internal {
namespace {

// Recovering parse, no network, no entity substitution, no DTD loading. Names
// and indentation go into the dictionary every document shares
// (shared_dictionary), so nodes can move between documents; text shorter than
// two pointers is kept inside its node (compact mode).
constexpr int kParseOptions = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_COMPACT;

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

// Internal entities are expanded into plain text right after parsing, within
// a budget for the whole document, so that no later reading (text_content,
// XPath string values, attribute values) can expand them again: a few
// kilobytes of declarations cannot grow into gigabytes on a query. External
// entities are never read and expand to nothing.
constexpr std::size_t kEntityExpansionBudget = 16U * 1024U * 1024U;
constexpr int kEntityNestingLimit = 16;

struct EntityExpansion {
  std::size_t budget = kEntityExpansionBudget;
  bool exhausted = false;

  void append(std::string& out, std::string_view text) {
    if (text.size() > budget) {
      budget = 0;
      exhausted = true;
      return;
    }
    budget -= text.size();
    out.append(text);
  }

  void expand_list(xmlNodePtr first, std::string& out, int depth) {
    for (xmlNodePtr cur = first; cur != nullptr && !exhausted; cur = cur->next) {
      switch (cur->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
          append(out, view(cur->content));
          break;
        case XML_ELEMENT_NODE:
          expand_list(cur->children, out, depth);
          break;
        case XML_ENTITY_REF_NODE:
          expand_reference(cur, out, depth + 1);
          break;
        default:
          break;
      }
    }
  }

  void expand_reference(xmlNodePtr reference, std::string& out, int depth) {
    if (depth > kEntityNestingLimit) {
      exhausted = true;
      return;
    }
    xmlNodePtr declaration = reference->children;
    if (declaration == nullptr || declaration->type != XML_ENTITY_DECL) {
      return;
    }
    auto* entity = reinterpret_cast<xmlEntityPtr>(declaration);
    if (entity->etype != XML_INTERNAL_GENERAL_ENTITY) {
      return;
    }
    if (entity->children != nullptr) {
      expand_list(entity->children, out, depth);
    } else {
      append(out, view(entity->content));
    }
  }
};

void collect_references(xmlNodePtr first, std::vector<xmlNodePtr>& references) {
  for (xmlNodePtr cur = first; cur != nullptr; cur = cur->next) {
    if (cur->type == XML_ENTITY_REF_NODE) {
      references.push_back(cur);
    }
  }
}

void flatten_entity_references(xmlDocPtr doc, std::vector<ParseProblem>* problems) {
  std::vector<xmlNodePtr> references;
  // Elements in document order, with their attributes' values.
  for (xmlNodePtr cur = doc->children; cur != nullptr;) {
    if (cur->type == XML_ENTITY_REF_NODE) {
      references.push_back(cur);
    } else if (cur->type == XML_ELEMENT_NODE) {
      for (xmlAttrPtr property = cur->properties; property != nullptr; property = property->next) {
        collect_references(property->children, references);
      }
      if (cur->children != nullptr) {
        cur = cur->children;
        continue;
      }
    }
    while (cur != nullptr && cur->next == nullptr) {
      cur = cur->parent == reinterpret_cast<xmlNodePtr>(doc) ? nullptr : cur->parent;
    }
    if (cur != nullptr) {
      cur = cur->next;
    }
  }
  EntityExpansion expansion;
  bool reported = false;
  for (xmlNodePtr reference : references) {
    std::string text;
    expansion.expand_reference(reference, text, 1);
    if (expansion.exhausted && !reported && problems != nullptr) {
      problems->push_back(ParseProblem{static_cast<int>(xmlGetLineNo(reference)),
                                       "entity expansion exceeds the limit"});
      reported = true;
    }
    xmlNodePtr replacement = xmlNewDocTextLen(doc, reinterpret_cast<const xmlChar*>(text.data()),
                                              static_cast<int>(text.size()));
    if (replacement == nullptr) {
      continue;
    }
    replacement->parent = reference->parent;
    replacement->prev = reference->prev;
    replacement->next = reference->next;
    if (reference->prev != nullptr) {
      reference->prev->next = replacement;
    } else if (reference->parent != nullptr) {
      reference->parent->children = replacement;
    }
    if (reference->next != nullptr) {
      reference->next->prev = replacement;
    } else if (reference->parent != nullptr) {
      reference->parent->last = replacement;
    }
    reference->parent = nullptr;
    reference->prev = nullptr;
    reference->next = nullptr;
    xmlFreeNode(reference);
  }
}

}  // namespace

xmlDictPtr shared_dictionary() {
  // One reference is the process's own, so the dictionary outlives every document.
  static const xmlDictPtr dictionary = xmlDictCreate();
  return dictionary;
}

void share_dictionary(xmlDocPtr doc) {
  const xmlDictPtr dictionary = shared_dictionary();
  if (doc == nullptr || doc->dict == dictionary || dictionary == nullptr) {
    return;
  }
  // libxml2 frees a string only when the document's dictionary does not own
  // it, so strings copied before this stay the nodes' own.
  if (doc->dict != nullptr) {
    xmlDictFree(doc->dict);
  }
  xmlDictReference(dictionary);
  doc->dict = dictionary;
}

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
    if (context != nullptr && shared_dictionary() != nullptr) {
      xmlDictFree(context->dict);
      context->dict = shared_dictionary();
      xmlDictReference(context->dict);
    }
    if (context != nullptr) {
      doc = xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                              kParseOptions);
      xmlFreeParserCtxt(context);
    }
  }
  if (doc != nullptr) {
    flatten_entity_references(doc, problems);
  } else {
    doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    share_dictionary(doc);
    if (problems != nullptr && problems->empty()) {
      problems->push_back(ParseProblem{0, "no document could be parsed"});
    }
  }
  return doc;
}

NodeList parse_fragment_into(DocumentState& state, std::string_view markup) {
  // The markup is parsed by libxml2 inside a wrapper element of its own
  // document (its entity references flattened like any parsed text's); its
  // top-level nodes then move into this document as orphans.
  NodeList nodes;
  static constexpr std::string_view kOpen = "<pairloom-fragment>";
  static constexpr std::string_view kClose = "</pairloom-fragment>";
  std::string text;
  text.reserve(kOpen.size() + markup.size() + kClose.size());
  text.append(kOpen).append(markup).append(kClose);
  xmlDocPtr scratch = parse_raw(text, nullptr);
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
  Document document(doc);
  static_cast<internal::DocumentState*>(doc->_private)->source_bytes = xml_text.size();
  return ParsedDocument{std::move(document), std::move(problems)};
}

NodeList Document::parse_fragment(std::string_view markup) const {
  return internal::parse_fragment_into(*impl_, markup);
}

}  // namespace pairloom::document
