// The video grid's full-screen button shows its "enter" picture while the
// main window has its own size and its "leave" picture while the window fills
// the work area, however full screen was entered and left.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ChromeFixture.h"
#include "DlgPanePreview.h"
#include "DlgPaneView.h"
#include "UserPrivilegeManger.h"
#include "qt/Screenshot.h"

namespace {

class FullScreenButtonTest : public ChromeFixture {
 protected:
  void SetUp() override {
    ChromeFixture::SetUp();
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
    preview_ = std::make_unique<CDlgPanePreview>(&main_);
    ASSERT_TRUE(preview_->Create(CDlgPanePreview::IDD, &main_));
    preview_->MoveWindow(0, 70, 1000, 600);
    preview_->ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
  }

  void TearDown() override {
    if (Layout()->IsMainWndMax()) main_.ToggleMaximize();
    preview_->DestroyWindow();
    preview_.reset();
    CUserPrivilegeManger::GetInstance()->SetPrivilege(1, "");
    ChromeFixture::TearDown();
  }

  std::vector<COLORREF> ButtonPixels() {
    qt::PumpUntilIdle();
    CWnd* button = preview_->GetCurrentPane()->GetDlgItem(CDlgPaneView::IDC_FULL_SCREEN);
    CRect rect;
    button->GetClientRect(&rect);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < rect.Height(); ++y) {
      for (int x = 0; x < rect.Width(); ++x) pixels.push_back(qt::PixelAt(button->GetSafeHwnd(), x, y));
    }
    return pixels;
  }

  void PressEsc() {
    MSG msg{main_.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    static_cast<CWnd&>(main_).PreTranslateMessage(&msg);
  }

  std::unique_ptr<CDlgPanePreview> preview_;
};

TEST_F(FullScreenButtonTest, TheButtonFollowsFullScreenLeftWithEsc) {
  struct Case {
    const char* entered;
    std::function<void()> enter;
  };
  const Case cases[] = {
      {"by the grid's button", [&] { preview_->ToggleFullScreen(); }},
      {"by the map's or the top bar's request", [&] { main_.ToggleMaximize(); }},
  };
  const std::vector<COLORREF> enterPicture = ButtonPixels();
  ASSERT_FALSE(enterPicture.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered);
    c.enter();
    ASSERT_TRUE(Layout()->IsMainWndMax());
    EXPECT_NE(ButtonPixels(), enterPicture) << "full screen shows the leave picture";
    PressEsc();
    ASSERT_FALSE(Layout()->IsMainWndMax());
    EXPECT_EQ(ButtonPixels(), enterPicture) << "Esc gives the button its enter picture back";
  }
}

}  // namespace
