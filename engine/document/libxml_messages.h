#pragma once
// libxml2's own messages outside parsing (tree editing, XPath, serialising):
// kept off standard error, where they would mix with a program's output, and
// sent to the trace instead, with a note of every allocation that failed.
// Parsing collects its messages as problems of its own (Document::parse).

namespace pairloom::document {

// Installs the routing for the life of the object (one at a time, on the
// thread that uses libxml2) and restores what was there before.
class LibxmlMessages {
 public:
  LibxmlMessages();
  ~LibxmlMessages();
  LibxmlMessages(const LibxmlMessages&) = delete;
  LibxmlMessages& operator=(const LibxmlMessages&) = delete;

  // True once libxml2 reported that it could not allocate memory: a tree or
  // text it built since may be missing parts.
  [[nodiscard]] bool ran_out_of_memory() const;
};

}  // namespace pairloom::document
