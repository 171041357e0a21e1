#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "DrawHelpers.h"
#include "PathManager.h"
#include "SkinColor.h"
#include "UIManager.h"

namespace {

TEST(SkinColor, TextsGiveColoursByTheLowBytesOfTheirFirstThreeNumbers) {
  const struct {
    const wchar_t* text;
    COLORREF color;
  } cases[] = {
      {L"222,227,233", RGB(222, 227, 233)}, {L"255", RGB(255, 0, 0)},       {L"1,2,3,4", RGB(1, 2, 3)},
      {L"300,0,0", RGB(44, 0, 0)},          {L"7.9,1,2", RGB(7, 1, 2)},     {L"x,5,y", RGB(0, 5, 0)},
      {L"", RGB(0, 0, 0)},                  {L"1,,3", RGB(1, 0, 3)},        {L"-1,0,0", RGB(255, 0, 0)},
      // Numbers past any integer read 0, as other unreadable pieces do.
      {L"1.5e300,-7,9", RGB(0, 249, 9)},    {L"1,-1e19,inf", RGB(1, 0, 0)}, {L"nan,2,3", RGB(0, 2, 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSkinColor(c.text), c.color) << CStringA(c.text).GetString();
}

class SkinFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("uikit-skin-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void Write(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
  }
  CString Folder() const { return CString(root_.c_str()) + L"/"; }

  std::filesystem::path root_;
};

TEST_F(SkinFolder, WithoutStyleFileTheDefaultThemeAndItsDefaultColoursApply) {
  CPathManager skin(Folder());
  EXPECT_EQ(skin.GetThemeFolder(), Folder() + L"Theme\\Default\\");
  EXPECT_EQ(skin.GetCommonFolder(), Folder() + L"Theme\\Common\\");
  EXPECT_EQ(skin.GetLogoFolder(), Folder() + L"Theme\\Logo\\");
  EXPECT_EQ(skin.m_dwRGBWndPopoTitle[0], RGB(180, 180, 180));
  EXPECT_EQ(skin.GetTitleTextColor(), RGB(60, 60, 60));
  EXPECT_EQ(skin.m_dwRGBDlgPopupBase, RGB(127, 127, 127));
  EXPECT_EQ(skin.m_dwRGBDlgPopupBaseBK, RGB(255, 255, 255));
  EXPECT_EQ(skin.IsFlatDesign(), 0);
  EXPECT_EQ(skin.ReadUIStyle(), 0);
}

TEST_F(SkinFolder, StyleChoosesTheFolderWhoseColourFileOverridesTheDefaults) {
  Write("UIStyle.ini", "[CONFIG]\nUI_STYLE=2\n[STYLE2]\nFOLDER=Dark\n");
  Write("Theme/Dark/color_config.ini",
        "[COLOR]\nm_dwRGBDlgPopupBase=300,0,0\nm_dwRGBWndPopoTitle[2]=1,2,3,4\nm_nFlatDesign=1\n");
  CPathManager skin(Folder());
  EXPECT_EQ(skin.GetThemeFolder(), Folder() + L"Theme\\Dark\\");
  EXPECT_EQ(skin.m_dwRGBDlgPopupBase, RGB(44, 0, 0));
  EXPECT_EQ(skin.GetTitleTextColor(), RGB(1, 2, 3));
  EXPECT_EQ(skin.IsFlatDesign(), 1);
  EXPECT_EQ(skin.m_dwRGBDlgPopupBaseCtrlBK, RGB(255, 255, 255)) << "a missing key gives its default";
  EXPECT_EQ(skin.ReadUIStyle(), 2);
}

TEST_F(SkinFolder, PaneColoursLoadWithTheThemeAndVideoCellsPickByState) {
  Write("Theme/Default/color_config.ini",
        "[COLOR]\nm_dwRGBPVViewWnd[0]=1,0,0\nm_dwRGBPVViewWnd[1]=2,0,0\nm_dwRGBPVViewWnd[2]=3,0,0\n"
        "m_dwRGBPVViewWnd[3]=4,0,0\nm_dwRGBRecSearch=9,9,9\n[SIZE]\nm_nSizeVideoInterval=5\n");
  CUIManager ui;
  ui.SetThemeFolder(Folder() + L"Theme\\Default\\");
  EXPECT_EQ(ui.GetVideoIntervalSize(), 5);
  EXPECT_EQ(ui.GetRecSearchBkColor(), RGB(9, 9, 9));
  EXPECT_EQ(ui.GetTreeCtrlBkColor(), RGB(242, 245, 249));
  EXPECT_EQ(ui.GetPVViewWndColor(1, 0), RGB(1, 0, 0));
  EXPECT_EQ(ui.GetPVViewWndColor(0, 0), RGB(2, 0, 0));
  EXPECT_EQ(ui.GetPVViewWndColor(1, 1), RGB(3, 0, 0));
  EXPECT_EQ(ui.GetPVViewWndColor(0, 1), RGB(4, 0, 0));
  EXPECT_EQ(ui.GetColor(L"m_RecSearchInfoRgbOver", RGB(30, 203, 255)), RGB(30, 203, 255));
}

TEST(DrawHelpers, GradientOfEqualColoursIsASolidFillAndAnEmptyRectangleDrawsNothing) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  CClientDC screen(nullptr);
  bitmap.CreateCompatibleBitmap(&screen, 20, 20);
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, 20, 20, RGB(1, 1, 1));
  DrawGradientV(&dc, CRect(0, 0, 20, 10), RGB(90, 80, 70), RGB(90, 80, 70));
  DrawGradientV(&dc, CRect(0, 10, 20, 10), RGB(255, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(90, 80, 70));
  EXPECT_EQ(dc.GetPixel(19, 9), RGB(90, 80, 70));
  EXPECT_EQ(dc.GetPixel(5, 10), RGB(1, 1, 1));
  dc.SelectObject(old);
}

}  // namespace

namespace {

// Every picture the kit loads by name, and the device-tree icons of the common folder.
TEST(SkinPictures, TheProgramFolderHasEveryPictureTheKitAsksFor) {
  const CPathManager* skin = CPathManager::GetInstance();
  std::vector<CString> paths;
  for (const wchar_t* name :
       {L"btn_bk.jpg", L"btn_bk_over.jpg", L"btn_bk_unenable.jpg", L"btn_long_bk.jpg", L"btn_long_bk_over.jpg",
        L"btn_long_bk_unenable.jpg", L"dlg_btn_exit.jpg", L"dlg_btn_exit_over.jpg", L"msg_tip.png", L"loading.gif",
        L"color_config.ini"}) {
    paths.push_back(skin->GetThemeFolder() + name);
  }
  for (const wchar_t* name : {L"root.bmp", L"group.bmp", L"chn_normal.bmp", L"chn_alarm.bmp", L"chn_recording.bmp",
                              L"chn_videoing.bmp", L"chn_record_faild.bmp"}) {
    paths.push_back(skin->GetCommonFolder() + name);
  }
  for (int type = 1; type <= 16; ++type) {
    for (const wchar_t* state : {L"alarm", L"offline", L"online", L"parkaccon", L"stopaccoff", L"stopaccon", L"IOName"}) {
      CString name;
      name.Format(L"%d_%s.bmp", type, state);
      paths.push_back(skin->GetCommonFolder() + name);
    }
  }
  paths.push_back(skin->GetLogoFolder() + L"logo_ex.png");
  for (const CString& path : paths) {
    EXPECT_NE(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES) << CStringA(path).GetString();
  }
}

// The device tree draws group, vehicle and channel names on its background;
// channel names take the tree's own text colour.
TEST(SkinPictures, TheShippedThemeWritesTreeTextReadablyOnTheTreeBackground) {
  CUIManager ui;
  ui.SetThemeFolder(CPathManager::GetInstance()->GetThemeFolder());
  const auto luminance = [](COLORREF color) {
    return 0.2126 * GetRValue(color) + 0.7152 * GetGValue(color) + 0.0722 * GetBValue(color);
  };
  EXPECT_GT(std::abs(luminance(ui.GetTreeCtrlTextColor()) - luminance(ui.GetTreeCtrlBkColor())), 128.0);
}

}  // namespace
