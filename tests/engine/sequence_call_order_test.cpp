// The operations called by name in the orders a host may choose, on one
// loaded catalogue: every run leaves a well-formed document with the file's
// sequences, and nothing reads what an earlier run replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/document.h"
#include "engine/host/entry_point.h"

namespace {

// Frees the engine of each case at the end of its turn in the loop, also when an ASSERT leaves the
// test.
struct EngineDeleter {
  void operator()(pairloom_engine* engine) const { pairloom_engine_free(engine); }
};

// Every case loads the same file once into a new engine, so differences come from the order of the
// operations alone. The document in new_xml is parsed again after each step, not just at the end.
TEST(SequenceCallOrder, SyncRunsInEveryOrder) {
  Init_pairloom();
  EXPECT_EQ(pairloom_operation_argument_count("tandrel_sequences"), 0);
  const std::string input =
      (std::filesystem::path(TANDREL_TEST_DATA_DIR) / "sequences" / "cut_sequence.xml").string();
  struct Case {
    const char* name;
    std::vector<const char*> calls;
    const char* last_sequence_name;
  };
  // Once a sequence run has renamed the sequence, the name stays through a later bins run, while
  // bins alone leave "Scene 5". A second sequence run must not add the suffix again.
  const std::vector<Case> cases = {
      {"sequences twice", {"tandrel_sequences", "tandrel_sequences"}, "Scene 5 Synced"},
      {"sequences then bins", {"tandrel_sequences", "tandrel_bins"}, "Scene 5 Synced"},
      {"bins then sequences", {"tandrel_bins", "tandrel_sequences"}, "Scene 5 Synced"},
      {"bins twice", {"tandrel_bins", "tandrel_bins"}, "Scene 5"},
      {"sequences, bins, sequences",
       {"tandrel_sequences", "tandrel_bins", "tandrel_sequences"},
       "Scene 5 Synced"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<pairloom_engine, EngineDeleter> engine(pairloom_engine_new());
    pairloom_engine* e = engine.get();
    ASSERT_EQ(pairloom_set_field(e, "gui_enabled", "false"), PAIRLOOM_OK);
    ASSERT_EQ(pairloom_set_field(e, "camera_audio_tracks", "2"), PAIRLOOM_OK);
    // A single argument is passed as an array of one, so the address of this pointer is what the
    // call needs.
    const char* path = input.c_str();
    ASSERT_EQ(pairloom_call(e, "parse_bins_xml", 1, &path), PAIRLOOM_OK) << c.name;
    for (const char* operation : c.calls) {
      ASSERT_EQ(pairloom_call(e, operation, 0, nullptr), PAIRLOOM_OK)
          << c.name << ": " << operation << ": " << pairloom_last_error(e);
      // Read anew after every operation, since the text from the step before may have been
      // replaced.
      const char* text = pairloom_field(e, "new_xml");
      ASSERT_NE(text, nullptr) << c.name << ": " << operation;
      const auto output = pairloom::document::Document::parse(text);
      EXPECT_TRUE(output.problems.empty()) << c.name << ": " << operation;
      const auto sequences = output.document.select_all("sequence");
      // Exactly one sequence has to remain: a repeated run may neither lose it nor add a second.
      ASSERT_EQ(sequences.size(), 1U) << c.name << ": " << operation;
      // This word must never reach the text handed to the host, whatever the order.
      EXPECT_EQ(std::string(text).find("linky_dinky"), std::string::npos) << c.name;
    }
    const auto output = pairloom::document::Document::parse(pairloom_field(e, "new_xml"));
    // The chain is dereferenced without checks. The loop has already asserted that this same text
    // holds one sequence.
    EXPECT_EQ(output.document.select_first("sequence")->child_element("name")->text_content(),
              c.last_sequence_name)
        << c.name;
  }
}

}  // namespace
