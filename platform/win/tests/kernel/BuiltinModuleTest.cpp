#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

TEST(BuiltinModules, SystemLibrariesLoadByNameInAnyCaseAndGiveTheirExports) {
  struct Case {
    const wchar_t* name;
    const char* exportName;
  } cases[] = {{L"UxTheme.dll", "GetProcAddress"},
               {L"comctl32.dll", "DllGetVersion"},
               {L"USER32.DLL", "SetLayeredWindowAttributes"},
               {L"user32", "UpdateLayeredWindow"},
               {L"RICHED32.DLL", "GetProcAddress"}};
  for (const Case& c : cases) {
    HMODULE module = LoadLibraryW(c.name);
    ASSERT_NE(module, nullptr) << c.exportName;
    EXPECT_EQ(GetModuleHandleW(c.name), module);
    EXPECT_NE(GetProcAddress(module, c.exportName), nullptr) << c.exportName;
    EXPECT_EQ(GetProcAddress(module, "NoSuchExportAnywhere"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
  }
  EXPECT_EQ(LoadLibraryW(L"user33.dll"), nullptr);
}

TEST(BuiltinModules, ExportsAreTheWindowSystemsOwnFunctions) {
  HMODULE user = LoadLibraryW(L"user32.dll");
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(user, "IsWindow")), reinterpret_cast<void*>(&IsWindow));
}

TEST(BuiltinModules, CommonControlsReportTheVersionTheTestSets) {
  HMODULE controls = LoadLibraryW(L"comctl32.dll");
  auto getVersion =
      reinterpret_cast<DLLGETVERSIONPROC>(reinterpret_cast<void*>(GetProcAddress(controls, "DllGetVersion")));
  ASSERT_NE(getVersion, nullptr);
  const struct {
    DWORD major, minor;
  } versions[] = {{5, 82}, {6, 10}};
  for (const auto& v : versions) {
    qw::SetCommonControlsVersion(v.major, v.minor);
    DLLVERSIONINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_EQ(getVersion(&info), S_OK);
    EXPECT_EQ(info.dwMajorVersion, v.major);
    EXPECT_EQ(info.dwMinorVersion, v.minor);
  }
  DLLVERSIONINFO tooSmall{};
  tooSmall.cbSize = 4;
  EXPECT_EQ(getVersion(&tooSmall), E_INVALIDARG);
  EXPECT_EQ(getVersion(nullptr), E_INVALIDARG);
}

TEST(CrtConversion, WcstombsSafeFollowsTheCheckedBufferRules) {
  char buffer[8];
  size_t converted = 0;
  EXPECT_EQ(wcstombs_s(&converted, buffer, sizeof(buffer), L"abc", _TRUNCATE), 0);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(converted, 4u);

  EXPECT_EQ(wcstombs_s(&converted, nullptr, 0, L"abcdef", 0), 0);
  EXPECT_EQ(converted, 7u) << "a null buffer asks for the size";

  EXPECT_EQ(wcstombs_s(&converted, buffer, 4, L"abcdef", 6), ERANGE);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(wcstombs_s(&converted, buffer, 4, L"abcdef", _TRUNCATE), STRUNCATE);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(wcstombs_s(&converted, buffer, sizeof(buffer), L"abcdef", 2), 0);
  EXPECT_STREQ(buffer, "ab") << "count limits the bytes converted";

  // A double-byte character is never split.
  EXPECT_EQ(wcstombs_s(&converted, buffer, 4, L"a\x4E2D\x6587", _TRUNCATE), STRUNCATE);
  EXPECT_EQ(std::string(buffer).size(), 3u);
  EXPECT_EQ(wcstombs_s(&converted, buffer, 3, L"a\x4E2D\x6587", _TRUNCATE), STRUNCATE);
  EXPECT_STREQ(buffer, "a");

  EXPECT_EQ(wcstombs_s(&converted, buffer, sizeof(buffer), nullptr, 1), EINVAL);
}

}  // namespace
