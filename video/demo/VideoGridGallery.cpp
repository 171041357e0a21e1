// Shows the main window with live video from an in-process media server of
// the sim: four channels of a vehicle in a 2 x 2 grid, then sixteen channels
// in a 4 x 4 grid, in one language, and writes a screenshot of each:
// qorvi-video-grid <english|chinese> <grid4.png> <grid16.png> [<empty.png>]
// (the last: the second tab, whose cells are empty, the first with the loading
// animation, the second with a stopped channel's text and retry button)
#include <afxwin.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "ConfigSelvoINI.h"
#include "DlgPanePreview.h"
#include "DlgPaneView.h"
#include "LayoutMgr.h"
#include "MediaServer.h"
#include "PVFrameWnd.h"
#include "PVRealPlay.h"
#include "PVVideoWnd.h"
#include "PVViewWnd.h"
#include "PathManager.h"
#include "TrakonDlg.h"
#include "UIManager.h"
#include "UserPrivilegeManger.h"
#include "VehicleBase.h"
#include "MgrChannelGroup.h"
#include "PVPlay.h"
#include "jobhive.h"
#include "qt/FleetFixture.h"
#include "qt/GalleryStart.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "qw/Paths.h"
#include "strell_testhook.h"

namespace {

class CGalleryMainWindow : public CTrakonDlg {
 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    JOBHIVE_InitialzieMainThreadJobHive(GetSafeHwnd());
    CreatePanes();
    return TRUE;
  }
};

constexpr int kVehicles = 4;
constexpr int kChannels = 4;

// The window's idle moments run the main-thread tasks, as the modal loops do.
void KickIdle() {
  constexpr UINT kKickIdle = 0x036A;
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(kKickIdle, 0, 0);
}

bool WaitForPictures(CDlgPaneView* pane, int cells) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    qt::PumpUntilIdle();
    KickIdle();
    int drawn = 0;
    for (int i = 0; i < cells; ++i) {
      CPVFrameWnd* cell = pane->GetCell(i);
      CPVPlay* player = cell != nullptr ? cell->GetCurrentPlayer() : nullptr;
      drawn += player != nullptr && player->IsDrawn() ? 1 : 0;
    }
    if (drawn == cells) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void Settle() {
  for (int i = 0; i < 30; ++i) {
    qt::PumpUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return 2;
  const std::string language = argv[1];
  const bool chinese = language == "chinese";
  qt::StartGallery(language);
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  config->SetShowBestViewNum(4);
  config->SetLayoutViewMode(2);
  config->SetCurSelTab(0);
  CLayoutMgr::GetInstance()->SetLayout(0, 0);
  // An operator with every right sees the whole toolbar.
  CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");

  qorvisim::Fleet fleet;
  std::vector<CVehicleBase*> vehicles;
  const wchar_t* names[kVehicles] = {L"粤B-3021", L"粤B-3022", L"粤B-3023", L"粤B-3024"};
  const char* englishNames[kVehicles] = {"Bus 3021", "Bus 3022", "Bus 3023", "Bus 3024"};
  for (int v = 0; v < kVehicles; ++v) {
    const int id = 3021 + v;
    const std::string idno = "V" + std::to_string(id);
    const CStringA name = chinese ? CStringA(CString(names[v])) : CStringA(englishNames[v]);
    vehicles.push_back(qt::AddFleetVehicle(name.GetString(), {.online = 1, .channels = kChannels,
                                                              .idno = idno.c_str(), .id = id}));
    qorvisim::SimVehicle simVehicle;
    simVehicle.id = id;
    simVehicle.plate = idno;
    qorvisim::SimDevice device;
    device.id = id;
    device.idno = idno;
    device.channels = kChannels;
    simVehicle.devices.push_back(device);
    fleet.vehicles.push_back(simVehicle);
  }
  qorvisim::MediaSettings settings;
  auto server = std::make_unique<qorvisim::MediaServer>(fleet, settings);
  std::string error;
  if (!server->Start(&error)) return 1;
  server->Passes()->Grant("media-test", 0);
  StrellHookSetServer("127.0.0.1", server->Port(), server->Fingerprint().c_str(), "media-test");

  CWinApp app(L"QorviClient");
  CGalleryMainWindow main;
  main.Create(CTrakonDlg::IDD);
  main.MoveWindow(0, 0, 1280, 800);
  main.ShowWindow(SW_SHOW);
  app.m_pMainWnd = &main;
  AfxSetThread(&app);
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  if (preview == nullptr) return 1;
  preview->ShowWindow(SW_SHOW);
  CDlgPaneView* pane = preview->GetCurrentPane();

  // Three channels of one vehicle, and the fourth cell polling a group.
  for (int channel = 0; channel < kChannels - 1; ++channel) {
    preview->OpenChannel(vehicles[0]->GetId(), channel, false, 0, -1);
  }
  const CString group = chinese ? L"巡检 (20 sec)" : L"Patrol (20 sec)";
  CMgrChannelGroup::GetInstance()->AddGroup(group, 20);
  CMgrChannelGroup::GetInstance()->AddChannel(group, vehicles[1]->GetId(), 0);
  CMgrChannelGroup::GetInstance()->AddChannel(group, vehicles[1]->GetId(), 1);
  pane->GetCell(kChannels - 1)->StartGroupPolling(group);
  bool ok = WaitForPictures(pane, 4);
  Settle();
  ok = qw::ScreenshotDesktopPng(argv[2]) && ok;

  // Sixteen channels of four vehicles in the 4 x 4 grid.
  pane->GetCell(kChannels - 1)->OnMenuPreviewView();
  preview->OpenChannel(vehicles[0]->GetId(), kChannels - 1, false, 0, -1);
  pane->SetLayoutMode(4);
  int cell = 4;
  for (int v = 1; v < kVehicles; ++v) {
    for (int channel = 0; channel < kChannels; ++channel) {
      pane->OpenChannelInCell(vehicles[static_cast<size_t>(v)]->GetId(), channel, cell++);
    }
  }
  pane->SelectCell(5);
  ok = WaitForPictures(pane, 16) && ok;
  Settle();
  ok = qw::ScreenshotDesktopPng(argv[3]) && ok;
  if (argc == 5) {
    preview->SelectTab(1);
    // The first cell shows the loading animation as the recorded-media window's would.
    preview->GetCurrentPane()->GetCell(0)->GetView()->GetVideo().ShowLoading(true);
    // The second offers its last channel again, as a stopped cell does.
    preview->GetCurrentPane()->GetCell(1)->GetView()->GetVideo().SetText(
        vehicles[0]->GetName() + L" - " + vehicles[0]->GetChannelName(0));
    Settle();
    ok = qw::ScreenshotDesktopPng(argv[4]) && ok;
  }

  pane->StopAllCells();
  JOBHIVE_UninitialzieMainThreadJobHive();
  AfxSetThread(nullptr);
  main.DestroyWindow();
  qt::PumpUntilIdle();
  server->Stop();
  return ok ? 0 : 1;
}
