// Shows the WiFi download task list and editor, the WiFi area sender, the
// parameter-file sender, the offline file list, its upload window, a
// device's offline task and the multi-device parameter window over an
// in-process sim, one screenshot each, in one language:
// qorvi-offline-windows <english|chinese> <out-prefix>
// gives <out-prefix>-wifitasks.png, -wifiadd.png, -wifiareas.png,
// -paramsend.png, -oflfiles.png, -ofladd.png, -ofltask.png and -multiconf.png.
#include <afxwin.h>

#include <cstring>
#include <string>
#include <vector>

#include "DevBase.h"
#include "DlgAddTask.h"
#include "DlgOflFile.h"
#include "DlgOflFileAdd.h"
#include "DlgOflTask.h"
#include "DlgParamerMutConf.h"
#include "DlgSendOfflineDevConf.h"
#include "DlgSendWifiAreaConf.h"
#include "DlgTaskQuery.h"
#include "MyMapInfo.h"
#include "OflFileRecords.h"
#include "TaskDesk.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/GalleryStart.h"
#include "qt/TipCloser.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"

namespace {

// Builds one three-cornered map area of type 3 and hands it to the singleton area manager, where
// the WiFi area window can find it later. Names and descriptions are cut to one byte less than
// their buffers.
void AddGalleryArea(int id, const char* name, const char* desc, uint8_t wifiBits) {
  _tagMyMapInfo area;
  area.Info.nId = id;
  area.Info.nType = 3;
  std::strncpy(area.Info.szName, name, sizeof(area.Info.szName) - 1);
  std::strncpy(area.Info.szDesc, desc, sizeof(area.Info.szDesc) - 1);
  area.Info.byWifiAttr = wifiBits;
  // Six floats make three x, y pairs, so the count passed on is 3, not 6.
  const float points[] = {113.90f, 22.50f, 113.95f, 22.50f, 113.95f, 22.55f};
  area.SetPointPairs(points, 3);
  CVMgrMyMapInfomation::GetInstance()->AddArea(area);
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly a language and a prefix must follow the program name. Wrong usage exits with 2, while
  // a failed login or screenshot exits with 1.
  if (argc != 3) return 2;
  const std::string prefix = argv[2];
  // Declared before the app and the windows, so it is destroyed after them and the sim outlives
  // whatever may still use it.
  qt::SimLogin login("offline-gallery", 4, 23);
  std::string error;
  if (!login.Start(&error)) return 1;
  const qt::GalleryApp app(argv[1], 1280, 800);
  std::vector<CVehicleBase*> vehicles;
  for (const auto& simVehicle : login.GetFleet().vehicles) {
    const std::string& idno = simVehicle.devices[0].idno;
    login.Sim().SetOnline(idno, true);
    // A vehicle the manager already knows is reused, and only a missing one is added. The vector
    // keeps the fleet's order, which later row numbers rely on.
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
    if (vehicle == nullptr) vehicle = qt::AddFleetVehicle(simVehicle.plate.c_str(), {.online = 1, .idno = idno.c_str()});
    vehicles.push_back(vehicle);
  }
  CVehicleBase* first = vehicles[0];
  // Collected with &=, which does not short-circuit, so a failed screenshot does not keep the
  // later ones from being taken.
  bool written = true;

  // The add replies' notices are answered at once.
  TipCloser notices;
  CDlgTaskQuery tasks(first->GetId());
  tasks.Create(CDlgTaskQuery::IDD, nullptr);
  for (int i = 0; i < 3; ++i) {
    DloadTaskRecord record{};
    std::strncpy(record.szIdno, first->GetIdno(), sizeof(record.szIdno) - 1);
    // Pass 0 asks for all channels with type 1 until 10:30, pass 1 for channel 1 with type 2 until
    // 11:30, pass 2 for channel 2 with type 3 until 12:30.
    record.nChannel = i == 0 ? kDloadAllChannels : i;
    record.nRecordType = 1 + i;
    SYSTEMTIME now = {};
    ::GetLocalTime(&now);
    // SYSTEMTIME puts the day of the week between month and day, hence the 0 in third place.
    record.stBegin = SYSTEMTIME{now.wYear, now.wMonth, 0, now.wDay, 8, 0, 0, 0};
    record.stEnd = SYSTEMTIME{now.wYear, now.wMonth, 0, now.wDay, static_cast<WORD>(10 + i), 30, 0, 0};
    std::strcpy(record.szLabel, i == 1 ? "depot" : "night shift");
    std::strcpy(record.szRemark, "front and cabin cameras");
    login.Sim().Tasks().SetRefusal(first->GetIdno(), 0);
    tasks.SendTasks(record, {});
    // The window holds a single add request, so each task is waited for before the next is sent.
    qt::PumpUntil([&] { return !tasks.IsBusy(); }, 10000);
  }
  tasks.OnQuery();
  qt::PumpUntil([&] { return !tasks.IsBusy(); }, 10000);
  written &= qt::ShotGalleryWindow(tasks, prefix, "wifitasks");
  tasks.DestroyWindow();

  CDlgAddTask editor(first->GetId());
  editor.Create(CDlgAddTask::IDD, nullptr);
  editor.SetDlgItemText(CDlgAddTask::IDC_LABEL, L"night shift");
  editor.SetDlgItemText(CDlgAddTask::IDC_REMARK, L"front and cabin cameras");
  written &= qt::ShotGalleryWindow(editor, prefix, "wifiadd");
  editor.DestroyWindow();

  // The areas must be in the manager before the window that lists them is created. 0x09 sets bit 3
  // besides bit 0, so the two rows differ in their WiFi options.
  AddGalleryArea(9001, "Depot North", "Bus depot, gate 2", 0x01);
  AddGalleryArea(9002, "Harbour", "Loading zone", 0x09);
  CDlgSendWifiAreaConf areas;
  areas.Create(CDlgSendWifiAreaConf::IDD, nullptr);
  areas.GetAreaList().SetCheck(0, TRUE);
  areas.AddVehicles(vehicles);
  // AddVehicles ticks the rows it appends. Unticking index 2, the third row, shows both check
  // states in one picture.
  areas.GetDeviceList().SetCheck(2, FALSE);
  written &= qt::ShotGalleryWindow(areas, prefix, "wifiareas");
  areas.DestroyWindow();

  // OnOK is not called here, so the null plug-in is never asked to write a parameter file.
  CDlgSendOfflineDevConf params(nullptr, L"changed.cfg", L"all.cfg");
  params.Create(CDlgSendOfflineDevConf::IDD, nullptr);
  params.AddVehicles(vehicles);
  written &= qt::ShotGalleryWindow(params, prefix, "paramsend");
  params.DestroyWindow();

  login.Sim().Tasks().AddOfflineFile("mdvr-main-2.bin", OFL_FILE_UPGRADE_A, "V2.1,20261214");
  login.Sim().Tasks().AddOfflineFile("mdvr-main-3.bin", OFL_FILE_UPGRADE_A, "V2.2 beta");
  CDlgOflFile files;
  // Set before Create, since the window starts its query while opening: the wait below has no
  // OnQuery call before it. The buffer starts zeroed, so copying at most 63 of its 64 bytes keeps
  // it terminated.
  std::strncpy(files.m_szDevIdno, first->GetMainDevIdno(), sizeof(files.m_szDevIdno) - 1);
  files.Create(CDlgOflFile::IDD, nullptr);
  qt::PumpUntil([&] { return !files.IsQuerying(); }, 10000);
  written &= qt::ShotGalleryWindow(files, prefix, "oflfiles");
  files.DestroyWindow();

  CDlgOflFileAdd upload;
  upload.Create(CDlgOflFileAdd::IDD, nullptr);
  upload.SetDlgItemText(CDlgOflFileAdd::IDC_VERSION_NAME, L"V2.3");
  upload.SetDlgItemText(CDlgOflFileAdd::IDC_VERSION_NUMBER, L"20261215");
  // The path is only displayed; without a call to OnUpload no such file has to exist.
  upload.SetDlgItemText(CDlgOflFileAdd::IDC_PATH, L"C:\\firmware\\mdvr-main-4.bin");
  written &= qt::ShotGalleryWindow(upload, prefix, "ofladd");
  upload.DestroyWindow();

  CDlgOflTask task;
  std::strncpy(task.m_szDevIdno, first->GetMainDevIdno(), sizeof(task.m_szDevIdno) - 1);
  task.Create(CDlgOflTask::IDD, nullptr);
  qt::PumpUntil([&] { return !task.IsQueryOpen(); }, 10000);
  written &= qt::ShotGalleryWindow(task, prefix, "ofltask");
  task.DestroyWindow();

  std::list<int> devIds;
  // This window takes the ids of the main devices, not vehicle pointers as the two sending windows
  // above do.
  for (CVehicleBase* vehicle : vehicles) devIds.push_back(vehicle->GetMainDevice()->GetDevId());
  CDlgParamerMutConf multi(devIds, nullptr, L"all.cfg", L"changed.cfg");
  multi.Create(CDlgParamerMutConf::IDD, nullptr);
  written &= qt::ShotGalleryWindow(multi, prefix, "multiconf");
  multi.DestroyWindow();
  return written ? 0 : 1;
}
