#include <gtest/gtest.h>

#include "LoginInfo.h"
#include "SvrConfig.h"
#include "UserPrivilegeManger.h"

namespace {

// The check runs in a fresh copy of this program, where nothing has been loaded.
TEST(UserPrivilegeTest, BeforeTheUserInformationEveryRightIsRefusedAndEveryCapabilityPresent) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool ok = CUserPrivilegeManger::GetInstance()->HasPrivilege(PRIV_MY_MAP) == 0 &&
                  !CUserPrivilegeManger::GetInstance()->IsAllPrivilege();
        for (int bit : {0, 1, 2, 3, 31}) ok = ok && CSvrConfig::GetInstance()->TestBit(bit) == 1;
        exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(UserPrivilegeTest, RestrictedAccountsHoldOnlyTheirListedRights) {
  struct Case {
    int restricted;
    const char* list;
    std::vector<int> granted;
    std::vector<int> refused;
  } cases[] = {
      {1, "611,,abc,-5,621,662,", {611, 621, 662}, {613, 0, -5}},
      {1, "611,621", {611, 621}, {613, 662}},
      {1, " 44x,99999999999,7", {44, 7}, {0}},
      {1, "", {}, {611}},
      {0, "611", {611, 613, 6144, 1}, {}},
  };
  CUserPrivilegeManger* rights = CUserPrivilegeManger::GetInstance();
  for (const Case& c : cases) {
    rights->SetPrivilege(c.restricted, c.list);
    for (int right : c.granted) EXPECT_EQ(1, rights->HasPrivilege(right)) << c.list << " " << right;
    for (int right : c.refused) EXPECT_EQ(0, rights->HasPrivilege(right)) << c.list << " " << right;
  }
}

TEST(UserPrivilegeTest, CapabilityBitsWrapAtThirtyTwo) {
  const int flags = 0x2;
  CSvrConfig::GetInstance()->SetFlags(&flags);
  EXPECT_EQ(1, CSvrConfig::GetInstance()->TestBit(33));
  EXPECT_EQ(0, CSvrConfig::GetInstance()->IsMyMapSupported());
  EXPECT_EQ(1, CSvrConfig::GetInstance()->IsBit1());
}

TEST(UserPrivilegeTest, LoginPasswordIsCheckedWithoutBeingKept) {
  CLoginInfo* info = CLoginInfo::GetInstance();
  EXPECT_FALSE(info->IsLoginPassword(L""));
  info->SetPasswordCheck(L"s3cret\x5bc6");
  EXPECT_TRUE(info->IsLoginPassword(L"s3cret\x5bc6"));
  EXPECT_FALSE(info->IsLoginPassword(L"s3cret"));
  EXPECT_FALSE(info->IsLoginPassword(L"S3cret\x5bc6"));
}

}  // namespace
