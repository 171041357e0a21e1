#include "IniCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qw/Paths.h"
#include "qw/Profile.h"

namespace {

class IniCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_native = ::testing::TempDir() + "found2_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
               ".ini";
    std::remove(m_native.c_str());
    m_path = qw::Utf8ToWide(m_native);
  }
  void TearDown() override {
    qw::FlushProfileFiles();
    std::remove(m_native.c_str());
  }

  // The file's bytes, with the profile writes done.
  void WriteFile(const std::string& content) {
    qw::FlushProfileFiles();
    std::ofstream(m_native, std::ios::binary) << content;
  }
  std::string ReadFile() const {
    qw::FlushProfileFiles();
    std::ifstream in(m_native, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  std::wstring FileValue(const wchar_t* section, const wchar_t* key) const {
    wchar_t buffer[64] = {};
    GetPrivateProfileStringW(section, key, L"<none>", buffer, 63, m_path.c_str());
    return buffer;
  }

  std::string m_native;
  std::wstring m_path;
};

}  // namespace

TEST_F(IniCacheTest, AbsentKeyIsWrittenWithItsDefaultOnFirstRead) {
  WriteFile("[CONFIG]\r\nOther=1\r\n");
  CIniCache cache(m_path.c_str());
  EXPECT_EQ(cache.GetInt(L"CONFIG", L"Port", 6605), 6605);
  EXPECT_EQ(FileValue(L"CONFIG", L"Port"), L"6605");
  EXPECT_EQ(FileValue(L"CONFIG", L"Other"), L"1");
  EXPECT_EQ(cache.GetString(L"CONFIG", L"Name", L"abc"), L"abc");
  EXPECT_EQ(FileValue(L"CONFIG", L"Name"), L"abc");
}

TEST_F(IniCacheTest, LeadingNumberIsReadAndRewritten) {
  WriteFile("[CONFIG]\r\nWait=12abc\r\nBad=xyz\r\n");
  CIniCache cache(m_path.c_str());
  EXPECT_EQ(cache.GetInt(L"CONFIG", L"Wait", 5), 12);
  EXPECT_EQ(FileValue(L"CONFIG", L"Wait"), L"12");
  EXPECT_EQ(cache.GetInt(L"CONFIG", L"Bad", 5), 0);
  EXPECT_EQ(FileValue(L"CONFIG", L"Bad"), L"0");
}

TEST_F(IniCacheTest, HandEditAfterFirstReadIsNotSeen) {
  WriteFile("[CONFIG]\r\nTime=1500\r\n");
  CIniCache cache(m_path.c_str());
  EXPECT_EQ(cache.GetInt(L"CONFIG", L"Time", 0), 1500);
  WriteFile("[CONFIG]\r\nTime=1800\r\n");
  EXPECT_EQ(cache.GetInt(L"CONFIG", L"Time", 0), 1500);
  EXPECT_EQ(cache.GetInt(L"CONFIG", L"Time", 0, false), 1800);
}

TEST_F(IniCacheTest, SetterIsReadBackWithoutTheFile) {
  WriteFile("[A]\r\n");
  CIniCache cache(m_path.c_str());
  EXPECT_TRUE(cache.SetInt(L"A", L"n", -42));
  std::remove(m_native.c_str());
  EXPECT_EQ(cache.GetInt(L"A", L"n", 0), -42);
  EXPECT_TRUE(cache.HasKey(L"A", L"n"));
}

TEST_F(IniCacheTest, MissingFileServesSetValuesAndTurnsOnOnceWritten) {
  CIniCache cache(m_path.c_str());
  EXPECT_EQ(cache.GetInt(L"A", L"x", 3), 3);
  EXPECT_EQ(ReadFile(), "");
  EXPECT_TRUE(cache.SetInt(L"A", L"x", 9));
  EXPECT_EQ(FileValue(L"A", L"x"), L"9");
  EXPECT_EQ(cache.GetInt(L"A", L"x", 3), 9);
  EXPECT_EQ(cache.GetInt(L"A", L"y", 4), 4);
  EXPECT_EQ(FileValue(L"A", L"y"), L"4");
}

TEST_F(IniCacheTest, FailedWriteLeavesTheCacheAsItWas) {
  CIniCache missingFolder(L"/nonexistent_found2/dir/x.ini");
  EXPECT_FALSE(missingFolder.SetString(L"A", L"s", L"v"));
  EXPECT_EQ(missingFolder.GetString(L"A", L"s", L"d"), L"d");
  EXPECT_FALSE(missingFolder.HasKey(L"A", L"s"));

  WriteFile("[A]\r\nk=old\r\n");
  CIniCache cache(m_path.c_str());
  EXPECT_EQ(cache.GetString(L"A", L"k", L""), L"old");
  qw::SetProfileRenameFailsForTesting(true);
  const bool written = cache.SetString(L"A", L"k", L"new");
  const bool writtenFresh = cache.SetInt(L"A", L"fresh", 5);
  qw::SetProfileRenameFailsForTesting(false);
  EXPECT_FALSE(written);
  EXPECT_FALSE(writtenFresh);
  EXPECT_EQ(cache.GetString(L"A", L"k", L""), L"old");
  EXPECT_EQ(FileValue(L"A", L"k"), L"old");
  EXPECT_FALSE(cache.HasKey(L"A", L"fresh"));
}

TEST_F(IniCacheTest, FlushRewritesEveryCachedKey) {
  WriteFile("[A]\r\nk=1\r\n");
  {
    CIniCache cache(m_path.c_str());
    EXPECT_EQ(cache.GetInt(L"A", L"k", 0), 1);
    EXPECT_TRUE(cache.SetString(L"B", L"s", L"text", false));
    EXPECT_EQ(FileValue(L"B", L"s"), L"<none>");
    WriteFile("[A]\r\nk=7\r\n");
  }
  EXPECT_EQ(FileValue(L"A", L"k"), L"1");
  EXPECT_EQ(FileValue(L"B", L"s"), L"text");
}

TEST_F(IniCacheTest, LongTextIsCutOnFirstRead) {
  WriteFile("[A]\r\nlong=" + std::string(3000, 'z') + "\r\n");
  CIniCache cache(m_path.c_str());
  EXPECT_EQ(cache.GetString(L"A", L"long", L"").size(), 2046u);
}

TEST_F(IniCacheTest, ThreadsReadAndWriteTogether) {
  WriteFile("[A]\r\n");
  CIniCache cache(m_path.c_str());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&cache, t] {
      const std::wstring key = L"k" + std::to_wstring(t);
      for (int i = 0; i < 20; ++i) {
        cache.SetInt(L"A", key.c_str(), i, false);
        EXPECT_EQ(cache.GetInt(L"A", key.c_str(), -1), i);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  cache.Flush();
  EXPECT_EQ(FileValue(L"A", L"k3"), L"19");
}
