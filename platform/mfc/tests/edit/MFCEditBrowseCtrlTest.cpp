/*
 * Checks the browse button of CMFCEditBrowseCtrl: the room it takes, how it is drawn, and what a
 * click does to the text. Enabling a browse mode reserves a strip at the right end of the edit,
 * and a click there opens a file or folder dialog. A ModalScript answers that dialog and records
 * what was shown, so it has to exist and hold its answer before the click. A chosen path goes into
 * the text and reaches OnAfterUpdate, while cancelling or an illegal name leaves the text alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "afxeditbrowsectrl.h"
#include "qt/MessageRecorder.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/Input.h"

namespace {

// Counts the browses that reach a derived class, and what it answers for illegal names.
class CountingBrowse : public CMFCEditBrowseCtrl {
 public:
  int updates = 0;
  int illegalNames = 0;
  void OnAfterUpdate() override { ++updates; }
  // FALSE ends the browse before a dialog opens, which the illegal-name test relies on.
  BOOL OnIllegalFileName(CString&) override {
    ++illegalNames;
    return FALSE;
  }
};

class MFCEditBrowseCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Parks the pointer far away from the parent at 50, 50, so no test starts with it over the
    // control.
    qw::InjectMouse(qw::MouseKind::Move, -5000, -5000);
    clock_.Advance(1000);
    SetWindowPos(parent_.hwnd(), HWND_TOP, 50, 50, 400, 300, SWP_NOACTIVATE);
    ASSERT_TRUE(browse_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 250, 34),
                               CWnd::FromHandle(parent_.hwnd()), 12));
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    // The edit is destroyed while its parent still exists, since parent_ goes only with the
    // fixture's members.
    browse_.DestroyWindow();
    qt::PumpUntilIdle();
  }

  CRect ClientRect() {
    CRect client;
    browse_.GetClientRect(&client);
    return client;
  }

  // Presses and releases the mouse on the browse button.
  void ClickButton() {
    CRect window;
    browse_.GetWindowRect(&window);
    // Five pixels in from the right edge falls inside the 20-pixel button. The coordinates are
    // screen coordinates, as GetWindowRect returns them.
    const int x = window.right - 5;
    const int y = (window.top + window.bottom) / 2;
    qw::InjectMouse(qw::MouseKind::LeftDown, x, y);
    qt::PumpUntilIdle();
    qw::InjectMouse(qw::MouseKind::LeftUp, x, y);
    qt::PumpUntilIdle();
    clock_.Advance(1000);
  }

  CString Text() {
    CString text;
    browse_.GetWindowText(text);
    return text;
  }

  qt::ManualClock clock_;
  qt::MessageRecorder parent_{nullptr, WS_POPUP | WS_VISIBLE};
  CountingBrowse browse_;
};

TEST_F(MFCEditBrowseCtrlTest, TheButtonTakesItsWidthFromTheClientArea) {
  // Taken before a mode is set, so the border cancels out and only the button's 20 pixels show in
  // the difference.
  const int before = ClientRect().Width();
  browse_.EnableFileBrowseButton();
  EXPECT_EQ(browse_.GetMode(), CMFCEditBrowseCtrl::BrowseMode_File);
  EXPECT_EQ(ClientRect().Width(), before - 20);
  browse_.EnableBrowseButton(FALSE);
  EXPECT_EQ(browse_.GetMode(), CMFCEditBrowseCtrl::BrowseMode_None);
  EXPECT_EQ(ClientRect().Width(), before);
}

TEST_F(MFCEditBrowseCtrlTest, AButtonImageTakesThePlaceOfTheLabel) {
  const std::vector<uint32_t> red(12 * 12, 0xFFFF0000u);
  // A monochrome row of 12 pixels is padded to 2 bytes, hence 2 * 12. Zero mask bits make the icon
  // opaque there.
  const std::vector<uint8_t> opaque(2 * 12, 0);
  ICONINFO info{TRUE, 0, 0, CreateBitmap(12, 12, 1, 1, opaque.data()), CreateBitmap(12, 12, 1, 32, red.data())};
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so the originals can go at once.
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  ASSERT_NE(icon, nullptr);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a canvas
  // compatible with that would lose the red.
  HBITMAP canvas = CreateCompatibleBitmap(screen, 40, 30);
  ReleaseDC(nullptr, screen);
  HGDIOBJ previous = SelectObject(memory, canvas);
  // Redraws on each call, so a check sees the image set just before it.
  const auto centre = [&] {
    browse_.OnDrawBrowseButton(CDC::FromHandle(memory), CRect(0, 0, 40, 30), FALSE, FALSE);
    return GetPixel(memory, 20, 15);
  };
  browse_.EnableFileBrowseButton();
  EXPECT_NE(centre(), RGB(255, 0, 0));
  browse_.SetBrowseButtonImage(icon);
  EXPECT_EQ(centre(), RGB(255, 0, 0));
  // A 12-pixel icon centred in 40 starts at (40 - 12) / 2 = 14, so x = 13 is the first pixel to
  // its left and must show the button face.
  EXPECT_EQ(GetPixel(memory, 20 - 7, 15), GetSysColor(COLOR_BTNFACE)) << "centred, at its own size";
  browse_.SetBrowseButtonImage(nullptr);
  EXPECT_NE(centre(), RGB(255, 0, 0)) << "back to the label";
  // A bitmap has to be out of the DC before it can be deleted.
  SelectObject(memory, previous);
  DeleteObject(canvas);
  DeleteDC(memory);
}

TEST_F(MFCEditBrowseCtrlTest, AChosenFileBecomesTheText) {
  browse_.EnableFileBrowseButton(nullptr, L"Logs (*.log)|*.log||");
  // Set up before ClickButton, because the dialog runs and returns while that helper pumps
  // messages.
  qt::ModalScript script;
  script.AnswerFileDialog(L"/data/logs/run.log");
  ClickButton();
  EXPECT_EQ(Text(), CString(L"/data/logs/run.log"));
  // Setting an edit's text normally leaves the modify flag clear, so the browse has to mark the
  // change itself.
  EXPECT_TRUE(browse_.GetModify());
  EXPECT_EQ(browse_.updates, 1);
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].kind, qw::ModalKind::FileDialog);
}

TEST_F(MFCEditBrowseCtrlTest, CancelChangesNothing) {
  browse_.EnableFileBrowseButton();
  browse_.SetWindowText(L"/keep/this.txt");
  qt::ModalScript script;
  script.CancelNext();
  ClickButton();
  EXPECT_EQ(Text(), CString(L"/keep/this.txt"));
  EXPECT_EQ(browse_.updates, 0);
  // Proves that a dialog did open, so the unchanged text comes from the cancel and not from a
  // click that missed.
  EXPECT_EQ(script.Shown().size(), 1u);
}

TEST_F(MFCEditBrowseCtrlTest, AChosenFolderBecomesTheText) {
  browse_.EnableFolderBrowseButton(L"Pick a folder");
  qt::ModalScript script;
  script.AnswerFolderDialog(L"/srv/media");
  ClickButton();
  EXPECT_EQ(Text(), CString(L"/srv/media"));
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].text, L"Pick a folder");
}

TEST_F(MFCEditBrowseCtrlTest, AnIllegalNameAsksTheHookAndStops) {
  browse_.EnableFileBrowseButton();
  // '|' is not allowed in a file name. The current text is checked before the dialog opens, so the
  // scripted answer stays unused.
  browse_.SetWindowText(L"bad|name");
  qt::ModalScript script;
  script.AnswerFileDialog(L"/never/used.txt");
  ClickButton();
  EXPECT_EQ(browse_.illegalNames, 1);
  EXPECT_TRUE(script.Shown().empty());
  EXPECT_EQ(Text(), CString(L"bad|name"));
}

TEST_F(MFCEditBrowseCtrlTest, AClickOnTheTextDoesNotBrowse) {
  browse_.EnableFileBrowseButton();
  qt::ModalScript script;
  CRect window;
  browse_.GetWindowRect(&window);
  // Ten pixels in from the top left is over the text, well away from the button at the right end.
  qw::InjectMouse(qw::MouseKind::LeftDown, window.left + 10, window.top + 10);
  qw::InjectMouse(qw::MouseKind::LeftUp, window.left + 10, window.top + 10);
  qt::PumpUntilIdle();
  EXPECT_TRUE(script.Shown().empty());
}

}  // namespace
