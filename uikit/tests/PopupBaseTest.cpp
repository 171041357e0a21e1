#include <gtest/gtest.h>

#include <vector>

#include "DlgPopupBase.h"
#include "PathManager.h"
#include "UiKitFixture.h"
#include "qt/Screenshot.h"

namespace {

class Popup : public CDlgPopupBase {
 public:
  Popup() : CDlgPopupBase(454) {}
};

class PopupBaseTest : public UiKitFixture {
 protected:
  void Open(Popup& popup, int width, int height) {
    ASSERT_TRUE(popup.Create(454, &main_));
    popup.MoveWindow(100, 100, width, height);
    popup.ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
  }
  static CRect ChildRect(CWnd& parent, CWnd& child) {
    CRect rect;
    child.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
  }
};

TEST_F(PopupBaseTest, BarsBorderAndBodyTakeTheirPlacesAndColours) {
  Popup popup;
  Open(popup, 400, 300);
  EXPECT_EQ(ChildRect(popup, popup.GetTitleBar()), CRect(1, 1, 399, 31));
  EXPECT_EQ(ChildRect(popup, popup.GetBottomBar()), CRect(1, 289, 399, 299));
  const struct {
    int x, y;
    COLORREF color;
  } pixels[] = {{0, 150, RGB(127, 127, 127)}, {399, 150, RGB(127, 127, 127)}, {200, 150, RGB(255, 255, 255)},
                {200, 299, RGB(127, 127, 127)}, {1, 40, RGB(255, 255, 255)}};
  for (const auto& p : pixels) EXPECT_EQ(qt::PixelAt(popup.m_hWnd, p.x, p.y), p.color) << p.x << "," << p.y;
  // The title bar's gradient runs from the top colour down to the bottom one.
  EXPECT_EQ(qt::PixelAt(popup.m_hWnd, 200, 1), RGB(180, 180, 180));
  CRect close = ChildRect(popup.GetTitleBar(), popup.GetTitleBar().GetCloseButton());
  EXPECT_EQ(close.top, 4);
  EXPECT_EQ(close.right, 398 - 5);
  EXPECT_EQ(close.Width(), 22) << "sized to its picture";
  popup.DestroyWindow();
}

TEST_F(PopupBaseTest, ClosingTellsTheMainWindowOnCloseAndOnDestroy) {
  Popup popup;
  Open(popup, 300, 200);
  main_.received.clear();
  popup.GetTitleBar().GetCloseButton().SendMessage(BM_CLICK);
  qt::PumpUntilIdle();
  if (popup.GetSafeHwnd()) popup.DestroyWindow();
  qt::PumpUntilIdle();
  std::vector<std::pair<UINT, WPARAM>> done;
  for (const auto& m : main_.received) {
    if (m.first == WM_WAITING_WINDOW_DONE) done.push_back(m);
  }
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0].second, 16u);
  EXPECT_EQ(done[1].second, 2u);
}

TEST_F(PopupBaseTest, RoundedUnlessTheSkinIsFlat) {
  for (const int flat : {0, 1}) {
    CPathManager* skin = CPathManager::GetInstance();
    const int saved = std::exchange(skin->m_nFlatDesign, flat);
    Popup popup;
    Open(popup, 200, 120);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(popup.m_hWnd, region);
    EXPECT_EQ(kind != ERROR, flat == 0) << flat;
    if (kind != ERROR) {
      EXPECT_FALSE(PtInRegion(region, 0, 0)) << "the corner is cut off";
    }
    DeleteObject(region);
    popup.DestroyWindow();
    skin->m_nFlatDesign = saved;
  }
}

TEST_F(PopupBaseTest, TheBodyDragsLikeACaption) {
  Popup popup;
  Open(popup, 300, 200);
  EXPECT_EQ(popup.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(250, 250)), HTCAPTION);
  popup.DestroyWindow();
}

// The title bar draws the window's text: a shown pop-up given a new title
// shows it at once, not at the next repaint of its own.
TEST_F(PopupBaseTest, AShownPopupDrawsItsNewTitle) {
  Popup popup;
  Open(popup, 300, 200);
  const auto drawnTitle = [&] {
    qt::PumpUntilIdle();
    std::vector<COLORREF> pixels;
    for (int y = 5; y < 25; ++y) {
      for (int x = 5; x < 200; ++x) pixels.push_back(qt::PixelAt(popup.GetTitleBar().m_hWnd, x, y));
    }
    return pixels;
  };
  const std::vector<COLORREF> untitled = drawnTitle();
  popup.SetWindowText(L"Downloading - 10%");
  const std::vector<COLORREF> first = drawnTitle();
  EXPECT_NE(first, untitled);
  popup.SetWindowText(L"Downloading - 95%");
  EXPECT_NE(drawnTitle(), first);
  popup.DestroyWindow();
}

}  // namespace
