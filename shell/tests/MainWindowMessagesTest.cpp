#include <gtest/gtest.h>

#include "Language.h"
#include "ShellTestSupport.h"
#include "TrakonDlg.h"
#include "qt/Pump.h"
#include "qw/Resources.h"
#include "wirox.h"
#include "wirox_testhook.h"

using shelltest::CBareMainWindow;

TEST(MainWindowMessages, EveryCommandChannelMessageIsReleasedOnce) {
  WIROX_Initialize(0);
  CBareMainWindow window;
  ASSERT_TRUE(window.Create(CTrakonDlg::IDD));
  const int before = wiroxhook::LiveMCMessages();
  WIROX_MCRegMsgCB(window.GetSafeHwnd(), &CTrakonDlg::MCMsgCallback);
  for (int type = 1; type <= 8; ++type) {
    for (int result : {0, 3}) {
      wiroxhook::MCMessage message;
      message.type = type;
      message.result = result;
      message.idno = "no-such-device";
      message.value0 = 13 | (1 << 16);
      ASSERT_TRUE(wiroxhook::PushMCMsg(wiroxhook::MakeMCMessage(message)));
    }
  }
  for (int round = 0; round < 100 && wiroxhook::LiveMCMessages() != before; ++round) qt::PumpUntilIdle();
  EXPECT_EQ(wiroxhook::LiveMCMessages(), before);
  WIROX_MCRegMsgCB(nullptr, nullptr);
  window.DestroyWindow();
}

TEST(MainWindowMessages, AMessageThatCannotBePostedIsReleasedAtOnce) {
  const int before = wiroxhook::LiveMCMessages();
  wiroxhook::MCMessage message;
  message.type = 6;
  void* handle = wiroxhook::MakeMCMessage(message);
  EXPECT_EQ(wiroxhook::LiveMCMessages(), before + 1);
  CTrakonDlg::MCMsgCallback(handle, nullptr);
  EXPECT_EQ(wiroxhook::LiveMCMessages(), before);
}

TEST(MainWindowMessages, StatusPromptIsTheIdleTextOrTheCommandsStringUpToItsTooltip) {
  shelltest::EnglishTexts english;
  qw::RegisterString(61234, L"Open the vehicle's video\nVideo");
  qw::RegisterString(61235, L"Stop all");
  const struct {
    UINT id;
    CString prompt;
  } cases[] = {
      {57345, LangText(10022)},
      {61234, L"Open the vehicle's video"},
      {61235, L"Stop all"},
      {61299, L""},  // no string for the id
  };
  CBareMainWindow window;
  for (const auto& c : cases) {
    CString prompt = L"left over";
    window.GetMessageString(c.id, prompt);
    EXPECT_EQ(prompt, c.prompt) << c.id;
  }
}
