// Opens the fleet statistics window on its offline tab over a small fleet in
// one language and writes a screenshot of the desktop; with an export file, it
// then exports the tab there and screenshots the finishing message:
// qorvi-fleet-statistics <english|chinese> <out.png> [<export.xls> <after.png>]
#include <afxwin.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "DlgDevCostsTotal.h"
#include "FactoryDevice.h"
#include "FactoryVehicle.h"
#include "Language.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "qt/GalleryStart.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"

namespace {

// Builds a vehicle and its one device under a shared idno, "G" plus the id (id 3 gives "G3"),
// links the two and registers both with their managers, where the window's code can look them up.
CVehicleBase* AddVehicle(int id, const char* name) {
  std::string idno = "G";
  idno += std::to_string(id);
  _GPSVehicleInfo info = {};
  info.nID = id;
  // Copying one byte less than the field holds leaves the zeroed last byte as terminator, so a
  // long text is cut, not left open.
  strncpy(info.szIDNO, idno.c_str(), sizeof(info.szIDNO) - 1);
  strncpy(info.szName, name, sizeof(info.szName) - 1);
  info.nDevType = 1;
  CVehicleBase* vehicle = CFactoryVehicle::Create(1);
  vehicle->SetVehicleInfo(&info);
  vehicle->SetIdno(idno.c_str());
  _GPSDeviceInfo device = {};
  device.nID = id;
  strncpy(device.szDevIDNO, idno.c_str(), sizeof(device.szDevIDNO) - 1);
  device.nDevType = 1;
  CDevBase* dev = CFactoryDevice::Create(1);
  dev->SetDevInfo(device);
  vehicle->AddDevice(dev);
  CVMgrDevice::GetInstance()->AddDevice(dev);
  CVMgrVehicle::GetInstance()->AddVehicle(vehicle);
  return vehicle;
}

// A timer callback takes no argument of the caller's, so the path travels here. It must be set
// before the timer starts.
const char* g_afterExportShot = nullptr;

// Runs inside the message tip's modal loop: screenshot, then close the tip.
void CALLBACK ShootAndCloseTip(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  qw::ScreenshotDesktopPng(g_afterExportShot);
  // Posted, not sent, so the callback returns first and the tip's own loop then handles the OK.
  if (HWND tip = ::GetActiveWindow()) ::PostMessageW(tip, WM_COMMAND, IDOK, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return 2;
  const std::string language = argv[1];
  qt::StartGallery(language, 1100, 660);
  CWinApp app(L"QorviClient");
  AfxSetThread(&app);
  CVMgrVehicle::InstallVehicleLinks();

  CDlgDevCostsTotal stats;
  const char* const names[] = {"B-10001", "B-10002", "B-10003", "A-20001", "C-30001"};
  int id = 1;
  for (const char* name : names) {
    CVehicleBase* vehicle = AddVehicle(id++, name);
    // Keyed by idno, from "G1" for B-10001 to "G5" for C-30001; the map is filled before Create,
    // so the window starts with its fleet.
    stats.m_mapVehicles.emplace(vehicle->GetIdno(), vehicle);
  }
  stats.m_nCurTab = 1;
  stats.Create(CDlgDevCostsTotal::IDD, nullptr);
  CString caption;
  stats.SetCaptionName(CLanguage::GetInstance()->GetText(caption, 11003));
  stats.SelectTab(1, TRUE);
  stats.CenterWindow();
  stats.ShowWindow(SW_SHOW);
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  bool written = qw::ScreenshotDesktopPng(argv[2]);
  if (argc == 5) {
    qt::ModalScript script;
    script.AnswerFileDialog(CString(argv[3]).GetString());
    g_afterExportShot = argv[4];
    ::SetTimer(nullptr, 0, 500, &ShootAndCloseTip);
    // SendMessageW returns only when the export handler has finished, the message tip's modal loop
    // included. The file dialog's answer and the timer therefore have to be ready beforehand.
    stats.SendMessageW(WM_COMMAND, MAKEWPARAM(CDlgDevCostsTotal::IDC_EXPORT, BN_CLICKED),
                       reinterpret_cast<LPARAM>(stats.GetDlgItem(CDlgDevCostsTotal::IDC_EXPORT)->GetSafeHwnd()));
    // The callback cannot hand back its screenshot's result, so success is read from the presence
    // of both files.
    written = written && std::filesystem::exists(argv[3]) && std::filesystem::exists(argv[4]);
  }
  // The app object is local to main, so the thread pointer is cleared before it goes.
  AfxSetThread(nullptr);
  stats.DestroyWindow();
  qt::PumpUntilIdle();
  return written ? 0 : 1;
}
