#include <gtest/gtest.h>

#include "ConfigSelvoINI.h"
#include "ModelTestSupport.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "qw/Profile.h"

TEST(AlarmShield, LocalListKeepsOnlyPositiveNumbers) {
  modeltest::UseTempConfigFolder();
  CVMgrDeviceUserAlarmShield* shield = CVMgrDeviceUserAlarmShield::GetInstance();
  ASSERT_EQ(1, shield->SaveLocalShield(L"12,x,0,-3,15"));
  for (int type : {12, 15}) EXPECT_EQ(1, shield->IsShielded(type)) << type;
  for (int type : {0, -3, 13}) EXPECT_EQ(0, shield->IsShielded(type)) << type;

  shield->SetUserShield({40});
  EXPECT_EQ(1, shield->IsShielded(40));
  EXPECT_EQ(1, shield->IsShielded(12));

  ASSERT_EQ(1, shield->SaveLocalShield(L""));
  EXPECT_EQ(0, shield->IsShielded(12));
  shield->SetUserShield({});
}

TEST(AlarmShield, LoadingAgainAddsButNeverRemoves) {
  modeltest::UseTempConfigFolder();
  CVMgrDeviceUserAlarmShield* shield = CVMgrDeviceUserAlarmShield::GetInstance();
  ASSERT_EQ(1, shield->SaveLocalShield(L"5,6"));
  CConfigSelvoINI::GetInstance()->SetAlarmShield(L"6");
  shield->LoadLocalShield();
  EXPECT_EQ(1, shield->IsShielded(5));
  shield->SaveLocalShield(L"");
}

TEST(AlarmShield, FailedSaveKeepsThePreviousSet) {
  modeltest::UseTempConfigFolder();
  CVMgrDeviceUserAlarmShield* shield = CVMgrDeviceUserAlarmShield::GetInstance();
  ASSERT_EQ(1, shield->SaveLocalShield(L"5"));
  qw::SetProfileRenameFailsForTesting(true);
  const int saved = shield->SaveLocalShield(L"7");
  qw::SetProfileRenameFailsForTesting(false);
  EXPECT_EQ(0, saved);
  EXPECT_EQ(1, shield->IsShielded(5));
  EXPECT_EQ(0, shield->IsShielded(7));
  EXPECT_EQ(CString(L"5"), CConfigSelvoINI::GetInstance()->GetAlarmShield());
  shield->SaveLocalShield(L"");
}
