// make_tandrel_multiclips as the host calls it: by name, with no arguments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document/document.h"
#include "engine/host/operation_table.h"
#include "engine/host/sync_engine.h"

namespace pairloom {
namespace {

// Operations are run through call_operation, which takes a name and a list of strings and answers
// with a CallOutcome holding an optional error and an optional text result. The first test makes a
// refused call and then an accepted one on the same engine, so the empty match after the refusal
// shows that a wrong argument count stops the operation before it touches the document. The second
// test covers operations that take sound clip positions as comma-separated text.
TEST(MakeTandrelMulticlipsOperation, IsCallableByNameWithoutArguments) {
  SyncEngine engine;
  engine.gui_enabled = false;
  engine.xml_clone =
      document::Document::parse("<?xml version=\"1.0\"?>\n<xmeml version=\"4\"></xmeml>\n")
          .document;

  const std::vector<std::string> one = {"4"};
  const CallOutcome refused = call_operation(engine, "make_tandrel_multiclips", one);
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->message, "wrong number of arguments (1 for 0)");
  EXPECT_TRUE(engine.xml_clone->all_matches("/xmeml/importoptions").empty());

  const CallOutcome done = call_operation(engine, "make_tandrel_multiclips", {});
  EXPECT_FALSE(done.error);
  EXPECT_FALSE(done.result);
  EXPECT_EQ(engine.xml_clone->all_matches("/xmeml/importoptions").size(), 1U);
  EXPECT_EQ(engine.xml_clone->all_matches("/xmeml/bin[name='Multiclips']").size(), 1U);
}

TEST(MultipleMonosOperations, TakePositionsAsText) {
  SyncEngine engine;
  engine.gui_enabled = false;
  const std::vector<std::string> none = {""};
  // An empty string still counts as one argument, so the call is accepted; it stands for no
  // positions, and the check's starting value of 1 comes back as text.
  const CallOutcome empty = call_operation(engine, "check_for_multiple_monos", none);
  EXPECT_FALSE(empty.error);
  EXPECT_EQ(empty.result, "1");

  const std::vector<std::string> garbled = {"0,x"};
  const CallOutcome bad = call_operation(engine, "check_for_multiple_monos", garbled);
  ASSERT_TRUE(bad.error);
  EXPECT_EQ(bad.error->message, "expected sound clip positions such as \"0,3\", got \"0,x\"");

  const CallOutcome wrong = call_operation(engine, "multiple_monos_to_polyphonic", {});
  ASSERT_TRUE(wrong.error);
  EXPECT_EQ(wrong.error->message, "wrong number of arguments (0 for 1)");
}

}  // namespace
}  // namespace pairloom
