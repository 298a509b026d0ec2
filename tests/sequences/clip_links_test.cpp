// Clip links: which `link` elements count as links between clipitems, and the
// copy of one that a new clipitem gets.
#include "engine/sequences/clip_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document/document.h"

namespace pairloom::sequences {
namespace {

// What a `link` holds decides: a lone newline is content enough, while a self-closed one is
// refused. An attribute rules it out too, even a mere namespace declaration. `linky_dinky` counts
// although it is empty, but a name that only begins with "link" does not, as `linkclipref` shows.
TEST(ClipLinks, OnlyPlainLinksWithContentCount) {
  struct Case {
    const char* markup;
    bool link;
  };
  for (const Case& c : std::vector<Case>{
           {"<link><linkclipref>a</linkclipref></link>", true},
           {"<link>\n</link>", true},
           {"<link/>", false},
           {"<link x=\"1\"><linkclipref>a</linkclipref></link>", false},
           {"<link xmlns:p=\"u\"><linkclipref>a</linkclipref></link>", false},
           {"<linky_dinky/>", true},
           {"<linkclipref>a</linkclipref>", false},
       }) {
    const document::Document doc = document::Document::parse(c.markup).document;
    EXPECT_EQ(is_clip_link(*doc.root()), c.link) << c.markup;
  }
}

TEST(ClipLinks, BelowHoldersOrAnywhere) {
  const document::Document doc =
      document::Document::parse(
          "<s><clipitem><link><r>1</r></link><link/><x><link><r>2</r></link></x></clipitem>"
          "<link><r>3</r></link></s>")
          .document;
  // With a holder named, only its direct children are taken, so the link inside `x` and the one
  // under the root stay out.
  EXPECT_EQ(clip_links_below(*doc.root(), "clipitem").text_content(), "1");
  // Here the links of all three places are found, in document order.
  EXPECT_EQ(clip_links_below(*doc.root(), "").text_content(), "123");
}

TEST(ClipLinks, NewClipitemCopyLosesItsIndexesAndPointsAtTheReference) {
  const document::Document doc =
      document::Document::parse(
          "<link>\n\t<linkclipref>old</linkclipref>\n\t<mediatype>audio</mediatype>\n\t"
          "<trackindex>1</trackindex>\n\t<clipindex>1</clipindex>\n\t<groupindex>1</groupindex>"
          "\n\t<other>kept</other>\n</link>")
          .document;
  const std::string before = doc.root()->serialize();
  // The copy has no parent, so the caller must insert it. The index elements go but the whitespace
  // around them stays, hence the blank tabbed lines expected below.
  const document::Node copy = link_for_new_clipitem(*doc.root(), "new1");
  EXPECT_FALSE(copy.parent());
  EXPECT_EQ(copy.serialize(),
            "<link>\n\t<linkclipref>new1</linkclipref>\n\t\n\t\n\t\n\t\n\t<other>kept</other>\n"
            "</link>");
  // The link copied from must stay as it was, since only the copy may change.
  EXPECT_EQ(doc.root()->serialize(), before);
}

}  // namespace
}  // namespace pairloom::sequences
