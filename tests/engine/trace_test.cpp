/*
 * Checks that a scoped sink receives trace lines while it lives, and that once it is destroyed
 * tracing is off and later lines are dropped.
 */
#include "engine/trace/trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pairloom::trace {

TEST(Trace, ScopedSinkCollectsLinesAndRestoresSilence) {
  std::vector<std::string> lines;
  {
    // The sink copies each view into a string, as the viewed text need not outlive the call.
    ScopedSink sink([&](std::string_view text) { lines.emplace_back(text); });
    EXPECT_TRUE(enabled());
    line("no errors parsing file!");
  }
  line("not collected");
  EXPECT_FALSE(enabled());
  EXPECT_EQ(lines, std::vector<std::string>{"no errors parsing file!"});
}

}  // namespace pairloom::trace
