#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "LogWriter.h"
#include "WebUrlSession.h"
#include "wirox_testhook.h"

TEST(WebUrlSession, LanguageCodes) {
  const struct {
    const wchar_t* name;
    const wchar_t* code;
  } cases[] = {{L"chinese", L"zh"},  {L"English", L"en"},  {L"chinese traditional", L"tw"}, {L"TURKEY", L"tr"},
               {L"thai", L"th"},     {L"portugues", L"pt"}, {L"Russian", L"ru"},            {L"spanish", L"es"},
               {L"bulgarian", L"bg"}, {L"Arabic", L"ar"},   {L"klingon", L"en"},            {L"", L"en"}};
  for (const auto& c : cases) EXPECT_STREQ(WebLangCode(c.name).GetString(), c.code) << c.name;
}

TEST(WebUrlSession, CarriesTheSessionKeyButNeverLogsIt) {
  wiroxhook::SetLoginInfo(1, 0, "K3y0fTheSession", "admin");
  CString url;
  GetWebUrlSession(url, TRUE);
  EXPECT_NE(url.Find(L"login.html?userSession=K3y0fTheSession&ctype=1&lang="), -1) << url.GetString();
  GetWebUrlSession(url, FALSE);
  EXPECT_EQ(url.Find(L"&ctype=1"), -1) << url.GetString();
  wiroxhook::SetLoginInfo(1, 0, "", "admin");
  GetWebUrlSession(url, FALSE);
  EXPECT_NE(url.Find(L"userSession=&lang="), -1) << url.GetString();

  const std::filesystem::path log(CStringA(CLogWriter::GetInstance()->GetFilePath()).GetString());
  std::stringstream text;
  text << std::ifstream(log).rdbuf();
  EXPECT_EQ(text.str().find("K3y0fTheSession"), std::string::npos) << log;
}
