#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "UserTransSender.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "wirox.h"
#include "wirox_testhook.h"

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

// A channel that cannot be opened, set up or started never replies: the
// window hears of the failure instead of waiting for ever.
TEST(UserTransSender, AChannelThatCannotStartIsReportedAsAFailure) {
  constexpr UINT kResult = WM_APP + 7;
  const char* calls[] = {"WIROX_OpenUserTransparent", "WIROX_RegUserTransparentCB", "WIROX_SetUserTransData",
                         "WIROX_StartUserTransparent"};
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    wiroxhook::SetResult(call, WIROX_ERR_ARGUMENT);
    qt::MessageRecorder window;
    CUserTransSender sender;
    sender.hWnd = window.hwnd();
    sender.uMessage = kResult;
    sender.Send(1, 42);
    qt::PumpUntilIdle();
    wiroxhook::ClearResults();
    ASSERT_EQ(1u, window.Count(kResult));
    EXPECT_EQ(0u, window.MessagesOf(kResult)[0].wParam);
    EXPECT_EQ(nullptr, sender.hChannel);
    EXPECT_TRUE(wiroxhook::OpenHandles("UserTrans").empty());
  }
}

}  // namespace
