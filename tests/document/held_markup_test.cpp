// Subtrees held as the text they are written as: the document writes byte for
// byte as before, queries see the nodes again while a ReadableMarkup lives,
// and the tree is as held when it ends.
#include "engine/document/held_markup.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/document/document.h"

namespace pairloom::document {
namespace {

// Text that escapes (ampersand, angle brackets, a carriage return, quotes in
// an attribute), letters beyond ASCII, an empty element, a comment, and
// tracks without whitespace between them as the merged clips have them.
constexpr std::string_view kClip = R"(<?xml version="1.0" encoding="UTF-8"?>
<xmeml>
	<clip id="c">
		<media><audio><in>1</in><track><clipitem id="a &quot;1&quot;"><name>Außen &amp; Innen &lt;1&gt;&#13;</name><file id="f"/><!-- n --></clipitem></track><track><clipitem id="a2"><name>Ü</name><syncoffset>-3</syncoffset></clipitem></track>
			<track><clipitem id="cam"/></track>
		</audio></media>
	</clip>
</xmeml>
)";

TEST(HeldMarkup, WritesAsBeforeAndReadsAgain) {
  ParsedDocument parsed = Document::parse(kClip);
  const Document& doc = parsed.document;
  const std::string before = doc.serialize();
  const Node clip = *doc.first_match("//clip");
  const NodeList tracks = clip.all_matches("media/audio/track");
  ASSERT_EQ(tracks.size(), 3U);
  // Not siblings in a row: the whitespace before the camera track lies between.
  EXPECT_FALSE(hold_as_markup(tracks));
  EXPECT_TRUE(hold_as_markup(NodeList({tracks[0], tracks[1]})));

  EXPECT_EQ(doc.serialize(), before);
  EXPECT_EQ(clip.all_matches(".//clipitem").size(), 1U);
  EXPECT_TRUE(holds_markup(clip.first_match("media/audio/in")->parent()->children()[1]));
  {
    const ReadableMarkup readable(clip);
    const NodeList items = clip.all_matches("media/audio/track/clipitem");
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(items[0].attribute("id"), "a \"1\"");
    EXPECT_EQ(items[0].child_element("name")->text_content(), "Außen & Innen <1>\r");
    EXPECT_EQ(items[1].first_match("syncoffset")->text_content(), "-3");
    EXPECT_EQ(doc.serialize(), before);
  }
  EXPECT_EQ(clip.all_matches(".//clipitem").size(), 1U);
  EXPECT_EQ(doc.serialize(), before);
  // A copy of the document writes the same.
  EXPECT_EQ(doc.deep_copy().serialize(), before);
}

TEST(HeldMarkup, HoldsTheOnlyChildAndLeavesDetachedNodes) {
  ParsedDocument parsed = Document::parse("<a><b>1</b></a>");
  const Document& doc = parsed.document;
  const Node b = *doc.first_match("//b");
  EXPECT_FALSE(hold_as_markup(NodeList({b.new_element("c")})));
  EXPECT_FALSE(hold_as_markup(NodeList()));
  EXPECT_TRUE(hold_as_markup(NodeList({b})));
  const Node a = *doc.root();
  EXPECT_FALSE(a.first_match("b"));
  {
    const ReadableMarkup readable(a);
    EXPECT_EQ(a.first_match("b")->text_content(), "1");
  }
  EXPECT_EQ(doc.serialize(), Document::parse("<a><b>1</b></a>").document.serialize());
}

}  // namespace
}  // namespace pairloom::document
