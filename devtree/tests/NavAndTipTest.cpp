/*
 * Checks how the navigation pane sizes and swaps its sub-panes, when a tip window appears, and how
 * long request handles stay open. The layout arithmetic is tested on a plain function first; the
 * later tests create real windows under the fixture's host window and compare rectangles or
 * visibility. Time and clicks are driven by the test itself, through pumped milliseconds and sent
 * messages. Windows are destroyed before a test ends, and handles are counted against a starting
 * number.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "DevTreeFixture.h"
#include "DlgPaneChannelGroup.h"
#include "DlgPaneDev.h"
#include "DlgPaneNav.h"
#include "JT809Request.h"
#include "MgrChannelGroup.h"
#include "MgrConfig.h"
#include "MgrVehicleStatus.h"
#include "XTPTipWindow.h"
#include "qt/InputDriver.h"
#include "qt/Pump.h"
#include "wirox_testhook.h"

namespace {

TEST(NavLayoutTest, CameraPaneTakesItsHeightFromTheSubPanes) {
  const CRect client(0, 0, 240, 700);
  const struct {
    bool camera;
    int subPanes;
    // The edge shared by both rectangles: with a camera and four sub-panes it is 700 - 204 = 496,
    // where the upper area ends and the camera area starts. With no camera and no sub-panes it is
    // 700, so the camera rectangle has zero height.
    int upperBottom;
  } cases[] = {{true, 4, 700 - 204}, {true, 1, 700 - 182}, {false, 2, 700 - 21}, {false, 0, 700}};
  for (const auto& c : cases) {
    const NavLayout layout = ComputeNavLayout(client, c.camera, c.subPanes);
    EXPECT_EQ(CRect(0, 45, 240, c.upperBottom), layout.upper) << c.camera << " " << c.subPanes;
    EXPECT_EQ(CRect(0, c.upperBottom, 240, 700), layout.camera);
    EXPECT_EQ(c.camera, layout.showCamera);
  }
}

class NavPaneTest : public DevTreeFixture {};

TEST_F(NavPaneTest, HoldsTheDeviceTreeBelowItsTabs) {
  CDlgPaneNav nav(&host_);
  ASSERT_TRUE(nav.Create(CDlgPaneNav::IDD, &host_));
  nav.MoveWindow(0, 0, 240, 500);
  ASSERT_NE(nullptr, nav.GetPaneDev());
  CRect pane;
  // Window rectangles come in screen coordinates; converting them to the pane's client area makes
  // the check independent of where the host stands.
  nav.GetPaneDev()->GetWindowRect(&pane);
  nav.ScreenToClient(&pane);
  EXPECT_EQ(CRect(0, 45, 240, 500 - 204), pane) << "down to the camera pane with several sub-panes";
  EXPECT_EQ(CDlgPaneNav::IDC_DEVICES, nav.GetSelectedTab());
  CRect button;
  nav.GetDlgItem(CDlgPaneNav::IDC_CHANNEL_GROUPS)->GetWindowRect(&button);
  nav.ScreenToClient(&button);
  EXPECT_EQ(CPoint(74, 5), button.TopLeft());
  nav.DestroyWindow();
}

// The channel-groups button swaps the group page in for the device tree, in
// the same place; the devices button swaps it back.
TEST_F(NavPaneTest, ChannelGroupsButtonShowsTheGroupPage) {
  CDlgPaneNav nav(&host_);
  ASSERT_TRUE(nav.Create(CDlgPaneNav::IDD, &host_));
  nav.MoveWindow(0, 0, 240, 500);
  // IsWindowVisible also requires visible parents, so without this call both pages would count as
  // hidden whatever the buttons did.
  nav.ShowWindow(SW_SHOW);
  CDlgPaneChannelGroup* groups = nav.GetPaneChannelGroup();
  ASSERT_NE(nullptr, groups);
  EXPECT_FALSE(groups->IsWindowVisible());
  const struct {
    UINT button;
    // The devices page is selected at the start, so the channel-groups button goes first; each
    // press then causes a real change.
    bool groupsShown;
  } presses[] = {{CDlgPaneNav::IDC_CHANNEL_GROUPS, true}, {CDlgPaneNav::IDC_DEVICES, false}};
  for (const auto& press : presses) {
    // Sent rather than posted, so the handler has finished before the checks below and no pumping
    // is needed.
    nav.SendMessage(WM_COMMAND, MAKEWPARAM(press.button, BN_CLICKED), 0);
    EXPECT_EQ(press.groupsShown, groups->IsWindowVisible() != FALSE) << press.button;
    EXPECT_EQ(!press.groupsShown, nav.GetPaneDev()->IsWindowVisible() != FALSE) << press.button;
    EXPECT_EQ(static_cast<int>(press.button), nav.GetSelectedTab());
  }
  CRect pane;
  // The group page is hidden again by now, but its rectangle can still be read and must match the
  // device tree's: 45 down to 296.
  groups->GetWindowRect(&pane);
  nav.ScreenToClient(&pane);
  EXPECT_EQ(CRect(0, 45, 240, 500 - 204), pane);
  nav.DestroyWindow();
}

// The user's channel groups are in the group page once the pane has started.
TEST_F(NavPaneTest, StartLoadsTheChannelGroupsIntoTheGroupPage) {
  // The process id keeps concurrent runs apart, and the prefix is what the cleanup at the end
  // looks for.
  const CString user = CString(L"navgroups-") + CString(std::to_wstring(::getpid()).c_str());
  CMgrConfig::GetInstance()->InitFolders(1, user, L"sim");
  CString path = CMgrChannelGroup().GetFilePath();
  // On a POSIX system a backslash is an ordinary character in a path, so parent_path would not
  // split at it.
  path.Replace(L'\\', L'/');
  const std::filesystem::path file(CStringA(path).GetString());
  std::filesystem::create_directories(file.parent_path());
  // Zeroing the record gives unset fields a defined value and, as strncpy copies at most size - 1
  // bytes, keeps the name terminated.
  ChannelGroupInfo info = {};
  std::strncpy(info.szName, "night shift (30 sec)", sizeof(info.szName) - 1);
  info.nInterval = 30;
  // The file is one raw record without a header. The temporary stream closes at the end of this
  // statement, so the data is written out before Start runs.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(&info), sizeof(info));

  CDlgPaneNav nav(&host_);
  ASSERT_TRUE(nav.Create(CDlgPaneNav::IDD, &host_));
  // Creating the pane loads nothing, which shows that the item found later comes from Start.
  EXPECT_EQ(0u, nav.GetPaneChannelGroup()->GetTree().GetCount());
  nav.Start();
  CTreeCtrl& tree = nav.GetPaneChannelGroup()->GetTree();
  ASSERT_EQ(1u, tree.GetCount());
  EXPECT_EQ(CString(L"night shift (30 sec)"), tree.GetItemText(tree.GetRootItem()));
  CMgrVehicleStatus::GetInstance()->Stop();
  nav.DestroyWindow();
  // Two levels above the file should be this test's own user folder; the prefix check keeps
  // remove_all away from any other directory.
  const std::filesystem::path userFolder = file.parent_path().parent_path();
  if (userFolder.filename().string().rfind("navgroups-", 0) == 0) std::filesystem::remove_all(userFolder);
}

class TipWindowTest : public DevTreeFixture {};

// The delay is 1000 ms: still hidden after 999, decided after 1001. Cursor (42, 32) lies inside
// the rectangle 40..45 by 30..35, while (200, 200) lies outside.
TEST_F(TipWindowTest, ShowsAfterTheDelayOnlyWhileTheCursorStays) {
  CXTPTipWindow tip;
  ASSERT_TRUE(tip.Create(&host_));
  tip.SetTipText(L"", L"/records/van-1.mp4");
  const struct {
    CPoint cursor;
    bool shown;
  } cases[] = {{CPoint(42, 32), true}, {CPoint(200, 200), false}};
  for (const auto& c : cases) {
    CPoint screen = c.cursor;
    host_.ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    // Succeeds in both cases, since it only starts the delay; the cursor matters when the delay
    // runs out.
    ASSERT_TRUE(tip.ShowTipWindow(CRect(40, 30, 45, 35), CPoint(40, 30), 6, 1000, 0, FALSE));
    EXPECT_EQ(6u, tip.GetTipStyle());
    qt::PumpFor(999);
    EXPECT_FALSE(tip.IsWindowVisible());
    qt::PumpFor(2);
    EXPECT_EQ(c.shown, tip.IsWindowVisible() != FALSE);
    // Hides the tip of the first case, which would otherwise fail the hidden check at 999 ms in
    // the second.
    tip.HideTipWindow();
  }
  tip.SetTipText(L"", L"");
  EXPECT_FALSE(tip.ShowTipWindow(CRect(0, 0, 5, 5), CPoint(0, 0), 6, 1000, 0, FALSE)) << "no text, no tip";
  tip.DestroyWindow();
}

class JT809HandleTest : public DevTreeFixture {};

TEST_F(JT809HandleTest, EveryRequestHandleLivesUntilThePaneGoes) {
  // Other handles may already be open, so the test compares with this count instead of zero.
  const size_t before = wiroxhook::OpenHandles("MCRequest").size();
  {
    CDlgPaneDev pane(&host_);
    ASSERT_TRUE(pane.Create(CDlgPaneDev::IDD, &host_));
    CJT809Request* request = pane.GetJT809Request();
    ASSERT_NE(nullptr, request);
    request->SetNotify(pane.GetSafeHwnd());
    request->Send(CJT809Request::KIND_CANCEL_EXCHANGE, "DEV1");
    request->Send(CJT809Request::KIND_CANCEL_EXCHANGE, "DEV2");
    EXPECT_EQ(before + 2, wiroxhook::OpenHandles("MCRequest").size()) << "the first request may still be answered";
    pane.DestroyWindow();
    // The pane object is still in scope here, so it is DestroyWindow that must have released both
    // handles, not the destructor.
    EXPECT_EQ(before, wiroxhook::OpenHandles("MCRequest").size());
  }
  {
    CJT809Request request;
    request.SendKind(CJT809Request::KIND_LINK_STATE);
    EXPECT_EQ(before + 1, wiroxhook::OpenHandles("MCRequest").size());
  }
  EXPECT_EQ(before, wiroxhook::OpenHandles("MCRequest").size()) << "the destructor releases the handle";
}

}  // namespace
