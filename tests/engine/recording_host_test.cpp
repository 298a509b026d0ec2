/*
 * Exercises the test double that stands in for the host's controller. Each call made through the
 * HostController interface adds one line of text to a shared list, while questions are answered
 * from values set beforehand. Tests can then compare the whole list, pick out lines by their
 * beginning, or count them.
 */
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pairloom::testing {
namespace {

TEST(RecordingHost, RecordsCallsInOrderAndAnswersAsSet) {
  RecordingHost host;
  host.audio_tag = 3;
  host.confirm_answer = false;
  // Calls go through the base reference, as the engine's would, so the overrides are what is
  // tested.
  HostController& h = host;
  h.progress_message("Parsing clips");
  h.progress_set_indeterminate(false);
  h.progress_set_maximum(10);
  h.progress_increment(1);
  h.progress_display();
  EXPECT_EQ(h.audio_timecode_tag(), 3);
  EXPECT_FALSE(h.confirm_uncollapsed_multiclips("Multiclips", "Collapse them first"));
  h.displayTimecodeAlert("No timecode", "Try another timecode", true);
  // The sheet's end is written as its number, -2 here. The text follows after a space, and with
  // nullopt in the next call both space and text are left out, giving "didEnd 1".
  h.didEndProgressSheet_returnCode_contextInfo(SheetEnd::cancelled_at_multiclips, "Sequence 1");
  h.didEndProgressSheet_returnCode_contextInfo(SheetEnd::parsed, std::nullopt);
  EXPECT_EQ(host.lines, (std::vector<std::string>{
                            "progress_message Parsing clips",
                            "progress_set_indeterminate 0",
                            "progress_set_maximum 10",
                            "progress_increment 1",
                            "progress_display",
                            "audio_timecode_tag 3",
                            "confirm Multiclips|Collapse them first|0",
                            "alert No timecode|Try another timecode|1",
                            "didEnd -2 Sequence 1",
                            "didEnd 1",
                        }));
  // The filter keeps the order in which the calls were made.
  EXPECT_EQ(host.lines_starting_with("didEnd"),
            (std::vector<std::string>{"didEnd -2 Sequence 1", "didEnd 1"}));
  EXPECT_EQ(host.count("progress_display"), 1u);
}

}  // namespace
}  // namespace pairloom::testing
