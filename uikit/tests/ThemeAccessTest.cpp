#include <gtest/gtest.h>
#include <windows.h>

#include "ThemeAccess.h"

namespace {

TEST(ThemeAccess, OnlyCommonControls60WithAnXpColourSchemeCountsAsThemed) {
  const struct {
    DWORD major, minor;
    HRESULT named;
    const wchar_t* scheme;
    BOOL appThemed, library;
    int themed;
  } cases[] = {
      {6, 0, S_OK, L"NormalColor", TRUE, TRUE, 1}, {6, 0, S_OK, L"homestead", TRUE, TRUE, 1},
      {6, 0, S_OK, L"Metallic", TRUE, TRUE, 1},    {6, 10, S_OK, L"normalcolor", TRUE, TRUE, 0},
      {5, 82, S_OK, L"normalcolor", TRUE, TRUE, 0}, {6, 0, E_FAIL, L"normalcolor", TRUE, TRUE, 0},
      {6, 0, S_OK, L"Aero", TRUE, TRUE, 0},        {6, 0, S_OK, L"normalcolor", FALSE, TRUE, 0},
      {6, 0, S_OK, L"normalcolor", TRUE, FALSE, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CThemeAccess::ThemedAnswer(c.major, c.minor, c.named, c.scheme, c.appThemed, c.library), c.themed)
        << c.major << "." << c.minor;
  }
}

TEST(ThemeAccess, ClassicPlatformFailsEveryOperationAndTheAnswerStaysFixed) {
  qw::SetCommonControlsVersion(6, 0);
  CThemeAccess& theme = CThemeAccess::Instance();
  EXPECT_EQ(theme.IsThemed(), 0) << "6.0, but no visual style is in force";
  qw::SetCommonControlsVersion(6, 10);
  EXPECT_EQ(theme.IsThemed(), 0);
  EXPECT_EQ(theme.OpenThemeData(nullptr, L"COMBOBOX"), nullptr);
  wchar_t file[256], scheme[256];
  EXPECT_NE(theme.GetCurrentThemeName(file, 255, scheme, 255), S_OK);
  EXPECT_FALSE(theme.IsAppThemed());
}

}  // namespace
