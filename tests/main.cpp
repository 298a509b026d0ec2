// Test entry point: the console trace is silenced for the whole suite; tests
// that check trace lines install their own sink.
#include <gtest/gtest.h>

#include "engine/trace/trace.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  pairloom::trace::set_sink({});
  return RUN_ALL_TESTS();
}
