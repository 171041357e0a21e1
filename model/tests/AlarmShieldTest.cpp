#include <gtest/gtest.h>

#include "ConfigSelvoINI.h"
#include "ModelTestSupport.h"
#include "VMgrDeviceUserAlarmShield.h"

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
