/*
 * Checks the registry functions, whose keys and values are kept in a profile-style text file below
 * the user's configuration folder. The fixture points XDG_CONFIG_HOME into the scratch folder for
 * each test, so the user's own file is not touched. Tests create keys, write and read values
 * through the API, and some then compare the file's text or mode. RegistryProfile is tested as a
 * layer of sections and entries on top, and the last test lets threads write through one shared
 * object.
 */
#include <sys/stat.h>
#include <windows.h>

#include <cstdlib>
#include <thread>

#include "ProfileFixture.h"
#include "qw/RegistryProfile.h"

namespace {

class RegistryTest : public ProfileFixture {
 protected:
  void SetUp() override {
    ProfileFixture::SetUp();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. The flag below tells an
    // unset variable from an empty one, so that TearDown can restore either.
    oldConfigHome_ = old ? old : "";
    hadConfigHome_ = old != nullptr;
    ::setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
  }
  void TearDown() override {
    if (hadConfigHome_) {
      ::setenv("XDG_CONFIG_HOME", oldConfigHome_.c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    ProfileFixture::TearDown();
  }

  std::string RegistryFile() const { return ReadBytes("config/qorvi/registry.ini"); }

  // The caller owns the handle and closes it with RegCloseKey. On failure the check is recorded
  // and the result stays null.
  HKEY Create(const wchar_t* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &key, disposition),
              ERROR_SUCCESS);
    return key;
  }

  std::string oldConfigHome_;
  bool hadConfigHome_ = false;
};

TEST_F(RegistryTest, ValuesRoundTripInEveryType) {
  HKEY key = Create(L"Software\\lumbo\\App\\Settings");
  // Quotes, a line break, a backslash and a final blank could each be damaged in a line-based text
  // file, so they have to be escaped there.
  const wchar_t text[] = L"a \"quoted\"\r\nline\\ ";
  const DWORD number = 10;
  const BYTE blob[] = {0x00, 0x7F, 0xFF};
  // Sizes are in bytes and include the terminating NUL.
  ASSERT_EQ(RegSetValueExW(key, L"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text)), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, L"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, L"Blob", 0, REG_BINARY, blob, 3), ERROR_SUCCESS);
  // An empty name stands for the key's default value, which is read below with a null name and
  // stored under "@".
  ASSERT_EQ(RegSetValueExW(key, L"", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"dflt"), 5 * sizeof(wchar_t)),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, L"odd=name;", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  RegCloseKey(key);

  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\LUMBO\\app\\settings", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0;
  DWORD size = 0;
  // Without a data buffer the call reports just the type and the size needed.
  ASSERT_EQ(RegQueryValueExW(key, L"text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, sizeof(text));
  wchar_t readText[32];
  DWORD small = 4;
  // Four bytes are too few, so the call fails but still stores the needed size in the variable.
  EXPECT_EQ(RegQueryValueExW(key, L"Text", nullptr, nullptr, reinterpret_cast<BYTE*>(readText), &small), ERROR_MORE_DATA);
  EXPECT_EQ(small, sizeof(text));
  // The size still holds the answer of the first query, which is exactly enough.
  ASSERT_EQ(RegQueryValueExW(key, L"Text", nullptr, nullptr, reinterpret_cast<BYTE*>(readText), &size), ERROR_SUCCESS);
  EXPECT_STREQ(readText, text);

  DWORD readNumber = 0;
  size = sizeof(readNumber);
  ASSERT_EQ(RegQueryValueExW(key, L"Count", nullptr, &type, reinterpret_cast<BYTE*>(&readNumber), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(readNumber, 10u);
  size = sizeof(readNumber);
  EXPECT_EQ(RegQueryValueExW(key, L"odd=name;", nullptr, nullptr, reinterpret_cast<BYTE*>(&readNumber), &size),
            ERROR_SUCCESS);

  BYTE readBlob[8];
  size = sizeof(readBlob);
  ASSERT_EQ(RegQueryValueExW(key, L"Blob", nullptr, &type, readBlob, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  // The explicit length is needed because the data starts with a zero byte.
  EXPECT_EQ(std::string(readBlob, readBlob + size), std::string("\x00\x7F\xFF", 3));

  size = sizeof(readText);
  ASSERT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(readText), &size), ERROR_SUCCESS);
  EXPECT_STREQ(readText, L"dflt");
  EXPECT_EQ(RegQueryValueExW(key, L"Absent", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);

  const std::string file = RegistryFile();
  EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\lumbo\\App\\Settings]\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("Count=dword:0000000a\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("Blob=hex:00,7F,FF\r\n"), std::string::npos) << file;
  // An equals sign or a semicolon in a name would be misread in the file, so they are stored as
  // %3D and %3B.
  EXPECT_NE(file.find("odd%3Dname%3B=dword:0000000a\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("@=\"dflt\"\r\n"), std::string::npos) << file;
}

TEST_F(RegistryTest, FileIsPrivateToTheUser) {
  HKEY key = Create(L"Software\\x");
  RegCloseKey(key);
  struct stat st;
  // No flush comes first, so creating the key must by itself have put the file on disk.
  ASSERT_EQ(::stat((folder_ + "/config/qorvi/registry.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, KeysOpenCreateDeleteAndEnumerate) {
  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\None", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  DWORD disposition = 0;
  HKEY child = Create(L"Software\\Top\\Beta", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  // This creates alpha as well, though just as the parent of Deep.
  RegCloseKey(Create(L"Software\\Top\\alpha\\Deep"));
  RegCloseKey(Create(L"Software\\top\\beta", &disposition));
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));

  HKEY top = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Top", 0, KEY_READ, &top), ERROR_SUCCESS);
  std::vector<std::wstring> names;
  wchar_t name[16];
  for (DWORD i = 0;; ++i) {
    // The length is the buffer size going in and the name's length coming out, so it is set again
    // for each call.
    DWORD length = 16;
    if (RegEnumKeyExW(top, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  // The names come sorted without regard to case, not in order of creation, and Beta keeps the
  // spelling it was created with.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"alpha", L"Beta"}));

  // A key with subkeys cannot be deleted. Once Deep is gone, alpha is gone too, because it existed
  // only as Deep's parent.
  EXPECT_EQ(RegDeleteKeyW(top, L"alpha"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(top, L"alpha\\Deep"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(top, L"alpha"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(top, L"Beta"), ERROR_SUCCESS);
  DWORD length = 16;
  EXPECT_EQ(RegEnumKeyExW(top, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(top);
  RegCloseKey(child);
  // The key was deleted while this handle was open. The handle could still be closed once, but a
  // second close must be refused.
  EXPECT_EQ(RegCloseKey(child), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, ValuesEnumerateAndDelete) {
  HKEY key = Create(L"Software\\V");
  const DWORD one = 1;
  RegSetValueExW(key, L"First", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
  RegSetValueExW(key, L"Second", 0, REG_BINARY, reinterpret_cast<const BYTE*>("ab"), 2);
  wchar_t name[16];
  DWORD length = 16;
  DWORD type = 0;
  BYTE data[8];
  DWORD size = sizeof(data);
  ASSERT_EQ(RegEnumValueW(key, 1, name, &length, nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(name, length), L"Second");
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(size, 2u);
  length = 3;
  // "Second" needs seven characters with its NUL, so a length of 3 is too small.
  EXPECT_EQ(RegEnumValueW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(RegDeleteValueW(key, L"first"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, L"first"), ERROR_FILE_NOT_FOUND);
  length = 16;
  // With First deleted, Second moves from index 1 to index 0. A loop that deletes while it counts
  // upwards would skip values.
  ASSERT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, L"Second");
  length = 16;
  EXPECT_EQ(RegEnumValueW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, ApplicationProfileLikeTheClassLibrary) {
  const qw::RegistryProfile profile(L"lumbo", L"QorviClient");
  EXPECT_EQ(profile.SectionKey(L"Settings"), L"Software\\lumbo\\QorviClient\\Settings");
  EXPECT_EQ(profile.GetString(L"Settings", L"Name", L"none"), L"none");
  EXPECT_EQ(profile.GetInt(L"Settings", L"Count", 7), 7u);

  EXPECT_TRUE(profile.WriteString(L"Settings", L"Name", L"值 x"));
  EXPECT_TRUE(profile.WriteInt(L"Settings", L"Count", -2));
  const BYTE blob[] = {1, 2, 3};
  EXPECT_TRUE(profile.WriteBinary(L"Window", L"Placement", blob, 3));

  EXPECT_EQ(profile.GetString(L"settings", L"name", L""), L"值 x");
  EXPECT_EQ(profile.GetInt(L"Settings", L"Count", 7), static_cast<UINT>(-2));
  // The entry holds a string, so reading it as a number gives the default.
  EXPECT_EQ(profile.GetInt(L"Settings", L"Name", 7), 7u);
  std::vector<BYTE> read;
  EXPECT_TRUE(profile.GetBinary(L"Window", L"Placement", read));
  EXPECT_EQ(read, std::vector<BYTE>(blob, blob + 3));

  // A null text deletes the entry, and a null entry name deletes the whole section. The Window
  // section must survive both.
  EXPECT_TRUE(profile.WriteString(L"Settings", L"Name", nullptr));
  EXPECT_EQ(profile.GetString(L"Settings", L"Name", L"gone"), L"gone");
  EXPECT_TRUE(profile.WriteString(L"Settings", nullptr, nullptr));
  EXPECT_EQ(profile.GetInt(L"Settings", L"Count", 7), 7u);
  EXPECT_TRUE(profile.GetBinary(L"Window", L"Placement", read));
}

TEST_F(RegistryTest, ConcurrentWritersToDifferentValuesLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kValues = 8;
  const qw::RegistryProfile profile(L"lumbo", L"Race");
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // The thread number is captured by value because the loop changes it while the threads run.
      // It is part of the value name, so the 32 names are distinct though they share one key.
      for (int v = 0; v < kValues; ++v) profile.WriteInt(L"S", (std::to_wstring(t) + L"_" + std::to_wstring(v)).c_str(), v);
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int v = 0; v < kValues; ++v) {
      // The default -1 differs from the stored numbers 0 to 7, so a lost value cannot pass
      // unnoticed.
      EXPECT_EQ(profile.GetInt(L"S", (std::to_wstring(t) + L"_" + std::to_wstring(v)).c_str(), -1), static_cast<UINT>(v));
    }
  }
}

}  // namespace
