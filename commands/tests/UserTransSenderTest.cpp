#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "UserTransSender.h"
#include "wirox.h"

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

// The library reports its own failure as type 2 and the reply as type 3; the
// reply itself says whether the platform took the request.
TEST(UserTransSender, OnlyAReplyThatAcceptsCountsAsSuccess) {
  struct Case {
    int type;
    std::string data;
    int judged;
  };
  const Case cases[] = {
      {WIROX_USERTRANS_FAILED, "", 0},         {WIROX_USERTRANS_FAILED, "@#,1,0", 0},
      {WIROX_USERTRANS_FINISHED, "@#,1,0", 1}, {WIROX_USERTRANS_FINISHED, "@#,1,3", 0},
      {WIROX_USERTRANS_FINISHED, "@#,1,", 0},  {WIROX_USERTRANS_FINISHED, "", 0},
      {WIROX_USERTRANS_FINISHED, "@#,1,00x", 0}, {WIROX_USERTRANS_DATA, "@#,1,0", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.judged, CUserTransSender::JudgeAnswer(c.type, c.data.c_str(), static_cast<int>(c.data.size())))
        << c.type << " " << c.data;
  }
  EXPECT_EQ(0, CUserTransSender::JudgeAnswer(WIROX_USERTRANS_FINISHED, nullptr, 6));
}

}  // namespace
