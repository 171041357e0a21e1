// Shows the main window on its record tab, then on the tab of its first page
// plug-in with the track-in-fence search window and a few passages, in one
// language, and writes a screenshot of the desktop for each:
// qorvi-search-panes <english|chinese> <page plug-in folder\> <record.png> <report.png> <fence.png>
#include <afxwin.h>

#include <cstring>
#include <string>

#include "qt/FleetFixture.h"
#include "DevBase.h"
#include "DevTrackInFenceSearch.h"
#include "DlgDevSearchFence.h"
#include "DlgTopTag.h"
#include "FactoryDevice.h"
#include "FactoryVehicle.h"
#include "LayoutMgr.h"
#include "MyMapInfo.h"
#include "PackedTime.h"
#include "PluginReportMgr.h"
#include "TrakonDlg.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/GalleryStart.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "qw/Paths.h"

namespace {

// The main window with its start-up panes, without the start-up handshake.
class CGalleryMainWindow : public CTrakonDlg {
 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CreatePanes();
    return TRUE;
  }
};

void AddVehicle(int id, const char* idno, const CString& name) {
  qt::AddFleetVehicle(CStringA(name).GetString(), {.online = 1, .channels = 0, .idno = idno, .id = id});
}

uint32_t Packed(int month, int day, int hour, int minute) {
  tagPackedTime time{0};
  time.SetYear(2026);
  time.SetMonth(month);
  time.SetDay(day);
  time.SetHour(hour);
  time.SetMinute(minute);
  return time.value;
}

void PostPassage(CWnd* window, int devId, uint32_t enter, uint32_t exit, int lng, int lat) {
  auto* record = new FenceTrackRecord{};
  record->nDevId = devId;
  record->uEnterTime = enter;
  record->uExitTime = exit;
  record->nEnterLng = lng;
  record->nEnterLat = lat;
  record->nExitLng = lng + 1200;
  record->nExitLat = lat + 800;
  window->PostMessage(WM_TRACK_FENCE_DATA, reinterpret_cast<WPARAM>(record), 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const std::string language = argv[1];
  const bool chinese = language == "chinese";
  qt::StartGallery(language, 1100, 660);
  CPluginReportMgr::GetInstance()->ScanFolders(CString(qw::Utf8ToWide(argv[2]).c_str()));
  tagClientFuncFlags flags;
  memset(flags.flags, 1, sizeof(flags.flags));
  CLayoutMgr::GetInstance()->SetClientFuncFlags(flags);

  CWinApp app(L"QorviClient");
  CGalleryMainWindow main;
  main.Create(CTrakonDlg::IDD);
  main.MoveWindow(0, 0, 1100, 660);
  main.ShowWindow(SW_SHOW);
  app.m_pMainWnd = &main;
  AfxSetThread(&app);

  CDlgTopTag* tabs = main.GetSideBar() != nullptr ? main.GetSideBar() : main.GetTopTag();
  // The record tab: the results strip beside the conditions column.
  tabs->SwitchMainTab(5, 0);
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  bool written = qw::ScreenshotDesktopPng(argv[3]);

  // The first page plug-in's tab, then the track-in-fence window over it.
  tabs->SwitchMainTab(7, 0);
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  written = qw::ScreenshotDesktopPng(argv[4]) && written;
  AddVehicle(5101, "A-5101", chinese ? L"粤B-5101" : L"Bus 5101");
  AddVehicle(5102, "A-5102", chinese ? L"粤B-5102" : L"Bus 5102");
  _tagMyMapInfo area{};
  area.Info.nType = 3;
  area.Points = {{113.90f, 22.50f}, {113.95f, 22.50f}, {113.95f, 22.55f}};
  main.ShowDevSearchFence(&area);
  CDlgDevSearchFence* fence = main.GetDevSearchFenceDlg();
  fence->SetWindowPos(nullptr, 150, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  PostPassage(fence, 5101, Packed(3, 4, 8, 12), Packed(3, 4, 9, 40), 113912000, 22514000);
  PostPassage(fence, 5102, Packed(3, 4, 10, 5), 0, 113931000, 22528000);
  PostPassage(fence, 5101, Packed(3, 4, 17, 30), Packed(3, 4, 18, 2), 113920000, 22519000);
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  written = qw::ScreenshotDesktopPng(argv[5]) && written;
  AfxSetThread(nullptr);
  main.DestroyWindow();
  qt::PumpUntilIdle();
  return written ? 0 : 1;
}
