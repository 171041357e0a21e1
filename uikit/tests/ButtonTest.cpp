#include <gtest/gtest.h>

#include "CxPTZButton.h"
#include "CxTextButton.h"
#include "ImgBase.h"
#include "PathManager.h"
#include "UiKitFixture.h"
#include "qt/InputDriver.h"

namespace {

TEST(CxButtonState, ItemStateAndFlagsPickThePicture) {
  const struct {
    UINT itemState;
    BOOL latched, hover;
    int picture;
  } cases[] = {
      {0, FALSE, FALSE, CCxButton::kNormal},
      {0, FALSE, TRUE, CCxButton::kHover},
      {ODS_SELECTED, FALSE, TRUE, CCxButton::kPressed},
      {ODS_DISABLED, FALSE, FALSE, CCxButton::kDisabled},
      {ODS_DISABLED | ODS_SELECTED, FALSE, FALSE, CCxButton::kPressed},
      {0, TRUE, FALSE, CCxButton::kPressed},
      {0, TRUE, TRUE, CCxButton::kHover},
      {ODS_SELECTED, TRUE, TRUE, CCxButton::kPressed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CCxButton::StateIndex(c.itemState, c.latched, c.hover), c.picture)
        << c.itemState << " latched " << c.latched << " hover " << c.hover;
  }
}

class PtzParent : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> presses;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PTZ_BUTTON) presses.emplace_back(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ButtonTest : public UiKitFixture {};

TEST_F(ButtonTest, PicturesFallBackAndSizeTheButton) {
  CCxTextButton button;
  ASSERT_TRUE(button.Create(L"OK", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 20, 20), &main_, 100));
  const CString folder = GetCurThemeFolder();
  button.SetImages(folder + L"btn_long_bk.jpg", folder + L"dlg_btn_exit.jpg");
  EXPECT_EQ(button.GetImage(CCxButton::kHover)->GetWidth(), 22u) << "hover falls back to pressed";
  EXPECT_EQ(button.GetImage(CCxButton::kDisabled)->GetWidth(), 120u) << "disabled falls back to normal";
  CRect rect;
  button.GetWindowRect(&rect);
  main_.ScreenToClient(&rect);
  EXPECT_EQ(rect, CRect(10, 10, 130, 36));

  button.SetImages();
  EXPECT_EQ(button.GetImage(CCxButton::kNormal)->GetWidth(), 80u) << "the theme's default button";
  EXPECT_TRUE(button.GetImage(CCxButton::kDisabled)->IsValid());

  button.SetText(nullptr);
  CString text;
  button.GetWindowText(text);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(button.GetCaption(CCxButton::kNormal), L" ");
  button.DestroyWindow();
}

// The dialog manager presses a focused picture button on Enter, and making it
// the default button leaves it owner-drawn.
TEST_F(ButtonTest, PictureButtonIsAPushButtonToTheDialogManager) {
  CCxTextButton button;
  ASSERT_TRUE(button.Create(L"OK", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 90, 36), &main_, 100));
  EXPECT_TRUE(button.SendMessage(WM_GETDLGCODE) & DLGC_UNDEFPUSHBUTTON);
  button.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
}

TEST_F(ButtonTest, PtzButtonTellsItsParentOncePerPressAndRelease) {
  PtzParent parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  CCxPTZButton button;
  ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 50, 40), &parent, 42));
  qt::Drag(button.m_hWnd, POINT{5, 5}, POINT{20, 20}, 3);
  ASSERT_EQ(parent.presses.size(), 2u);
  EXPECT_EQ(parent.presses[0], (std::pair<WPARAM, LPARAM>(42, WM_LBUTTONDOWN)));
  EXPECT_EQ(parent.presses[1], (std::pair<WPARAM, LPARAM>(42, WM_LBUTTONUP)));
  EXPECT_FALSE(button.IsHovering()) << "moving with the button down starts no hover tracking";
  button.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
