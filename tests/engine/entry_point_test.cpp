/*
 * Drives the engine through its C interface as a host would: make an engine, call operations by
 * name with text arguments, then read the status, last error, last result and named fields from
 * that engine. Each call replaces the error and result of the one before, so the tests read them
 * straight after it. The tests cover timecode results, the messages for bad calls and values, the
 * operation table, and loading and saving real files. When a path to the shared library is
 * defined, the same steps are repeated through symbols looked up at run time.
 */
#include "engine/host/entry_point.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/host/operation_table.h"

namespace {

// Pairs each pairloom_engine_new with one pairloom_engine_free, also when an ASSERT leaves the
// test early.
struct EngineDeleter {
  void operator()(pairloom_engine* engine) const { pairloom_engine_free(engine); }
};
using EngineHandle = std::unique_ptr<pairloom_engine, EngineDeleter>;

// Uses EXPECT because the ASSERT macros return without a value and do not compile in a function
// that returns one. After a failure here the caller still goes on with a null handle.
EngineHandle new_engine() {
  Init_pairloom();
  EngineHandle engine(pairloom_engine_new());
  EXPECT_NE(engine, nullptr);
  return engine;
}

// Takes the count from the vector, so it cannot disagree with the array. Tests that need a wrong
// count or a null array call pairloom_call directly.
int call(pairloom_engine* engine, const char* operation, std::vector<const char*> arguments) {
  return pairloom_call(engine, operation, static_cast<int>(arguments.size()), arguments.data());
}

TEST(EntryPoint, CallsTimecodeOperationsByName) {
  EngineHandle engine = new_engine();
  // Frame 1800 at 30 labels a second is the start of minute one, where drop-frame skips labels 00
  // and 01, so the text ends in ;02.
  ASSERT_EQ(call(engine.get(), "to_timecode", {"1800", "29.97", "DF"}), PAIRLOOM_OK)
      << pairloom_last_error(engine.get());
  EXPECT_STREQ(pairloom_last_result(engine.get()), "00:01:00;02");
  EXPECT_STREQ(pairloom_last_error(engine.get()), "");

  // A fractional count is accepted. The 29.6 shows as frame 30 without carrying into the next
  // second, so 00:00:00:30 is expected and not 00:00:01:00.
  ASSERT_EQ(call(engine.get(), "to_timecode", {"29.6", "30", "NDF"}), PAIRLOOM_OK);
  EXPECT_STREQ(pairloom_last_result(engine.get()), "00:00:00:30");

  // One hour has 108000 labels at 30 a second. Drop-frame skips 2 in each of 54 minutes, those not
  // divisible by ten, which leaves 108000 - 108 = 107892 frames.
  ASSERT_EQ(call(engine.get(), "to_frames", {"01:00:00;00", "30", "DF"}), PAIRLOOM_OK);
  EXPECT_STREQ(pairloom_last_result(engine.get()), "107892");

  // Not timecode: the call succeeds and its result is none.
  ASSERT_EQ(call(engine.get(), "to_frames", {"0100", "30", "DF"}), PAIRLOOM_OK);
  EXPECT_EQ(pairloom_last_result(engine.get()), nullptr);
}

TEST(EntryPoint, RefusesBadCallsWithAMessage) {
  EngineHandle engine = new_engine();
  struct Case {
    const char* operation;
    std::vector<const char*> arguments;
    const char* message;
  };
  // The messages are compared in full, so hosts may show them as they are. The count cases use
  // arguments such as "a" that would not parse either, yet the count is what gets reported.
  const std::vector<Case> cases = {
      {"to_timecode", {"1800", "30"}, "wrong number of arguments (2 for 3)"},
      {"to_frames", {"a", "b", "c", "d"}, "wrong number of arguments (4 for 3)"},
      {"save_xml_file", {}, "wrong number of arguments (0 for 2)"},
      {"parse_xml_file", {"a", "b"}, "wrong number of arguments (2 for 1)"},
      {"sync_everything", {}, "undefined operation \"sync_everything\""},
      {"to_timecode",
       {"1800", "zero", "DF"},
       "timebase \"zero\" is not a usable number of frames per second"},
      {"to_timecode",
       {"1800", "0", "DF"},
       "timebase \"0\" is not a usable number of frames per second"},
      {"to_timecode", {"lots", "30", "DF"}, "frame count \"lots\" is not a number"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(engine.get(), c.operation, c.arguments), PAIRLOOM_FAILED) << c.message;
    EXPECT_STREQ(pairloom_last_error(engine.get()), c.message);
    // A failed call leaves no result, so a host cannot take the answer of an earlier call for this
    // one.
    EXPECT_EQ(pairloom_last_result(engine.get()), nullptr);
  }
  // Null arguments are refused, not read.
  EXPECT_EQ(pairloom_call(engine.get(), "to_frames", 3, nullptr), PAIRLOOM_FAILED);
  // Without an engine there is nowhere to read a message from, so the status alone is checked.
  EXPECT_EQ(pairloom_call(nullptr, "to_frames", 0, nullptr), PAIRLOOM_FAILED);
  EXPECT_EQ(pairloom_call(engine.get(), nullptr, 0, nullptr), PAIRLOOM_FAILED);
}

TEST(EntryPoint, WrongArgumentCountTouchesNothing) {
  // The argument count is checked before the operation runs: a save with one
  // argument writes no file.
  EngineHandle engine = new_engine();
  const std::string path = ::testing::TempDir() + "entry_point_not_written.xml";
  // Clears what an earlier run may have left, as the check for absence would otherwise fail on an
  // old file.
  std::remove(path.c_str());
  EXPECT_EQ(call(engine.get(), "save_xml_file", {path.c_str()}), PAIRLOOM_FAILED);
  EXPECT_STREQ(pairloom_last_error(engine.get()), "wrong number of arguments (1 for 2)");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(EntryPoint, SetsAndReadsFieldsByName) {
  EngineHandle engine = new_engine();
  pairloom_engine* e = engine.get();
  EXPECT_EQ(pairloom_set_field(e, "gui_enabled", "false"), PAIRLOOM_OK);
  EXPECT_EQ(pairloom_set_field(e, "make_multiclips", "true"), PAIRLOOM_OK);
  EXPECT_EQ(pairloom_set_field(e, "offset_adjustment", "-3"), PAIRLOOM_OK);
  EXPECT_EQ(pairloom_set_field(e, "trim_preference", "no trim"), PAIRLOOM_OK);
  EXPECT_EQ(pairloom_set_field(e, "audio_timecode_preference", "Sound TC"), PAIRLOOM_OK);
  // For this preference an empty text means no choice, and it reads back as null, not as "".
  EXPECT_EQ(pairloom_set_field(e, "video_timecode_preference", ""), PAIRLOOM_OK);
  EXPECT_STREQ(pairloom_field(e, "gui_enabled"), "false");
  EXPECT_STREQ(pairloom_field(e, "make_multiclips"), "true");
  EXPECT_STREQ(pairloom_field(e, "offset_adjustment"), "-3");
  EXPECT_STREQ(pairloom_field(e, "trim_preference"), "no trim");
  EXPECT_STREQ(pairloom_field(e, "audio_timecode_preference"), "Sound TC");
  EXPECT_EQ(pairloom_field(e, "video_timecode_preference"), nullptr);
  EXPECT_STREQ(pairloom_last_error(e), "");
  // Results not produced yet read as none.
  EXPECT_EQ(pairloom_field(e, "new_xml"), nullptr);
  EXPECT_EQ(pairloom_field(e, "report.text"), nullptr);
  // A known field without a value gives null and no error. An unknown name also gives null but
  // sets a message, as the end of this test shows, so a host has to look at both.
  EXPECT_STREQ(pairloom_last_error(e), "");

  struct Bad {
    const char* name;
    const char* value;
    const char* message;
  };
  // Covers a number with trailing text, a boolean in other words, a text outside a fixed set, and
  // a name that cannot be set from outside.
  for (const Bad& bad : {
           Bad{"offset_adjustment", "3 frames",
               "offset_adjustment must be a whole number, not \"3 frames\""},
           Bad{"make_multiclips", "yes", "make_multiclips must be true or false, not \"yes\""},
           Bad{"trim_preference", "half",
               "trim_preference must be \"common duration\", \"no trim\" or \"full duration\", "
               "not \"half\""},
           Bad{"xml", "<xmeml/>", "no input field named \"xml\""},
       }) {
    EXPECT_EQ(pairloom_set_field(e, bad.name, bad.value), PAIRLOOM_FAILED);
    EXPECT_STREQ(pairloom_last_error(e), bad.message);
  }
  // A refused value leaves the field as it was.
  EXPECT_STREQ(pairloom_field(e, "offset_adjustment"), "-3");
  EXPECT_EQ(pairloom_field(e, "no_such_field"), nullptr);
  EXPECT_STREQ(pairloom_last_error(e), "no field named \"no_such_field\"");
}

// Zero is a real argument count, so an unknown or null name gives -1.
TEST(EntryPoint, TableListsEveryOperationOnceWithItsArgumentCount) {
  Init_pairloom();
  EXPECT_EQ(pairloom_operation_argument_count("parse_xml_file"), 1);
  EXPECT_EQ(pairloom_operation_argument_count("to_frames"), 3);
  EXPECT_EQ(pairloom_operation_argument_count("to_timecode"), 3);
  EXPECT_EQ(pairloom_operation_argument_count("save_xml_file"), 2);
  EXPECT_EQ(pairloom_operation_argument_count("nothing"), -1);
  EXPECT_EQ(pairloom_operation_argument_count(nullptr), -1);
  std::vector<std::string> names;
  for (const pairloom::Operation& operation : pairloom::operation_table()) {
    // Compares addresses, not contents. If a name stood in the table twice, a lookup could return
    // just one of the two entries, and the other would fail here.
    EXPECT_EQ(pairloom::find_operation(operation.name), &operation) << operation.name;
    names.emplace_back(operation.name);
  }
  // adjacent_find sees equal neighbours only, so the names have to be sorted first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST(EntryPoint, LoadsAndSavesThroughTheTable) {
  EngineHandle engine = new_engine();
  pairloom_engine* e = engine.get();
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "entry_point";
  std::filesystem::create_directories(dir);
  const std::string input = (dir / "in.xml").string();
  {
    // The inner block closes the stream, which flushes the text to disk before the engine opens
    // the file.
    std::ofstream out(input, std::ios::binary);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"4\"><clip id=\"c\" "
           "frameBlend=\"FALSE\"/></xmeml>\n";
  }
  ASSERT_EQ(call(e, "parse_xml_file", {input.c_str()}), PAIRLOOM_OK) << pairloom_last_error(e);
  EXPECT_STREQ(pairloom_last_result(e), "xmeml");
  EXPECT_STREQ(pairloom_field(e, "from_ppro"), "true");

  const std::string output = (dir / "out.xml").string();
  // The text to save is an argument of its own, so what is written need not be the document loaded
  // above.
  ASSERT_EQ(call(e, "save_xml_file", {output.c_str(), "<xmeml/>"}), PAIRLOOM_OK)
      << pairloom_last_error(e);
  EXPECT_TRUE(std::filesystem::exists(output));

  // A file that cannot be read is a failure with the path in the message.
  const std::string missing = (dir / "missing.xml").string();
  // The directory exists and the file does not, so the failure comes from the file itself.
  EXPECT_EQ(call(e, "parse_xml_file", {missing.c_str()}), PAIRLOOM_FAILED);
  EXPECT_NE(std::string(pairloom_last_error(e)).find(missing), std::string::npos)
      << pairloom_last_error(e);
  std::filesystem::remove_all(dir);
}

#if defined(TANDREL_PAIRLOOM_SHARED_PATH)
// The shared library exports the entry point and every function of the C interface
// a host needs, and the engine works when called through it.
TEST(EntryPoint, SharedLibraryExportsTheCInterface) {
  const std::string path = TANDREL_PAIRLOOM_SHARED_PATH;
  // The build may define the path as empty, in which case the test is skipped and not failed.
  if (path.empty()) {
    GTEST_SKIP() << "the shared library is not built";
  }
  // RTLD_NOW resolves every function the library needs at once, so a missing one shows here and
  // not in a later call. RTLD_LOCAL keeps its symbols out of the lookup for other libraries.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* symbol :
       {"Init_pairloom", "pairloom_engine_new", "pairloom_engine_free", "pairloom_set_field",
        "pairloom_call", "pairloom_last_error", "pairloom_last_result", "pairloom_field",
        "pairloom_operation_argument_count"}) {
    EXPECT_NE(dlsym(library, symbol), nullptr) << symbol;
  }

  using Init = void (*)();
  using New = pairloom_engine* (*)();
  using Free = void (*)(pairloom_engine*);
  using Call = int (*)(pairloom_engine*, const char*, int, const char* const*);
  using Text = const char* (*)(const pairloom_engine*);
  // The compiler cannot compare these casts with the header. When a signature in the C interface
  // changes, the aliases above have to be changed by hand.
  auto init = reinterpret_cast<Init>(dlsym(library, "Init_pairloom"));
  auto make = reinterpret_cast<New>(dlsym(library, "pairloom_engine_new"));
  auto release = reinterpret_cast<Free>(dlsym(library, "pairloom_engine_free"));
  auto call_by_name = reinterpret_cast<Call>(dlsym(library, "pairloom_call"));
  auto result = reinterpret_cast<Text>(dlsym(library, "pairloom_last_result"));
  auto error = reinterpret_cast<Text>(dlsym(library, "pairloom_last_error"));
  ASSERT_TRUE(init && make && release && call_by_name && result && error);
  init();
  // Kept as a plain pointer because EngineHandle would free it through the copy of the interface
  // linked into the test, not through the loaded library.
  pairloom_engine* engine = make();
  // At 25 frames a second, 90000 frames are 3600 seconds, exactly one hour.
  const char* arguments[] = {"90000", "25", "NDF"};
  EXPECT_EQ(call_by_name(engine, "to_timecode", 3, arguments), PAIRLOOM_OK);
  EXPECT_STREQ(result(engine), "01:00:00:00");
  EXPECT_EQ(call_by_name(engine, "to_timecode", 2, arguments), PAIRLOOM_FAILED);
  EXPECT_STREQ(error(engine), "wrong number of arguments (2 for 3)");
  // The engine has to go before dlclose, which may unmap the code that frees it.
  release(engine);
  dlclose(library);
}
#endif

}  // namespace
