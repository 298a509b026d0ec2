#pragma once
// Finished parts of a tree held as the text they are written as. A merged
// clip's copies of its sound's tracks are three quarters of what a bin sync
// adds to a project, and as nodes they take ten times the room of their text.
// Once nothing edits them any more they can be held as one text node whose
// characters the writer copies out unescaped (libxml2's unescaped text), in
// the place of the nodes it replaced: the project writes byte for byte as it
// would have. Queries do not see into a held node; `ReadableMarkup` parses it
// back in its place for as long as a reader needs the nodes.

#include <vector>

#include "engine/document/document.h"

namespace pairloom::document {

// Replaces `nodes`, consecutive siblings of one parent in document order, by
// one node holding their markup, and frees them: handles to them or into them
// must not be used afterwards. False, changing nothing, for an empty list or
// nodes that are not such siblings.
bool hold_as_markup(const NodeList& nodes);

// True for a node `hold_as_markup` made.
[[nodiscard]] bool holds_markup(const Node& node);

// While it lives, each held node among the descendants of `scope` is replaced
// by the nodes parsed from its markup, which queries from `scope` see as any
// other. Its end takes those nodes out again, frees them and puts the held
// nodes back, so the tree is as before: handles to the parsed nodes must not
// outlive it, and the tree must not be edited meanwhile.
class ReadableMarkup {
 public:
  explicit ReadableMarkup(const Node& scope);
  ~ReadableMarkup();
  ReadableMarkup(const ReadableMarkup&) = delete;
  ReadableMarkup& operator=(const ReadableMarkup&) = delete;

 private:
  // A held node, out of the tree meanwhile, and the first and last of the
  // nodes parsed in its place.
  struct Thawed {
    _xmlNode* held = nullptr;
    _xmlNode* first = nullptr;
    _xmlNode* last = nullptr;
  };
  std::vector<Thawed> thawed_;
};

}  // namespace pairloom::document
