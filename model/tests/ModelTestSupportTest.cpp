#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ModelTestSupport.h"

// A run that the clock's second passed through is repeated, and its failures
// (a comparison against "now" a second late) do not count.
TEST(WithinOneSecond, ARunAcrossASecondBoundaryIsRepeatedAndItsFailuresDropped) {
  int runs = 0;
  modeltest::WithinOneSecond([&] {
    if (++runs > 1) return;
    const int64_t start = modeltest::NowSeconds();
    while (modeltest::NowSeconds() == start) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ADD_FAILURE() << "a second late";
  });
  EXPECT_GE(runs, 2);
}

TEST(WithinOneSecond, AFailureWithinTheSecondIsReported) {
  EXPECT_NONFATAL_FAILURE(modeltest::WithinOneSecond([] { ADD_FAILURE() << "wrong state"; }), "wrong state");
}
