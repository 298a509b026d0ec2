/*
 * Runs the document layer over small inline XML texts: name-path and XPath queries, reading,
 * editing, copying, building nodes, and parsing broken or entity-heavy input. A typical test
 * parses a literal, takes Node handles from the Document, changes the tree through them and
 * compares the written markup with an exact string, so whitespace in the literals counts. Nodes
 * are handles into a tree that a Document owns, which is why several tests move or destroy
 * documents while handles are still held. Where two routes lead to one result, such as name paths
 * and XPath, or built nodes and parsed ones, one route is the reference for the other.
 */
#include "engine/document/document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/document/partial_copy.h"

namespace pairloom::document {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// A problem fails the test but does not stop it, because EXPECT is not fatal: the recovered
// document is still returned. The streamed message is evaluated only on failure, so front() is not
// called on an empty list.
Document parse_ok(std::string_view text) {
  ParsedDocument parsed = Document::parse(text);
  EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front().message;
  // A member of a local is not moved implicitly on return, so the move has to be spelled out.
  return std::move(parsed.document);
}

// Labels each node by its id and falls back to the element name when there is no id attribute. An
// id that is present but empty gives an empty label, not the name.
std::vector<std::string> ids_of(const NodeList& nodes) {
  std::vector<std::string> ids;
  for (const Node& node : nodes) {
    ids.push_back(node.attribute("id").value_or(node.name()));
  }
  return ids;
}

// A clip whose own media holds tracks t1, t2; a clip item inside it has a
// nested sequence with media of its own (t3) and a nested clip item.
constexpr std::string_view kNested = R"(<xmeml>
  <clip id="c1">
    <media id="m1">
      <audio id="a1"><track id="t1"/><track id="t2"/>
        <clipitem id="ci1"><sequence><media id="m2"><audio id="a2"><track id="t3"/></audio></media></sequence>
          <clipitem id="ci2"/>
        </clipitem>
      </audio>
      <video><audio id="a3"/></video>
    </media>
  </clip>
</xmeml>)";

TEST(NamePathTest, SelectsFirstNameAtAnyDepthThenChildren) {
  Document doc = parse_ok(kNested);
  Node clip = *doc.select_first("clip");
  // The first step matches at any depth, so it finds m2 inside ci1 as well as m1 and t3 joins the
  // result. With "./" in front, the first step has to be a child of the clip, which leaves only m1
  // and its tracks.
  EXPECT_THAT(ids_of(clip.select_all("media/audio/track")), ElementsAre("t1", "t2", "t3"));
  EXPECT_THAT(ids_of(clip.select_all("./media/audio/track")), ElementsAre("t1", "t2"));
  EXPECT_THAT(ids_of(clip.select_all("clipitem")), ElementsAre("ci1", "ci2"));
  // a3 is a grandchild of media, not a child.
  EXPECT_THAT(ids_of(clip.select_all("media/audio")), ElementsAre("a1", "a2"));
  EXPECT_FALSE(clip.select_first("media/nothing").has_value());
  EXPECT_EQ(clip.select_first("track")->attribute("id"), "t1");
  // The context node itself is not "below" itself.
  EXPECT_TRUE(clip.select_all("clip").empty());
}

TEST(NamePathTest, EqualsDescendantXPathInOrderWithoutDuplicates) {
  // Nested a/b chains where a later match lies inside an earlier one's subtree.
  Document doc = parse_ok(
      R"(<r><a id="a1"><b id="b1"><a id="a2"><b id="b2"/></a></b><b id="b3"/></a><a><a><b id="b4"/></a></a></r>)");
  // XPath's ".//" form is the reference here. The three contexts matter: "r/a" matches from the
  // document node, but from the root it selects nothing, since r is not below itself.
  for (std::string_view path : {"a", "b", "a/b", "a/b/a/b", "r/a", "a/a/b", "b/a"}) {
    for (const Node& context : {doc.node(), *doc.root(), *doc.select_first("a")}) {
      EXPECT_EQ(ids_of(context.select_all(path)),
                ids_of(context.all_matches(".//" + std::string(path))))
          << path << " from " << context.name();
    }
  }
  // The order is that of the document, not of the matching parents. Taking the children of each
  // matching a in turn would give b1, b3, b2, b4, because b2 belongs to a2, which lies inside b1
  // and so comes before b3.
  EXPECT_THAT(ids_of(doc.select_all("a/b")), ElementsAre("b1", "b2", "b3", "b4"));
  // Several names in one walk: each as its own.
  for (const Node& context : {doc.node(), *doc.root(), *doc.select_first("a")}) {
    // The lists come back in the order of the names asked for, and a repeated name gets its own
    // full list. Asked from the root, "r" must give an empty list that still holds its place, or
    // the later indexes would shift.
    const std::vector<NodeList> each = context.select_each({"b", "r", "a", "b"});
    ASSERT_EQ(each.size(), 4U);
    EXPECT_EQ(ids_of(each[0]), ids_of(context.select_all("b")));
    EXPECT_EQ(ids_of(each[1]), ids_of(context.select_all("r"))) << context.name();
    EXPECT_EQ(ids_of(each[2]), ids_of(context.select_all("a")));
    EXPECT_EQ(ids_of(each[3]), ids_of(each[0]));
  }
  // Child steps only: as "./" + the path in XPath.
  for (std::string_view path : {"a", "a/b", "a/b/a/b", "r/a", "a/a/b", "b", "r/a/b"}) {
    for (const Node& context : {doc.node(), *doc.root(), *doc.select_first("a")}) {
      EXPECT_EQ(ids_of(context.select_children(path)),
                ids_of(context.all_matches("./" + std::string(path))))
          << path << " from " << context.name();
      // The single-match form must agree with XPath on whether there is a match, including for
      // paths whose first candidate leads nowhere.
      EXPECT_EQ(context.select_first_child(path).has_value(),
                context.first_match("./" + std::string(path)).has_value());
    }
  }
  EXPECT_THAT(ids_of(doc.root()->select_children("a/b")), ElementsAre("b1", "b3"));
  // The search has to go back and try the next sibling: the first a under the root has only b
  // children, so "a/a/b" fails there and succeeds only through the second a.
  EXPECT_EQ(doc.root()->select_first_child("a/a/b")->attribute("id"), "b4");
  EXPECT_THAT(ids_of(doc.root()->select_children("a/b[@id='b3']")), ElementsAre("b3"));
  // Anything that is not a plain name path is XPath below the node.
  EXPECT_THAT(ids_of(doc.select_all("b[@id='b3']")), ElementsAre("b3"));
  // An absolute path starts at the document and gains no any-depth step, so b2 and b4, which sit
  // deeper, stay out.
  EXPECT_THAT(ids_of(doc.select_all("/r/a/b")), ElementsAre("b1", "b3"));
}

TEST(XPathTest, QueriesOfTheEngineDialect) {
  Document doc = parse_ok(
      R"(<xmeml><bin><children><multiclip id="m1"><collapsed>TRUE</collapsed></multiclip><multiclip id="m2"><collapsed>FALSE</collapsed></multiclip></children></bin></xmeml>)");
  Node bin = *doc.first_match("//bin");
  EXPECT_THAT(ids_of(bin.all_matches(".//multiclip[collapsed='FALSE']")), ElementsAre("m2"));
  EXPECT_EQ(bin.first_match("children")->name(), "children");
  EXPECT_EQ(doc.all_matches("//bin/children").size(), 1U);
  // Non-node results and broken expressions select nothing.
  EXPECT_TRUE(doc.all_matches("count(//bin)").empty());
  EXPECT_TRUE(doc.all_matches("//bin[").empty());
  EXPECT_FALSE(doc.first_match("//nothing").has_value());
}

// Each id is looked up in two ways, through find_element_with_id and through a query assembled
// from xpath_literal, and both must reach the same element. The attribute n holds the index in the
// list, so a wrong match shows up even when the id looks plausible.
TEST(IdQuotingTest, HostileIdsCannotChangeTheQuery) {
  const std::vector<std::string> ids = {
      "plain", "it's", R"(say "hi")", R"(both ' and ")", "] | //x", "x' or '1'='1", ""};
  std::string markup = "<r><x id=\"decoy\"/>";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    std::string escaped;
    for (char c : ids[i]) {
      // The double quote is the only character escaped, as it delimits the attribute. An id
      // containing & or < added to the list would need escaping here too, or the markup would not
      // parse.
      escaped += c == '"' ? std::string("&quot;") : std::string(1, c);
    }
    markup += "<clipitem n=\"" + std::to_string(i) + "\" id=\"" + escaped + "\"/>";
  }
  markup += "</r>";
  Document doc = parse_ok(markup);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    std::optional<Node> found = find_element_with_id(doc.node(), "clipitem", ids[i]);
    ASSERT_TRUE(found.has_value()) << ids[i];
    EXPECT_EQ(found->attribute("n"), std::to_string(i)) << ids[i];
    // An XPath 1.0 string literal has no escape, so it can hold one kind of quote but not both.
    // For a text with both there is no literal and the else branch accepts only that id;
    // find_element_with_id must find it all the same.
    if (std::optional<std::string> literal = xpath_literal(ids[i])) {
      NodeList matches = doc.all_matches("//clipitem[@id=" + *literal + "]");
      ASSERT_EQ(matches.size(), 1U) << ids[i];
      EXPECT_EQ(matches[0], *found);
    } else {
      EXPECT_EQ(ids[i], R"(both ' and ")");
    }
  }
  EXPECT_FALSE(find_element_with_id(doc.node(), "clipitem", "decoy").has_value());
  // A prefix of a real id must not match, so the comparison is of the whole value.
  EXPECT_FALSE(find_element_with_id(doc.node(), "clipitem", "plai").has_value());
}

TEST(ReadingTest, AttributesTextAndNavigation) {
  Document doc = parse_ok(
      "<!DOCTYPE xmeml>\n<xmeml><clip id=\"\" frameBlend=\"\"><name>A &amp; B &lt;1&gt;</name>"
      "<!-- note --><rate/></clip></xmeml>");
  Node clip = *doc.select_first("clip");
  // An empty attribute and a missing one are different results: an optional holding "" against no
  // value. Callers that use value_or lose that difference.
  EXPECT_EQ(clip.attribute("id"), std::optional<std::string>(""));
  EXPECT_EQ(clip.attribute("missing"), std::nullopt);
  Node name = *clip.child_element("name");
  EXPECT_EQ(name.text_content(), "A & B <1>");
  EXPECT_EQ(name.inner_markup(), "A &amp; B &lt;1&gt;");
  EXPECT_EQ(name.serialize(), "<name>A &amp; B &lt;1&gt;</name>");
  EXPECT_FALSE(name.previous_sibling().has_value());
  Node rate = *clip.child_element("rate");
  // Sibling navigation steps over nothing: the comment between name and rate is returned, so code
  // looking for the previous element has to check the kind.
  EXPECT_EQ(rate.previous_sibling()->kind(), NodeKind::comment);
  EXPECT_EQ(clip.text_content(), "A & B <1>");  // comments are not character data
  EXPECT_EQ(clip.parent()->name(), "xmeml");
  EXPECT_EQ(doc.root()->parent()->kind(), NodeKind::document);
  NodeList top = doc.children();
  // The doctype is a child of the document in its own right, ahead of the root element, while the
  // newline between them makes no node.
  ASSERT_EQ(top.size(), 2U);
  EXPECT_EQ(top[0].kind(), NodeKind::document_type);
  EXPECT_EQ(top[0].name(), "xmeml");
  EXPECT_TRUE(clip.is_element_named("clip"));
  EXPECT_FALSE(clip.child_element("missing").has_value());
}

TEST(SerializeTest, DocumentKeepsDeclarationDoctypeAndWhitespace) {
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"4\">\n"
      "\t<bin>\n\t\t<name>Caf\xC3\xA9  x</name>\n\t</bin>\n</xmeml>\n";
  Document doc = parse_ok(text);
  EXPECT_EQ(doc.serialize(), text);
  // A document declared in another encoding is written in it.
  Document latin = parse_ok("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>Caf\xE9</a>\n");
  // The accented letter goes in and comes out as the single byte E9. Written as UTF-8 it would be
  // the two bytes C3 A9 under a declaration that names another encoding.
  EXPECT_EQ(latin.serialize(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>Caf\xE9</a>\n");
  // A text without a declaration still gets one naming the encoding.
  Document bare = parse_ok("<a> b </a>");
  EXPECT_EQ(bare.serialize(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a> b </a>\n");
}

TEST(EditingTest, SetTextContentIsDataAndOldChildrenStayValid) {
  Document doc = parse_ok("<r><name>old<b>bold</b></name></r>");
  Node name = *doc.select_first("name");
  Node bold = *name.child_element("b");
  name.set_text_content("Tom & Jerry <b>");
  EXPECT_EQ(name.text_content(), "Tom & Jerry <b>");
  EXPECT_EQ(name.inner_markup(), "Tom &amp; Jerry &lt;b&gt;");
  EXPECT_THAT(doc.serialize(), HasSubstr("<name>Tom &amp; Jerry &lt;b&gt;</name>"));
  // Replacing the text detaches the old children but does not destroy them, so a handle taken
  // earlier still reads its content and has no parent.
  EXPECT_FALSE(bold.parent().has_value());
  EXPECT_EQ(bold.text_content(), "bold");
  name.append_child(bold);  // a detached node can be inserted again
  EXPECT_EQ(name.serialize(), "<name>Tom &amp; Jerry &lt;b&gt;<b>bold</b></name>");
}

TEST(EditingTest, MarkupInsertionsKeepOrderAndHandles) {
  Document doc = parse_ok("<r><a/><z/></r>");
  Node root = *doc.root();
  Node a = *root.child_element("a");
  // The inserted nodes keep the order of the markup. Placing each one directly after a in turn
  // would reverse them to c, b.
  a.insert_after("<b/><c/>");
  root.child_element("z")->insert_before("<y/>");
  root.append_child("tail");
  Node text = *root.children().last();
  // libxml2's own add merges a text node into a neighbouring one and frees the node passed in.
  // Here both survive, so the handle to "tail" still reads just "tail" although the output runs
  // them together.
  root.append_child(doc.parse_fragment("more"));  // adjacent text nodes are not merged
  EXPECT_EQ(root.serialize(), "<r><a/><b/><c/><y/><z/>tailmore</r>");
  EXPECT_EQ(text.text_content(), "tail");
  a.replace_with("<a2 k=\"v\"/>text");
  EXPECT_EQ(root.inner_markup(), "<a2 k=\"v\"/>text<b/><c/><y/><z/>tailmore");
  EXPECT_FALSE(a.parent().has_value());
  root.child_element("b")->set_inner_markup("x &amp; <i>y</i>");
  EXPECT_EQ(root.child_element("b")->serialize(), "<b>x &amp; <i>y</i></b>");
  root.child_element("c")->set_attribute("id", "a\"&<");
  // The second call replaces the value instead of adding another attribute. The value is raw text:
  // it reads back unchanged and is escaped only when written.
  root.child_element("c")->set_attribute("id", "q\"&<");
  EXPECT_EQ(root.child_element("c")->attribute("id"), "q\"&<");
  // Inserting a node into its own subtree is refused.
  Node b = *root.child_element("b");
  // Allowing this would make b its own ancestor and cut it off from the root. The refusal leaves
  // the tree as it was, which the parent check confirms.
  b.child_element("i")->append_child(b);
  EXPECT_EQ(b.parent(), root);
  // insert_after with a list keeps the list's order.
  NodeList moved = root.all_matches("y|z");
  // The nodes in the list are moved, not copied: y and z leave their old places and appear once,
  // right after a2.
  root.child_element("a2")->insert_after(moved);
  EXPECT_EQ(root.inner_markup(),
            "<a2 k=\"v\"/><y/><z/>text<b>x &amp; <i>y</i></b><c id=\"q&quot;&amp;&lt;\"/>tailmore");
  moved.remove();
  EXPECT_EQ(root.all_matches("y|z").size(), 0U);
}

TEST(EditingTest, EraseFreesNestedDetachedAndRepeatedEntries) {
  Document doc = parse_ok("<r><link><link>inner</link></link><a/><link>last</link></r>");
  Node root = *doc.root();
  NodeList doomed = root.select_all("link");  // the outer one, the inner one inside it, the last
  ASSERT_EQ(doomed.size(), 3U);
  doomed.push_back(doomed[0]);                     // the same entry twice
  NodeList fragment = doc.parse_fragment("<f/>");  // a detached tree the document keeps
  doomed.push_back(fragment[0]);
  // Erasing frees nodes, unlike remove, which only detaches them. The list is hard on that:
  // freeing the outer link also frees the inner one, which is an entry of its own, the outer one
  // is listed twice, and the last entry has no parent. After the call no handle in the list may be
  // used.
  doomed.erase();
  EXPECT_EQ(root.serialize(), "<r><a/></r>");
  // Runs clean under the address sanitizer: nothing freed twice, nothing left.
}

TEST(EditingTest, SetTextContentRewritesALoneTextChildInPlace) {
  Document doc = parse_ok("<r><in>12</in><out/></r>");
  Node in = *doc.select_first("in");
  Node text = *in.children().first();
  // With a single text child the node itself is kept and its content changed, so the handle taken
  // before the call is still attached and sees the new text. With mixed children the old ones are
  // detached instead.
  in.set_text_content("a < b");
  EXPECT_EQ(text.parent(), in);
  EXPECT_EQ(text.text_content(), "a < b");
  doc.select_first("out")->set_text_content("");
  doc.select_first("out")->set_text_content("7");
  EXPECT_EQ(doc.root()->serialize(), "<r><in>a &lt; b</in><out>7</out></r>");
}

TEST(EditingTest, MovingBetweenDocumentsTakesTheNodeCopyingLeavesIt) {
  Document loaded =
      parse_ok(R"(<xmeml><clip id="c1"><name>one</name></clip><clip id="c2"/></xmeml>)");
  Document clone = loaded.deep_copy();
  Node c1 = *loaded.select_first("clip");
  // Appending a deep copy leaves the source alone, so the counts are 2 and 3. Appending the node
  // itself further down takes it out of the first document, and they become 1 and 4.
  clone.root()->append_child(c1.deep_copy());
  EXPECT_EQ(loaded.select_all("clip").size(), 2U);
  EXPECT_EQ(clone.select_all("clip").size(), 3U);

  clone.root()->append_child(c1);
  EXPECT_EQ(loaded.select_all("clip").size(), 1U);
  EXPECT_EQ(clone.select_all("clip").size(), 4U);
  EXPECT_EQ(c1.parent(), clone.root());
  // The moved node now lives and dies with the clone, even after the loaded
  // document is gone.
  { Document gone = std::move(loaded); }
  // A libxml2 node can point at strings held by its document's dictionary. These reads would touch
  // freed memory if the move had left the clip tied to the document destroyed just above.
  EXPECT_EQ(c1.select_first("name")->text_content(), "one");
  EXPECT_THAT(clone.serialize(), HasSubstr("<clip id=\"c1\"><name>one</name></clip></xmeml>"));

  // A fragment of another document, detached again and left to its new owner.
  Document other = parse_ok("<x/>");
  NodeList pieces = other.parse_fragment("<p>1</p><p>2</p>");
  clone.root()->append_child(pieces);
  // The detached p belongs to clone by now, not to the document that parsed it. Locals are
  // destroyed in reverse order, so other goes first and must neither free this node nor be needed
  // by it.
  clone.root()->select_first("p")->remove();
}

TEST(EditingTest, DocumentDeepCopyIsIndependent) {
  Document original =
      parse_ok("<!DOCTYPE xmeml>\n<xmeml><clip id=\"c\"><name>n</name></clip></xmeml>");
  Document copy = original.deep_copy();
  EXPECT_EQ(copy.serialize(), original.serialize());
  EXPECT_EQ(copy.children()[0].kind(), NodeKind::document_type);
  // Each side is edited once and the other read back, so content shared in either direction would
  // show.
  original.select_first("name")->set_text_content("changed");
  copy.select_first("clip")->set_attribute("id", "d");
  EXPECT_EQ(copy.select_first("name")->text_content(), "n");
  EXPECT_EQ(original.select_first("clip")->attribute("id"), "c");
  Document moved = std::move(copy);
  EXPECT_EQ(moved.select_first("clip")->attribute("id"), "d");
}

// Copies keep short text inside its node and longer whitespace in the shared
// dictionary, as the parser does; whatever they hold, they write out as the original does, and
// every kind of text in them can be edited and freed.
TEST(EditingTest, CopiesWriteOutAsTheOriginalAndTheirTextCanBeEdited) {
  struct Case {
    std::string text;
    // A copied element in a namespace declares it itself, as libxml2's
    // copies do, so alone it does not write out as it stands in its document.
    bool uses_namespaces = false;
  };
  const std::vector<Case> cases = {
      {"<xmeml>\n\t<clip id=\"c\">\n\t\t<name>short</name>\n\t\t<n>a name longer than "
       "sixteen bytes</n>\n\t\t<e></e><t>  </t><w>                    </w>\n\t</clip>\n</xmeml>"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<!-- c -->\n<xmeml "
       "version=\"4\"><a b=\"1\">x<![CDATA[ <y> ]]>\n<?pi z?></a></xmeml>"},
      {"<r xmlns:p=\"urn:p\">\n <p:a>\n  <b>1</b>\n </p:a>\n <c xmlns=\"urn:c\"> <d/> </c>\n</r>",
       true},
      {"<r>caf\xC3\xA9 &amp; &lt;tag&gt;<s>\xE2\x80\x83</s></r>"}};
  for (const auto& [text, uses_namespaces] : cases) {
    SCOPED_TRACE(text);
    Document original = parse_ok(text);
    Document copy = original.deep_copy();
    EXPECT_EQ(copy.serialize(), original.serialize());
    // A copy of a copy shares its blank text through the dictionary.
    Document second = copy.deep_copy();
    EXPECT_EQ(second.serialize(), original.serialize());
    // Each element is copied on its own and compared with the element in place. Cases with
    // namespaces are skipped, as the copy carries an extra declaration and the two texts differ.
    for (const Node& element : uses_namespaces ? NodeList() : copy.all_matches("//*")) {
      EXPECT_EQ(element.deep_copy().serialize(), element.serialize());
    }
    // Emptying the text of the second copy comes before the checks on the original below. If an
    // edit freed or overwrote a string shared through the dictionary, those checks would read the
    // damage.
    for (const Node& text_node : second.all_matches("//text()")) {
      text_node.set_text_content("");
    }
    for (const Node& element : uses_namespaces ? NodeList() : original.all_matches("//*")) {
      EXPECT_EQ(element.deep_copy().serialize(), element.serialize());
    }
    // Every text node of the copy edited in turn: set, then emptied.
    for (const Node& text_node : copy.all_matches("//text()")) {
      // Text that sat inside the node now has to move to storage of its own, and the emptying that
      // follows has to release it. Doing both on every text node covers short, blank and long
      // starting content.
      text_node.set_text_content("replaced with a text longer than sixteen bytes");
    }
    for (const Node& text_node : copy.all_matches("//text()")) {
      text_node.set_text_content("");
    }
    EXPECT_EQ(original.serialize(), parse_ok(text).serialize());
  }
}

TEST(EditingTest, CopiesLeavingElementsOutAreCopiesWithThoseErased) {
  const std::vector<std::string> texts = {
      "<track>\n\t<clipitem id=\"a\">\n\t\t<link>\n\t\t\t<linkclipref>x</linkclipref>\n"
      "\t\t</link>\n\t\t<file id=\"f\"><link/></file>\n\t</clipitem>\n\t<link><link/></link>"
      "\n</track>",
      "<track><p:link xmlns:p=\"urn:p\"/><link>1</link> <b><link/></b></track>",
      "<link><link/>text</link>"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Document document = parse_ok(text);
    const Node root = *document.root();
    const Node erased = root.deep_copy();
    // The reference result is a full copy with the matches erased afterwards. select_all looks
    // only below its context, so in the last text the root, itself a link, stays and only its
    // inner link goes. For p:link the test asks that both routes treat it alike, without saying
    // how.
    erased.select_all("link").erase();
    EXPECT_EQ(deep_copy_without(root, "link").serialize(), erased.serialize());
    EXPECT_EQ(document.serialize(), parse_ok(text).serialize());
  }
}

TEST(EditingTest, SetTextKeepsEveryValueWhateverItsLength) {
  Document document = parse_ok("<r><a>old text longer than sixteen bytes</a><b/><c>x</c></r>");
  // The lengths straddle sixteen bytes: the value of fifteen fits with its terminator, the value
  // of sixteen does not. Each round starts from what the previous one left, so the text passes
  // between short, long and blank storage in both directions.
  for (const std::string value :
       {"", "\n\t\t", "7", "fifteen bytes!!", "sixteen bytes!!!", "a value longer than the node",
        "\t \n   \t  \n\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"}) {
    SCOPED_TRACE(value);
    for (const Node& element : document.all_matches("/r/*")) {
      element.set_text_content(value);
      EXPECT_EQ(element.text_content(), value);
      EXPECT_EQ(element.new_text(value).serialize(), element.children().first()->serialize());
    }
    // For the empty value this expects <a></a>, not <a/>: setting "" leaves an empty text node
    // behind. new_element with an empty value adds no text node and writes the short form.
    EXPECT_EQ(document.root()->serialize(),
              "<r><a>" + value + "</a><b>" + value + "</b><c>" + value + "</c></r>");
  }
}

TEST(SerializedTextTest, FindsTextAcrossThePiecesItIsWrittenIn) {
  // Long enough to be written in many pieces; the needle lands on every
  // offset around the first pieces' ends.
  const std::string filler(20000, 'a');
  for (std::size_t at = 4000; at < 4200; at += 7) {
    Document document =
        parse_ok("<r><!--" + filler.substr(0, at) + "link>" + filler.substr(at) + "--></r>");
    // The filler sits in a comment because > is written there as it stands. In ordinary text it
    // would come out as &gt; and the needle would not occur.
    EXPECT_TRUE(serializes_with(document, "link>")) << at;
    EXPECT_FALSE(serializes_with(document, "lynk>")) << at;
  }
  EXPECT_TRUE(serializes_with(parse_ok("<r><link/></r>"), "<link/>"));
  // The search runs over the written form, not the text content, so a needle holding a raw > does
  // not match escaped text.
  EXPECT_FALSE(serializes_with(parse_ok("<r>a &gt; b</r>"), "a > b"));
}

TEST(ParseTest, ProblemsCarryLineNumbersAndRecoveryKeepsTheTree) {
  ParsedDocument parsed = Document::parse("<r>\n<a>x</a>\n<b>\x0B</b>\n</r>\n");
  ASSERT_FALSE(parsed.problems.empty());
  EXPECT_EQ(parsed.problems.front().line, 3);
  EXPECT_FALSE(parsed.problems.front().message.empty());
  EXPECT_EQ(parsed.document.select_first("a")->text_content(), "x");
  ParsedDocument empty = Document::parse("");
  EXPECT_FALSE(empty.problems.empty());
  // Empty input still yields a document, but one without a root, so root() has to be checked
  // before it is dereferenced.
  EXPECT_FALSE(empty.document.root().has_value());
}

TEST(SafetyTest, ExternalEntitiesAreNeverRead) {
  const std::filesystem::path secret =
      std::filesystem::temp_directory_path() / "pairloom_document_secret.txt";
  { std::ofstream(secret) << "TOP-SECRET-CONTENT"; }
  const std::string uri = "file://" + secret.string();
  // The file is offered by two routes: a general entity used in content and in an attribute, and a
  // parameter entity expanded inside the DTD. Text, markup, attribute and a deep copy are then
  // read separately, since each could resolve an entity on its own.
  const std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n<!ENTITY s SYSTEM \"" +
                           uri + "\">\n<!ENTITY % p SYSTEM \"" + uri +
                           "\">\n%p;\n]>\n<xmeml>&s;<a b=\"&s;\"/></xmeml>\n";
  ParsedDocument parsed = Document::parse(text);
  EXPECT_THAT(parsed.document.node().text_content(), Not(HasSubstr("TOP-SECRET")));
  EXPECT_THAT(parsed.document.serialize(), Not(HasSubstr("TOP-SECRET")));
  EXPECT_THAT(parsed.document.select_first("a")->attribute("b").value_or(""),
              Not(HasSubstr("TOP-SECRET")));
  Document copy = parsed.document.deep_copy();
  EXPECT_THAT(copy.node().text_content(), Not(HasSubstr("TOP-SECRET")));
  std::filesystem::remove(secret);
}

TEST(SafetyTest, EntityBombsAreNotExpanded) {
  std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
  // Each level refers ten times to the one before, so lol9 stands for 10^9 times "lol", about 3
  // GB, from a text of little size.
  for (int level = 1; level <= 9; ++level) {
    text += "<!ENTITY lol" + std::to_string(level) + " \"";
    const std::string previous = level == 1 ? "lol" : "lol" + std::to_string(level - 1);
    for (int i = 0; i < 10; ++i) {
      text += "&" + previous + ";";
    }
    text += "\">\n";
  }
  text += "]>\n<lolz a=\"&lol9;\">&lol9;<b>&lol9;</b></lolz>\n";
  // The clock covers reading, writing, copying and a query as well as the parse, because a parser
  // that leaves references unexpanded can still blow up in any later step that follows them. The
  // bound is coarse and tells a blow-up from an ordinary run, not a fast one from a slow one.
  const auto start = std::chrono::steady_clock::now();
  ParsedDocument parsed = Document::parse(text);
  const std::string content = parsed.document.node().text_content();
  const std::string attribute = parsed.document.root()->attribute("a").value_or("");
  const std::string markup = parsed.document.serialize();
  Document copy = parsed.document.deep_copy();
  const std::size_t found = parsed.document.all_matches("//b[. = 'x']").size();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, std::chrono::seconds(20));
  EXPECT_FALSE(parsed.problems.empty());
  EXPECT_LT(content.size() + attribute.size(), 64U * 1024U * 1024U);
  EXPECT_LT(markup.size(), 1024U * 1024U);
  EXPECT_EQ(found, 0U);
}

TEST(SafetyTest, RepeatedLargeEntityIsExpandedWithinALimit) {
  // One 10 kB entity referenced 100000 times would be a gigabyte of text for
  // any query that reads string values.
  std::string text = "<!DOCTYPE x [<!ENTITY big \"" + std::string(10000, 'b') +
                     "\"><!ENTITY co \"Company\">]>\n<x><name a=\"&co;\">&co; Ltd</name><y>";
  // There is no nesting here, so a limit on depth would not help: about 500 kB of references stand
  // for 10^9 bytes, and only a limit on the total expanded size catches that.
  for (int i = 0; i < 100000; ++i) {
    text += "&big;";
  }
  text += "</y></x>";
  const auto start = std::chrono::steady_clock::now();
  ParsedDocument parsed = Document::parse(text);
  // Comparing an element or attribute with a string makes XPath build its full string value, so
  // this query would pay for the whole expansion if it were not limited.
  const std::size_t matches = parsed.document.all_matches("//y[. = 'b'] | //*[@a = 'b']").size();
  const std::size_t size = parsed.document.node().text_content().size();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(matches, 0U);
  EXPECT_LT(size, 64U * 1024U * 1024U);
  EXPECT_FALSE(parsed.problems.empty());
  // Small internal entities read as their text.
  Node name = *parsed.document.select_first("name");
  EXPECT_EQ(name.text_content(), "Company Ltd");
  EXPECT_EQ(name.attribute("a"), "Company");
  // The entity is written out as its text, not as a reference, in content and attribute alike.
  EXPECT_EQ(name.serialize(), "<name a=\"Company\">Company Ltd</name>");
}

}  // namespace
}  // namespace pairloom::document

namespace pairloom::document {
namespace {

// Fragments the engine writes are built without a parse; whatever the route,
// the nodes must be the ones the parser makes of the markup.
TEST(ParseFragment, BuildsTheSameNodesAsTheParser) {
  struct Case {
    std::string markup;
    std::string serialized;
  };
  // The two columns differ where reading and writing XML changes the text: single quotes around an
  // attribute become double ones, > in text becomes &gt;, CR LF becomes a line feed, and a tab in
  // an attribute becomes a space. A shortcut past the parser has to give the same forms.
  const std::vector<Case> cases = {
      {"<in/><out/>", "<in/><out/>"},
      {"\n<link>\n<linkclipref>a 1 5</linkclipref>\n</link>\n",
       "\n<link>\n<linkclipref>a 1 5</linkclipref>\n</link>\n"},
      {"<multiclip id='Multiclip 1 '> <name>Multiclip 1</name> </multiclip> "
       "<mediadelay>-3</mediadelay>",
       "<multiclip id=\"Multiclip 1 \"> <name>Multiclip 1</name> </multiclip> "
       "<mediadelay>-3</mediadelay>"},
      {"<a b=\"it's\">x > y</a>", "<a b=\"it's\">x &gt; y</a>"},
      {"plain text", "plain text"},
      {"<name>Caf\xC3\xA9</name>", "<name>Caf\xC3\xA9</name>"},
      // Beyond plain markup: the parser's route.
      {"<name>A &amp; B</name>", "<name>A &amp; B</name>"},
      {"<a><!-- note --></a>", "<a><!-- note --></a>"},
      {"<a>1\r\n2</a>", "<a>1\n2</a>"},
      {"<a b='x\ty'/>", "<a b=\"x y\"/>"},
  };
  for (const Case& c : cases) {
    ParsedDocument parsed = Document::parse("<?xml version=\"1.0\"?>\n<root/>\n");
    const NodeList nodes = parsed.document.parse_fragment(c.markup);
    EXPECT_EQ(nodes.serialize(), c.serialized) << c.markup;
    // Fragment roots come back without a parent. Appending them to the root below must then give
    // the same markup again, so the links between them have to be right as well.
    for (const Node& node : nodes) {
      EXPECT_FALSE(node.parent()) << c.markup;
    }
    parsed.document.root()->append_child(nodes);
    EXPECT_EQ(parsed.document.root()->inner_markup(), c.serialized) << c.markup;
  }
}

TEST(BuildingTest, ValuesAreTextWrittenEscaped) {
  struct Case {
    std::string value;
    std::string written;
  };
  // Values are data, so an ampersand is always escaped, even where it looks like a reference. A
  // carriage return is written as &#13; because a raw one would be read back as a line feed and
  // the round trip would lose it.
  const std::vector<Case> cases = {
      {"plain", "<v>plain</v>"},
      {"", "<v/>"},  // no text child at all
      {"A & B <c> ]]>", "<v>A &amp; B &lt;c&gt; ]]&gt;</v>"},
      {"&amp; &#13;", "<v>&amp;amp; &amp;#13;</v>"},  // no reference is decoded
      {"1\r\n2", "<v>1&#13;\n2</v>"},
      {"Caf\xC3\xA9 \"q\" 'a'", "<v>Caf\xC3\xA9 \"q\" 'a'</v>"},
  };
  Document doc = parse_ok("<r/>");
  for (const Case& c : cases) {
    const Node element = doc.new_element("v", c.value);
    EXPECT_FALSE(element.parent()) << c.value;
    EXPECT_EQ(element.serialize(), c.written) << c.value;
    EXPECT_EQ(element.text_content(), c.value);
    EXPECT_EQ(element.children().size(), c.value.empty() ? 0U : 1U) << c.value;
    // What the parser makes of the written form is the same tree.
    EXPECT_EQ(doc.parse_fragment(c.written).serialize(), c.written) << c.value;
    EXPECT_EQ(doc.parse_fragment(c.written).text_content(), c.value) << c.value;
  }
}

TEST(BuildingTest, BuiltNodesJoinTheTreeAsPlacedAndTextIsNotMerged) {
  Document doc = parse_ok("<r><a/><z/></r>");
  const Node root = *doc.root();
  const Node bin = root.append_element("bin");
  const Node space = bin.append_text(" ");
  const Node name = bin.append_element("name", "Multiclips");
  bin.append_text(" ");
  bin.append_text("\n");  // its own text node
  // The children are the space, name, the second space and the newline. Merging the last two texts
  // would give 3.
  EXPECT_EQ(bin.children().size(), 4U);
  EXPECT_EQ(space.parent(), bin);
  EXPECT_EQ(name.previous_sibling(), space);
  const Node item = bin.new_element("item");
  item.set_attribute("id", "x \"1\" ");
  root.child_element("a")->insert_after(NodeList({item, doc.new_text("\n"), doc.new_comment("c")}));
  root.child_element("z")->insert_before(doc.new_element("y", "<>"));
  EXPECT_EQ(root.serialize(),
            "<r><a/><item id=\"x &quot;1&quot; \"/>\n<!--c--><y>&lt;&gt;</y><z/>"
            "<bin> <name>Multiclips</name> \n</bin></r>");
  // A text node holds children of none: appending to it keeps the new node
  // detached, owned by the document.
  const Node detached = space.append_element("nowhere");
  EXPECT_FALSE(detached.parent());
  // Built in one document, inserted in another: the receiver takes it over.
  Document other = parse_ok("<o/>");
  const Node moved = doc.new_element("m", "v");
  // The node changes owner here, before doc is destroyed, so the receiver can still write it out
  // afterwards.
  other.root()->append_child(moved);
  { Document gone = std::move(doc); }
  EXPECT_EQ(other.root()->serialize(), "<o><m>v</m></o>");
}

TEST(BuildingTest, CommentsNeverHoldADoubleHyphen) {
  Document doc = parse_ok("<r/>");
  struct Case {
    std::string text;
    std::string written;
  };
  // XML allows neither two hyphens in a row inside a comment nor a hyphen right before its end. A
  // space therefore follows each hyphen that precedes another hyphen or the end. In "a---b" the
  // first two hyphens get one and the third does not, giving "a- - -b"; replacing pairs in one
  // pass would leave a double hyphen. Other characters stay raw, as comments have no escapes.
  const std::vector<Case> cases = {
      {" Video Source TC, Multiclip 4 angles ", "<!-- Video Source TC, Multiclip 4 angles -->"},
      {"a--b", "<!--a- -b-->"},
      {"a---b", "<!--a- - -b-->"},
      {"ends-", "<!--ends- -->"},
      {"& <x>", "<!--& <x>-->"},
  };
  for (const Case& c : cases) {
    const Node comment = doc.new_comment(c.text);
    EXPECT_EQ(comment.serialize(), c.written) << c.text;
    // The written comment reads back as one comment.
    const NodeList parsed = doc.parse_fragment(c.written);
    ASSERT_EQ(parsed.size(), 1U) << c.text;
    EXPECT_EQ(parsed[0].kind(), NodeKind::comment) << c.text;
  }
}

TEST(ParseFragment, UnbalancedMarkupStillYieldsWhatTheParserRecovers) {
  ParsedDocument parsed = Document::parse("<?xml version=\"1.0\"?>\n<root/>\n");
  const NodeList nodes = parsed.document.parse_fragment("<a><b>text</a>");
  ASSERT_FALSE(nodes.empty());
  EXPECT_EQ(nodes[0].name(), "a");
  // Only the outer element and the collected text are pinned down, not where the parser decides to
  // close b.
  EXPECT_EQ(nodes.text_content(), "text");
}

}  // namespace
}  // namespace pairloom::document
