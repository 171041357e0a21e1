#include <gtest/gtest.h>

#include <sched.h>

#include "UsableProcessors.h"

namespace qorvisim {
namespace {

// As under "taskset -c N": a process bound to one processor writes its lists
// in one part, not in as many as the machine has processors.
TEST(UsableProcessorsTest, CountsOnlyTheProcessorsTheProcessMayRunOn) {
  cpu_set_t before;
  ASSERT_EQ(0, sched_getaffinity(0, sizeof(before), &before));
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(0, sched_setaffinity(0, sizeof(one), &one));
  const unsigned bound = UsableProcessors();
  sched_setaffinity(0, sizeof(before), &before);
  EXPECT_EQ(1u, bound);
  EXPECT_LE(UsableProcessors(), static_cast<unsigned>(CPU_COUNT(&before)));
}

}  // namespace
}  // namespace qorvisim
