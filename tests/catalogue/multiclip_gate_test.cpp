// The multiclip gate of the chosen sequence: with a window the user decides,
// without one a notification program is started and the run stops.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/host/notification_program.h"
#include "engine/host/sync_engine.h"
#include "engine/trace/trace.h"
#include "tests/catalogue/catalogue_fixture.h"
#include "tests/support/recording_host.h"

namespace pairloom::testing {
namespace {

// A name that a command shell would act on.
constexpr std::string_view hostile_name =
    R"name(Cut "$(touch injected)"; echo `id` &amp; more)name";
// The same name once the XML is decoded: the entity has become a plain ampersand, while the
// quotes, dollar sign and backquotes stay. Expected texts use this form because the engine hands
// out decoded names.
constexpr std::string_view decoded_name = R"name(Cut "$(touch injected)"; echo `id` & more)name";

// A line counts once its newline is seen: "a\nb\n" gives a and b, while "a\nb" gives a alone. That
// suits the script below, which ends each argument with a newline, and an empty argument still
// yields an empty line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

class MulticlipGate : public ScratchTest {
 protected:
  std::filesystem::path uncollapsed_input() {
    std::string text =
        replaced(read_text(catalogue_data("sequence.xml")), "COLLAPSE_STATE", "FALSE");
    // The name goes in with its ampersand still escaped, so the file stays well-formed XML.
    text = replaced(text, "Edit &amp; Cut", hostile_name);
    return input("uncollapsed.xml", text);
  }

  // A notification program that writes its arguments, one a line.
  std::filesystem::path fake_program() {
    const auto path = scratch_ / "notify";
    // The quoted "$@" keeps each argument whole, spaces and shell characters included. A name
    // split on its way to the program would therefore show up as extra lines in arguments.txt.
    write_text(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                         (scratch_ / "arguments.txt").string() + "\"\n");
    ::chmod(path.c_str(), 0700);
    return path;
  }

  SyncEngine engine;
};

// The arguments file is read as soon as parse_bins_xml returns, so this also requires the engine
// to wait for the program to finish.
TEST_F(MulticlipGate, WithoutWindowRunsTheProgramAndStops) {
  engine.gui_enabled = false;
  engine.cocoa_dialog = fake_program().string();
  engine.parse_bins_xml(uncollapsed_input().string());

  std::vector<std::string> expected = multiclip_notice_arguments(std::string(decoded_name));
  // Spelled out here because the full comparison below takes its expected values from the engine's
  // own function.
  EXPECT_EQ(expected.at(2), "The Sequence " + std::string(decoded_name) + " has Multiclips");
  EXPECT_EQ(lines_of(read_text(scratch_ / "arguments.txt")), expected);
  // A shell that expanded the name would run touch with a relative path, so the file is looked for
  // in the scratch folder and in the working directory.
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "injected"));
  EXPECT_FALSE(std::filesystem::exists("injected"));

  EXPECT_TRUE(engine.has_uncollapsed_multiclips_in_sequence);
  EXPECT_TRUE(engine.has_sequence_with_clips);
  // The multiclips are gone from the tree although the run stopped, and the flag stays true.
  // Cancelling in a window differs: there the multiclip remains and no sequence is recorded.
  EXPECT_TRUE(engine.xml->all_matches("//multiclip").empty());
  ASSERT_EQ(engine.sequences.size(), 1U);
  // The run stopped before the bins: nothing catalogued, no bin identifiers.
  EXPECT_TRUE(engine.bin_video_clips.empty());
  EXPECT_TRUE(engine.bin_audio_clips.empty());
  EXPECT_TRUE(engine.xml->all_matches("//uuid").empty());
  EXPECT_FALSE(engine.refusal);
}

TEST_F(MulticlipGate, MissingOrFailingProgramIsOnlyTraced) {
  // Two kinds of failure: a path where no program exists, and a program that starts but exits with
  // a nonzero status. Both must leave the same state as a notice that worked.
  for (const std::string& program : {(scratch_ / "absent").string(), std::string("/bin/false")}) {
    std::vector<std::string> trace_lines;
    // Declared after trace_lines, so it is destroyed before the vector its callback appends to.
    trace::ScopedSink sink([&](std::string_view line) { trace_lines.emplace_back(line); });
    SyncEngine windowless;
    windowless.gui_enabled = false;
    windowless.cocoa_dialog = program;
    windowless.parse_bins_xml(uncollapsed_input().string());
    EXPECT_TRUE(windowless.has_uncollapsed_multiclips_in_sequence) << program;
    EXPECT_EQ(windowless.sequences.size(), 1U) << program;
    EXPECT_TRUE(std::any_of(trace_lines.begin(), trace_lines.end(), [&](const std::string& l) {
      return l.find("notification program " + program) != std::string::npos;
    })) << program;
  }
}

TEST_F(MulticlipGate, CancelStopsWithCodeMinusTwoAndTheName) {
  RecordingHost host;
  host.confirm_answer = false;
  engine.host = &host;
  engine.parse_bins_xml(uncollapsed_input().string());
  EXPECT_EQ(host.lines_starting_with("confirm"),
            (std::vector<std::string>{
                "confirm The Sequence " + std::string(decoded_name) +
                " has Multiclips|Make sure the Multiclips have been collapsed before "
                "continuing.|0"}));
  EXPECT_EQ(host.lines_starting_with("didEnd"),
            (std::vector<std::string>{"didEnd -2 " + std::string(decoded_name)}));
  EXPECT_TRUE(engine.has_uncollapsed_multiclips_in_sequence);
  EXPECT_FALSE(engine.has_sequence_with_clips);
  EXPECT_TRUE(engine.sequences.empty());
  EXPECT_EQ(engine.xml->all_matches("//multiclip").size(), 1U);
  EXPECT_TRUE(engine.bin_video_clips.empty());
}

TEST_F(MulticlipGate, ContinueRemovesTheMulticlipsAndCatalogues) {
  RecordingHost host;
  host.confirm_answer = true;
  engine.host = &host;
  engine.parse_bins_xml(uncollapsed_input().string());
  // Continuing clears the flag, which tells this outcome from the windowless stop, where the
  // multiclips are removed too but the bins stay uncatalogued.
  EXPECT_FALSE(engine.has_uncollapsed_multiclips_in_sequence);
  EXPECT_TRUE(engine.has_sequence_with_clips);
  EXPECT_TRUE(engine.xml->all_matches("//multiclip").empty());
  EXPECT_EQ(engine.sequences.size(), 1U);
  EXPECT_EQ(engine.bin_video_clips.size(), 1U);
  EXPECT_EQ(engine.bin_audio_clips.size(), 1U);
  EXPECT_EQ(host.lines_starting_with("didEnd"), (std::vector<std::string>{"didEnd 1"}));
}

}  // namespace
}  // namespace pairloom::testing
