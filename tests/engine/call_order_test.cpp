// The engine's operations called through its C interface in the orders a
// script layer may use, sensible or not: each operation before anything is
// loaded, twice in a row, after a refused or unreadable file, and with the
// loaded document replaced under a catalogue. Every row names what the last
// call gives and the fields it leaves; under AddressSanitizer the table also
// shows that no order reads freed memory.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/host/entry_point.h"

namespace {

namespace fs = std::filesystem;

// Lets the handle give the engine back through the C interface on every way out of a test. The
// ASSERT macros return early, so a plain pointer would leak there, and AddressSanitizer would then
// report the leak instead of the order under test.
struct EngineDeleter {
  void operator()(pairloom_engine* engine) const { pairloom_engine_free(engine); }
};
using EngineHandle = std::unique_ptr<pairloom_engine, EngineDeleter>;

// Constants at namespace scope in one file are initialised in the order they are written. The
// paths therefore have to stay above load_example, which copies this one into its arguments.
const std::string example =
    (fs::path(TANDREL_SOURCE_DIR) / "examples/dailies/dailies.xml").string();
const std::string sequence_file =
    (fs::path(TANDREL_TEST_DATA_DIR) / "catalogue/sequence.xml").string();
// Written by an editor, with no sound clips in its bins: refused.
const std::string refused =
    (fs::path(TANDREL_TEST_DATA_DIR) / "corpus/lc_resolve_60p.xml").string();
// The path must not exist on the machine that runs the test, since one row expects the operating
// system's "No such file or directory" after it.
const std::string missing = "/nonexistent/project.xml";

// One operation by name with its text arguments. Strings own the text here, and the test body
// makes the array of C pointers from them just before the call.
struct Call {
  std::string operation;
  std::vector<std::string> arguments;
  // A refused file is no failure in this sense: parse_bins_xml returns PAIRLOOM_OK for it and
  // tells of the refusal in a field, so those calls keep the default. The missing file does fail
  // and needs true when another call follows.
  bool fails = false;  // expected to fail when not the last call
};

// What a field holds after the last call: exactly `equals`, none at all, or
// text that contains `contains`.
struct Field {
  std::string name;
  // When this is set, `contains` is ignored. An expected empty text has to be given here, because
  // every text contains the empty one and the weaker check would pass on anything.
  std::optional<std::string> equals;
  std::string contains;
  bool none = false;
};

// These three helpers fill Field by position, so a change in the order of its members must be made
// in each of them too.
Field equals(std::string name, std::string text) {
  return {std::move(name), std::move(text), "", false};
}
Field contains(std::string name, std::string text) {
  return {std::move(name), std::nullopt, std::move(text), false};
}
Field none(std::string name) {
  return {std::move(name), std::nullopt, "", true};
}

// A row is one test with its own engine: settings are applied first, then the calls run in order,
// then the last call's status, error and result are compared, and the fields after those.
struct Row {
  std::string order;
  std::vector<std::pair<std::string, std::string>> settings;
  std::vector<Call> calls;
  int status = PAIRLOOM_OK;  // of the last call; the others must succeed
  std::string error;         // of the last call
  // No value means that the interface must return a null pointer, which differs from an empty
  // text. The timecode check, for example, answers with the text "false".
  std::optional<std::string> result;
  std::vector<Field> fields;
};

const Call load_example{"parse_bins_xml", {example}};
const Call bins{"tandrel_bins", {}};

// The two report messages tell different states apart. With nothing loaded, bins says there is no
// loaded file; after a refused file or a replaced document it says there are no picture clips to
// sync. The rows that load the example first then show whether its clips survive: an unreadable
// file keeps them, while a refused one drops them.
std::vector<Row> rows() {
  const std::string no_file = "There is no loaded file to sync\n";
  return {
      {"bins before anything is loaded",
       {},
       {bins},
       PAIRLOOM_OK,
       "",
       std::nullopt,
       {equals("report.message", no_file), none("new_xml")}},
      {"multiclips before anything is loaded",
       {},
       {{"make_tandrel_multiclips", {}}},
       PAIRLOOM_OK,
       "",
       std::nullopt,
       {equals("multiclip_win_report", ""), none("new_xml")}},
      {"timecode check before anything is loaded",
       {},
       {{"check_for_timecode", {"xmeml"}}},
       PAIRLOOM_OK,
       "",
       "false",
       {equals("refusal.title", "No Audio Clips in the Bins")}},
      {"mono check before anything is loaded",
       {},
       {{"check_for_multiple_monos", {"0,1"}}},
       PAIRLOOM_OK,
       "",
       "1",
       {}},
      {"mono merge before anything is loaded",
       {},
       {{"multiple_monos_to_polyphonic", {"0,1"}}},
       PAIRLOOM_OK,
       "",
       std::nullopt,
       {}},
      {"sequence before anything is loaded",
       {},
       {{"parse_sequence_xml", {"sequence-1"}}},
       PAIRLOOM_FAILED,
       "no document is loaded",
       std::nullopt,
       {}},
      {"bins twice",
       {},
       {load_example, bins, bins},
       PAIRLOOM_OK,
       "",
       std::nullopt,
       {contains("new_xml", "A001C001 Synced"), contains("report.message", "Found audio for")}},
      {"bins with multiclips twice",
       {{"make_multiclips", "true"}, {"number_of_multiclip_angles", "2"}},
       {load_example, bins, bins},
       PAIRLOOM_OK,
       "",
       std::nullopt,
       {contains("new_xml", "<name>Multiclips</name>")}},
      {"the loaded document replaced under the catalogue, then bins",
       {},
       {load_example, {"parse_xml_file", {sequence_file}}, bins},
       PAIRLOOM_OK,
       "",
       std::nullopt,
       {contains("report.message", "There are no picture clips to sync"),
        contains("new_xml", "<sequence")}},
      {"bins, the loaded document replaced, then multiclips",
       {},
       {load_example, bins, {"parse_xml_file", {sequence_file}}, {"make_tandrel_multiclips", {}}},
       PAIRLOOM_OK,
       "",
       std::nullopt,
       {equals("multiclip_win_report", "")}},
      {"the loaded document replaced, then the mono merge",
       {},
       {load_example, {"parse_xml_file", {sequence_file}}, {"multiple_monos_to_polyphonic", {"0"}}},
       PAIRLOOM_OK,
       "",
       std::nullopt,
       {}},
      {"bins after a refused file",
       {},
       {{"parse_bins_xml", {refused}}, bins},
       PAIRLOOM_OK,
       "",
       std::nullopt,
       {equals("refusal.title", "No Audio Clips in the Bins"),
        contains("report.message", "There are no picture clips to sync")}},
      {"a refused file after a synced one keeps nothing of the first",
       {},
       {load_example, bins, {"parse_bins_xml", {refused}}, bins},
       PAIRLOOM_OK,
       "",
       std::nullopt,
       {contains("report.message", "There are no picture clips to sync")}},
      {"an unreadable file",
       {},
       {{"parse_bins_xml", {missing}}},
       PAIRLOOM_FAILED,
       "cannot read " + missing + ": No such file or directory",
       std::nullopt,
       {none("new_xml")}},
      {"an unreadable file after a good one leaves the good one loaded",
       {},
       {load_example, {"parse_bins_xml", {missing}, true}, bins},
       PAIRLOOM_OK,
       "",
       std::nullopt,
       {contains("report.message", "Found audio for 6 clips")}},
      {"parse twice, then bins",
       {},
       {load_example, load_example, bins},
       PAIRLOOM_OK,
       "",
       std::nullopt,
       {contains("report.message", "Found audio for 6 clips")}},
  };
}

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.order;
}

class CallOrder : public ::testing::TestWithParam<Row> {};

TEST_P(CallOrder, EndsAsExpected) {
  const Row& row = GetParam();
  // Initialisation comes before the first engine is made, here and in the other tests of the
  // interface. It runs again for each row, so it has to bear being repeated in one process.
  Init_pairloom();
  EngineHandle engine(pairloom_engine_new());
  ASSERT_NE(engine, nullptr);
  // Turned off before the row's own settings and calls, so that no operation in the table runs
  // with the gui setting on.
  ASSERT_EQ(pairloom_set_field(engine.get(), "gui_enabled", "false"), PAIRLOOM_OK);
  for (const auto& [name, value] : row.settings) {
    ASSERT_EQ(pairloom_set_field(engine.get(), name.c_str(), value.c_str()), PAIRLOOM_OK)
        << pairloom_last_error(engine.get());
  }
  int status = PAIRLOOM_OK;
  for (std::size_t i = 0; i < row.calls.size(); ++i) {
    const Call& call = row.calls[i];
    // Holds borrowed pointers into the row's strings. The row outlives the loop, so they stay
    // valid for the whole call.
    std::vector<const char*> arguments;
    for (const std::string& argument : call.arguments) {
      arguments.push_back(argument.c_str());
    }
    // For an operation without arguments the count is 0 and data() may be null, which the
    // interface has to accept.
    status = pairloom_call(engine.get(), call.operation.c_str(), static_cast<int>(arguments.size()),
                           arguments.data());
    // Calls before the last are checked here, and a wrong status ends the test, since later calls
    // would start from the wrong state. With three calls, indexes 0 and 1 are checked here and
    // index 2 is left for the comparison with row.status.
    if (i + 1 < row.calls.size()) {
      ASSERT_EQ(status, call.fails ? PAIRLOOM_FAILED : PAIRLOOM_OK)
          << call.operation << ": " << pairloom_last_error(engine.get());
    }
  }
  EXPECT_EQ(status, row.status);
  // Also compared after success. In the row where an unreadable file is followed by bins, the
  // expected empty text shows that a later success clears the earlier message.
  EXPECT_EQ(std::string(pairloom_last_error(engine.get())), row.error);
  const char* result = pairloom_last_result(engine.get());
  // The null pointer is turned into nullopt before a string is built, because constructing
  // std::string from null is undefined.
  EXPECT_EQ(result == nullptr ? std::nullopt : std::optional<std::string>(result), row.result);
  for (const Field& field : row.fields) {
    const char* text = pairloom_field(engine.get(), field.name.c_str());
    if (field.none) {
      EXPECT_EQ(text, nullptr) << field.name;
      continue;
    }
    // Has to be an ASSERT: both branches below build a std::string from the pointer.
    ASSERT_NE(text, nullptr) << field.name;
    if (field.equals) {
      EXPECT_EQ(std::string(text), *field.equals) << field.name;
    } else {
      EXPECT_NE(std::string(text).find(field.contains), std::string::npos)
          << field.name << " lacks \"" << field.contains << "\"";
    }
  }
}

// Test names may hold letters, digits and underscores, so each other character becomes an
// underscore: "bins twice" gives "bins_twice". Names must also be unique, so two rows may not
// differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Engine, CallOrder, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& row_info) {
                           std::string name;
                           for (const char c : row_info.param.order) {
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can have outside ASCII.
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

}  // namespace
