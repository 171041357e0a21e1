/*
 * Checks that the shared login info builds the web base URL from the server's web host and port,
 * and from the login address when no web host is given.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "LoginInfo.h"

namespace {

class LoginInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The instance outlives a test, so a zeroed app info and a fresh login replace what the
    // previous test left.
    _GPSAppInfo empty = {};
    info->SetAppInfo(&empty);
    info->SetLogin(L"10.0.0.5", 6605, L"", L"admin");
  }
  CLoginInfo* info = CLoginInfo::GetInstance();
};

TEST_F(LoginInfoTest, WebBaseUrlFallsBackToLoginAddressBeforeAppInfo) {
  // The port prints as 0 because the zeroed app info supplies it; the login port 6605 is not used.
  EXPECT_EQ(CString(L"http://10.0.0.5:0/"), info->GetWebBaseUrl());
}

TEST_F(LoginInfoTest, WebBaseUrlPrefersTheServersWebHost) {
  _GPSAppInfo app = {};
  app.nWebPort = 8080;
  strcpy(app.szWebHost, "web.example");
  info->SetAppInfo(&app);
  wchar_t buffer[MAX_PATH];
  info->GetWebBaseUrl(buffer);
  EXPECT_STREQ(L"http://web.example:8080/", buffer);
}

TEST_F(LoginInfoTest, EmptyWebHostUsesLoginAddressWithWebPort) {
  _GPSAppInfo app = {};
  app.nWebPort = 88;
  app.ucUtf8Text = 1;
  info->SetAppInfo(&app);
  EXPECT_EQ(CString(L"http://10.0.0.5:88/"), info->GetWebBaseUrl());
  EXPECT_TRUE(info->IsServerTextUtf8());
  EXPECT_EQ(CString(L"admin"), info->GetUserName());
}

}  // namespace
