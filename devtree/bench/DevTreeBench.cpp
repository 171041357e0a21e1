// Filling the device tree pane with a 100,000-vehicle fleet, then applying a
// status change to every vehicle and running the refresh and sort work the
// changes ask for, and the pane's vehicle search box over that fleet, from a
// keystroke to the filtered drop-down. Aims: the fill under 1.5 s, the refresh
// under 0.5 s (each figure's "aim_ms" counter). The program runs in a program
// folder of its own in the temporary folder, removed at the end (unless
// QORVI_PROGRAM_DIR names one), so the pane's log is not written beside the
// program.
#include <benchmark/benchmark.h>

#include <afxwin.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DevCtrlMgr.h"
#include "DevGroup.h"
#include "DlgDevCombobox.h"
#include "DlgPaneDev.h"
#include "FactoryDevice.h"
#include "FactoryVehicle.h"
#include "ProgramResources.h"
#include "VMgrDevice.h"
#include "VMgrGroup.h"
#include "VMgrVehicle.h"
#include "jobhive.h"
#include "qt/Pump.h"

namespace {

constexpr int kCompanies = 10;
constexpr int kGroupsPerCompany = 10;
constexpr int kVehiclesPerGroup = 1000;
constexpr int kVehicles = kCompanies * kGroupsPerCompany * kVehiclesPerGroup;
constexpr uint32_t kStoppedBit = 1u << 13;
constexpr uint32_t kAlarmBit = 1u << 0;

std::vector<CVehicleBase*> g_vehicles;
std::vector<CDevBase*> g_devices;

void AddGroup(int id, int parent, const std::string& name) {
  _GPSGroupInfo info = {};
  info.nID = id;
  info.nParentID = parent;
  strncpy(info.szName, name.c_str(), sizeof(info.szName) - 1);
  auto* group = new CDevGroup;
  group->SetInfo(&info);
  CVMgrGroup::GetInstance()->AddGroup(group);
}

void BuildFleet() {
  CVMgrVehicle::GetInstance()->Reserve(kVehicles);
  CVMgrDevice::GetInstance()->Reserve(kVehicles);
  int n = 0;
  for (int c = 0; c < kCompanies; ++c) {
    const int company = 1 + c;
    AddGroup(company, 0, "Company " + std::to_string(c));
    for (int g = 0; g < kGroupsPerCompany; ++g) {
      const int groupId = 100 + c * kGroupsPerCompany + g;
      AddGroup(groupId, company, "Group " + std::to_string(g));
      for (int v = 0; v < kVehiclesPerGroup; ++v, ++n) {
        char idno[16];
        snprintf(idno, sizeof(idno), "T%d", 100000 + n);
        _GPSVehicleInfo info = {};
        info.nID = n + 1;
        strncpy(info.szIDNO, idno, sizeof(info.szIDNO) - 1);
        strncpy(info.szName, ("Bus " + std::to_string((n * 7919) % kVehicles)).c_str(), sizeof(info.szName) - 1);
        info.nDevType = 1;
        info.nGroupID = groupId;
        info.ucChnCount = 4;
        info.ucIcon = 1;
        CVehicleBase* vehicle = CFactoryVehicle::Create(1);
        vehicle->SetVehicleInfo(&info);
        vehicle->SetIdno(idno);
        CVMgrVehicle::GetInstance()->AddVehicle(vehicle);
        _GPSDeviceInfo device = {};
        device.nID = n + 1;
        strncpy(device.szVehiIDNO, idno, sizeof(device.szVehiIDNO) - 1);
        strncpy(device.szDevIDNO, idno, sizeof(device.szDevIDNO) - 1);
        strncpy(device.szChnList, "1,2,3,4", sizeof(device.szChnList) - 1);
        device.nDevType = 1;
        CDevBase* dev = CFactoryDevice::Create(1);
        dev->SetDevInfo(device);
        vehicle->AddDevice(dev);
        CVMgrDevice::GetInstance()->AddDevice(dev);
        g_vehicles.push_back(vehicle);
        g_devices.push_back(dev);
      }
    }
  }
  CVMgrVehicle::InstallVehicleLinks();
}

class Host {
 public:
  Host() {
    RegisterProgramResources();
    main_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 900, nullptr, nullptr);
    thread_.m_bAutoDelete = FALSE;
    thread_.m_pMainWnd = &main_;
    AfxSetThread(&thread_);
    JOBHIVE_InitialzieMainThreadJobHive(main_.GetSafeHwnd());
    pane_ = new CDlgPaneDev(&main_);
    pane_->Create(CDlgPaneDev::IDD, &main_);
    pane_->MoveWindow(0, 0, 260, 800);
    pane_->ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
  }
  CDlgPaneDev* pane() { return pane_; }
  // What the modal loop does at its idle moments: the queued main-thread tasks run.
  void RunTasks() {
    constexpr UINT kKickIdle = 0x036A;
    qt::PumpUntilIdle();
    int queued = 0;
    while (JOBHIVE_GetMainThreadTaskCount(&queued) && queued > 0) {
      main_.SendMessage(kKickIdle, 0, 0);
      qt::PumpUntilIdle();
    }
  }

 private:
  CWnd main_;
  CWinThread thread_;
  CDlgPaneDev* pane_ = nullptr;
};

Host& TheHost() {
  static Host* host = [] {
    BuildFleet();
    return new Host;
  }();
  return *host;
}

// Expands the first company and its first group, so that the visible rows
// hold groups and vehicles to refresh and sort.
void ExpandFirstGroups(CWndTree& tree) {
  const HTREEITEM root = tree.GetRootItem();
  const HTREEITEM company = tree.GetChildItem(root);
  tree.Expand(company, TVE_EXPAND);
  tree.Expand(tree.GetChildItem(company), TVE_EXPAND);
}

void BM_FillTreePane(benchmark::State& state) {
  Host& host = TheHost();
  for (auto _ : state) host.pane()->LoadDevInfo();
  state.counters["items"] = static_cast<double>(host.pane()->GetTree().GetCount());
  state.counters["aim_ms"] = 1500;
  state.SetItemsProcessed(state.iterations() * kVehicles);
}
BENCHMARK(BM_FillTreePane)->Iterations(3)->Unit(benchmark::kMillisecond);

void ApplyStatusChanges(int round) {
  _GPSVehicleState record = {};
  for (int n = 0; n < kVehicles; ++n) {
    CDevBase* device = g_devices[n];
    CVehicleBase* vehicle = g_vehicles[n];
    switch ((n + round) % 3) {
      case 0:
        device->SetOnline(device->IsOnline() ? 0 : 1);
        break;
      case 1:
      case 2:
        memcpy(record.szDevIDNO, device->GetIdno(), sizeof(record.szDevIDNO) - 1);
        record.Gps.nStatus[0] = ((n + round) % 3 == 1) ? (round % 2 ? kStoppedBit : 0) : kAlarmBit;
        record.Gps.uLinkWord = 1;
        vehicle->UpdateStatus(&record, 0);
        break;
    }
    vehicle->SetChangeFlag(CVehicleBase::CHANGE_STATE, 1);
  }
}

void BM_StatusChangesAndRefresh(benchmark::State& state) {
  Host& host = TheHost();
  CDlgPaneDev* pane = host.pane();
  pane->LoadDevInfo();
  ExpandFirstGroups(pane->GetTree());
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ApplyStatusChanges(++round);
    state.ResumeTiming();
    for (CVehicleBase* vehicle : g_vehicles) pane->OnVehicleStatusChanged(vehicle);
    pane->RefreshVisibleItems();
    host.RunTasks();
    pane->RefreshOnlineCounts();
  }
  state.counters["root_online"] = pane->GetRootOnlineCount();
  state.counters["aim_ms"] = 500;
  state.SetItemsProcessed(state.iterations() * kVehicles);
}
BENCHMARK(BM_StatusChangesAndRefresh)->Iterations(3)->Unit(benchmark::kMillisecond);

// One keystroke in the search box: the edit-change notice, the filter over
// the candidates and the drop-down shown. Arg 0: the first letter, which
// scans all 100,000 candidates; arg 1: a further letter, which narrows the
// rows the previous one left.
void BM_SearchKeystroke(benchmark::State& state) {
  Host& host = TheHost();
  CDlgDevCombobox* box = host.pane()->GetSearchBox();
  box->FillVehicles();
  CAutoCompleteComboBox& combo = box->GetCombo();
  const bool narrowing = state.range(0) == 1;
  auto type = [&](const wchar_t* text) {
    combo.SetWindowTextW(text);
    box->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgDevCombobox::IDC_COMBO, CBN_EDITCHANGE),
                     reinterpret_cast<LPARAM>(combo.m_hWnd));
    qt::PumpUntilIdle();
  };
  for (auto _ : state) {
    state.PauseTiming();
    combo.FilterItems(L"\r\n");
    if (narrowing) type(L"bus 1");
    state.ResumeTiming();
    type(narrowing ? L"bus 12" : L"1");
  }
  state.counters["shown"] = static_cast<double>(combo.GetShownCount());
  combo.SendMessage(CB_SHOWDROPDOWN, FALSE);
}
BENCHMARK(BM_SearchKeystroke)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string folder = (std::filesystem::temp_directory_path() / "bench_devtree-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    std::perror("bench_devtree: no program folder");
    return 1;
  }
  setenv("QORVI_PROGRAM_DIR", folder.c_str(), 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
