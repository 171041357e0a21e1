// Shows the camera side pane's sub-panes on the desktop, in one language, and
// writes a screenshot: qorvi-side-panes <english|chinese> <out.png>
// (PTZ as it opens and with light, wiper, cruise and a preset selected; colour;
// the channel-groups page with two groups, the new-group and configuration dialogs)
#include <afxwin.h>

#include <string>

#include "DlgPaneChannelAdd.h"
#include "DlgPaneChannelGroup.h"
#include "DlgPaneChannelGroupAdd.h"
#include "DlgPaneColor.h"
#include "DlgPanePtz.h"
#include "ImgBase.h"
#include "Language.h"
#include "LogUtility.h"
#include "MgrChannelGroup.h"
#include "PathManager.h"
#include "UIManager.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "qt/GalleryStart.h"
#include "qw/Paths.h"

namespace {

void ShowChildAt(CDialog& dialog, int x, int y) {
  dialog.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// The PTZ pane as an operator leaves it: light and wiper on, cruising, preset 12 set.
class BusyPtzPane : public CDlgPanePtz {
 public:
  using CDlgPanePtz::CDlgPanePtz;
  int SendPtz(int, int) override { return 1; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string language = argv[1];
  constexpr int kWidth = 1260, kHeight = 740;
  qt::StartGallery(language, kWidth, kHeight);
  CWinApp app(L"QorviClient");
  AfxSetThread(&app);

  CWnd desk;
  desk.CreateEx(0, AfxRegisterWndClass(0, nullptr, CreateSolidBrush(RGB(233, 236, 240))), L"", WS_POPUP | WS_VISIBLE,
                CRect(0, 0, kWidth, kHeight), nullptr, 0);
  CDlgPanePtz ptz(&desk);
  ptz.Create(CDlgPanePtz::IDD, &desk);
  ShowChildAt(ptz, 10, 10);

  BusyPtzPane busy(&desk);
  busy.Create(CDlgPanePtz::IDD, &desk);
  ShowChildAt(busy, 295, 10);
  busy.SetLightWiperState(1, 1);
  busy.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPanePtz::IDC_CRUISE, BN_CLICKED));
  busy.SetDlgItemText(CDlgPanePtz::IDC_PRESET, L"12");
  busy.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPanePtz::IDC_PRESET_SET, BN_CLICKED));
  busy.GetSpeedSlider().SetPos(200);

  CImgBase* camBack = CreateImage(IMAGE_KIND_GDIPLUS);
  camBack->LoadFromFile(GetCurThemeFolder() + L"pan_cam_bg.png");
  CDlgPaneColor color(&desk);
  color.Create(CDlgPaneColor::IDD, &desk);
  color.SetBkImage(camBack);
  ShowChildAt(color, 580, 10);

  // Groups of two vans; the manager keeps them in memory only here (no user folder).
  CVehicleBase* bus = qt::AddFleetVehicle("Bus 10021", {0, 1, 1, 4});
  CVehicleBase* van = qt::AddFleetVehicle("Van 20488", {0, 1, 1, 2});
  CMgrChannelGroup* groups = CMgrChannelGroup::GetInstance();
  groups->AddGroup(L"Depot gate (30 sec)", 30);
  for (int channel : {0, 1, 3}) groups->AddChannel(L"Depot gate (30 sec)", bus->GetId(), channel);
  groups->AddGroup(L"夜班 (60 sec)", 60);
  groups->AddChannel(L"夜班 (60 sec)", van->GetId(), 1);
  CDlgPaneChannelGroup channelGroups(&desk);
  channelGroups.Create(CDlgPaneChannelGroup::IDD, &desk);
  channelGroups.SetWindowPos(nullptr, 10, 290, 260, 320, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  groups->FillTree(&channelGroups.GetTree());
  channelGroups.GetTree().Expand(channelGroups.GetTree().GetRootItem(), TVE_EXPAND);

  CDlgPaneChannelAdd newGroup(&desk);
  newGroup.Create(CDlgPaneChannelAdd::IDD, &desk);
  newGroup.SetDlgItemText(CDlgPaneChannelAdd::IDC_NAME, L"Yard");
  ShowChildAt(newGroup, 300, 300);

  CDlgPaneChannelGroupAdd config(&desk);
  config.Create(CDlgPaneChannelGroupAdd::IDD, &desk);
  config.GetGroupTree().SelectItem(config.GetGroupTree().GetRootItem());
  config.GetGroupTree().Expand(config.GetGroupTree().GetRootItem(), TVE_EXPAND);
  ShowChildAt(config, 670, 290);

  desk.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  const bool ok = qw::ScreenshotDesktopPng(argv[2]);

  ptz.DestroyWindow();
  busy.DestroyWindow();
  color.DestroyWindow();
  channelGroups.DestroyWindow();
  newGroup.DestroyWindow();
  config.DestroyWindow();
  ReleaseImage(camBack);
  desk.DestroyWindow();
  AfxSetThread(nullptr);
  qt::PumpUntilIdle();
  return ok ? 0 : 1;
}
