#include <gtest/gtest.h>

#include <atomic>

#include "DlgLoading.h"
#include "GifImage.h"
#include "PathManager.h"
#include "UiKitFixture.h"
#include "WndGIF.h"

namespace {

// The skin's waiting animation: 12 frames of 80 ms.
CString LoadingGif() { return GetCurThemeFolder() + L"loading.gif"; }

TEST(GifImage, FramesAndDelaysComeFromTheFileAndAMissingFileLoadsNothing) {
  CGifImage gif;
  EXPECT_EQ(gif.GetFrameCount(), 0);
  ASSERT_EQ(gif.LoadFromFile(LoadingGif()), 1);
  EXPECT_TRUE(gif.IsLoaded());
  EXPECT_EQ(gif.GetFrameCount(), 12);
  EXPECT_EQ(gif.GetFrameDelay(0), 80u);
  EXPECT_EQ(gif.GetFrameDelay(11), 80u);
  EXPECT_EQ(gif.GetFrameDelay(12), 100u) << "a frame without a delay";
  EXPECT_EQ(gif.LoadFromFile(L"/no/such/loading.gif"), 1);
  EXPECT_FALSE(gif.IsLoaded());
  EXPECT_EQ(gif.GetFrameDelay(0), 100u);
  gif.Unload();
  EXPECT_EQ(gif.GetFrameCount(), 0);
}

class WndGifTest : public UiKitFixture {};

TEST_F(WndGifTest, VisibleWindowAdvancesAtTheFrameDelayAndWrapsAndAHiddenOneStands) {
  CWndGIF gif;
  EXPECT_EQ(gif.Load(LoadingGif()), 0) << "no window yet";
  ASSERT_TRUE(gif.Create(CRect(0, 0, 10, 10), &main_));
  gif.SetBkColor(0xCD7418);
  ASSERT_EQ(gif.Load(LoadingGif()), 1);
  EXPECT_TRUE(gif.IsPlaying());
  CRect place;
  gif.GetWindowRect(&place);
  EXPECT_EQ(place.Size(), CSize(72, 72));
  EXPECT_TRUE(main_.GetStyle() & WS_CLIPCHILDREN);

  qt::PumpFor(400);
  EXPECT_EQ(gif.GetCurrentFrame(), 0) << "hidden";
  gif.ShowWindow(SW_SHOW);
  qt::PumpFor(80);
  EXPECT_EQ(gif.GetCurrentFrame(), 1);
  qt::PumpFor(80 * 11);
  EXPECT_EQ(gif.GetCurrentFrame(), 0) << "wrapped after the twelfth frame";
  EXPECT_TRUE(gif.Stop());
  EXPECT_FALSE(gif.Stop());
  gif.DestroyWindow();
}

std::atomic<int> g_reported{-1};
void Report(BOOL timedOut) { g_reported = timedOut; }

class LoadingTest : public UiKitFixture {};

TEST_F(LoadingTest, ClosesWhenItsEventIsSignalledOrItsWaitTimesOutAndReportsWhich) {
  const struct {
    BOOL signalled;
    DWORD timeout;
    int reported;
  } cases[] = {{TRUE, 20000, 0}, {FALSE, 0, 1}};
  for (const auto& c : cases) {
    HANDLE event = CreateEvent(nullptr, FALSE, c.signalled, nullptr);
    g_reported = -1;
    CDlgLoading loading(&main_);
    loading.SetWaitParams(event, c.timeout, &Report);
    EXPECT_EQ(loading.DoModal(), IDOK);
    EXPECT_EQ(g_reported.load(), c.reported);
    CloseHandle(event);
  }
}

TEST_F(LoadingTest, CloseEndsAPopupWithoutEvent) {
  class ClosingLoading : public CDlgLoading {
   public:
    using CDlgLoading::CDlgLoading;
    BOOL OnInitDialog() override {
      CDlgLoading::OnInitDialog();
      layered = (GetExStyle() & WS_EX_LAYERED) != 0;
      playing = GetDlgItem(IDC_LOADING_PICTURE) != nullptr;
      Close();
      return TRUE;
    }
    bool layered = false;
    bool playing = false;
  } loading(&main_);
  EXPECT_EQ(loading.DoModal(), IDOK);
  EXPECT_TRUE(loading.layered);
  EXPECT_TRUE(loading.playing);
}

}  // namespace
