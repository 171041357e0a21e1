#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "UserTransSender.h"

namespace {

TEST(UserTransSender, TheStatusRequestFillsItsBlockWithZerosBehindTheText) {
  struct Case {
    int kind;
    int devId;
    std::string text;
  };
  const Case cases[] = {{0, 7, "@#,1,0,7"}, {1, 1234, "@#,1,1,1234"}, {1, -1, "@#,1,1,-1"}};
  for (const Case& c : cases) {
    char block[CUserTransSender::kRequestSize];
    memset(block, 'x', sizeof(block));
    CUserTransSender::BuildStatusRequest(c.kind, c.devId, block);
    const std::string expected = c.text + std::string(sizeof(block) - c.text.size(), '\0');
    EXPECT_EQ(std::string(block, sizeof(block)), expected);
  }
}

}  // namespace
