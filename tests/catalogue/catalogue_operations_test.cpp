// The catalogue's operations called by name, as a script layer calls them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/operation_table.h"
#include "engine/host/sync_engine.h"
#include "tests/catalogue/catalogue_fixture.h"

namespace pairloom::testing {
namespace {

// Arguments and results travel as strings, and errors come back in the result instead of being
// thrown. All calls share one engine, so their order matters: the sequence calls need the document
// that parse_bins_xml loaded.
TEST(CatalogueOperations, CallableByNameWithTheirArgumentCounts) {
  SyncEngine engine;
  engine.gui_enabled = false;
  const std::vector<std::string> none;
  // The argument count is checked before the operation runs, so nothing is parsed here.
  const auto wrong = call_operation(engine, "parse_bins_xml", none);
  ASSERT_TRUE(wrong.error);
  EXPECT_EQ(wrong.error->message, "wrong number of arguments (0 for 1)");

  const std::vector<std::string> path = {catalogue_data("sequence.xml").string()};
  EXPECT_FALSE(call_operation(engine, "parse_bins_xml", path).error);
  // COLLAPSE_STATE is neither "TRUE" nor "FALSE": the multiclip is not
  // counted as uncollapsed.
  EXPECT_EQ(engine.sequences.size(), 1U);
  // A yes or no answer is returned as the text "true" or "false".
  EXPECT_EQ(call_operation(engine, "check_for_timecode", std::vector<std::string>{"xmeml"}).result,
            "true");
  EXPECT_EQ(call_operation(engine, "check_for_timecode", std::vector<std::string>{"x"}).result,
            "false");

  EXPECT_FALSE(
      call_operation(engine, "parse_sequence_xml", std::vector<std::string>{"seq-2"}).error);
  // Parsing a sequence by id appends it to the one already catalogued and does not replace the
  // list.
  ASSERT_EQ(engine.sequences.size(), 2U);
  EXPECT_EQ(engine.sequences[1].name, "Second");
  const auto missing =
      call_operation(engine, "parse_sequence_xml", std::vector<std::string>{"no such"});
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(missing.error->message, "no sequence has the id \"no such\"");

  const auto unreadable = call_operation(
      engine, "parse_bins_xml", std::vector<std::string>{catalogue_data("absent.xml").string()});
  // The engine's load error reaches the caller with its kind intact.
  ASSERT_TRUE(unreadable.error);
  EXPECT_EQ(unreadable.error->kind, ErrorKind::unreadable_input);
}

}  // namespace
}  // namespace pairloom::testing
