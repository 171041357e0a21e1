#include "DevTreeFixture.h"

#include <atomic>
#include <cstring>

#include "FactoryDevice.h"
#include "FactoryVehicle.h"
#include "ProgramResources.h"
#include "VMgrDevice.h"
#include "VMgrGroup.h"
#include "VMgrVehicle.h"
#include "jobhive.h"
#include "qt/Pump.h"

namespace devtreetest {

namespace {
std::atomic<int> g_nNext{700000};
}  // namespace

int NextId() { return g_nNext++; }

CDevGroup* AddGroup(int parentId, const char* name, int id) {
  _GPSGroupInfo info = {};
  info.nID = id != 0 ? id : NextId();
  info.nParentID = parentId;
  strncpy(info.szName, name, sizeof(info.szName) - 1);
  auto* group = new CDevGroup;
  group->SetInfo(&info);
  CVMgrGroup::GetInstance()->AddGroup(group);
  return group;
}

CVehicleBase* AddVehicle(int groupId, const char* name, int online, int devType, int channels) {
  const int id = NextId();
  const std::string idno = "DT" + std::to_string(id);
  _GPSVehicleInfo info = {};
  info.nID = id;
  strncpy(info.szIDNO, idno.c_str(), sizeof(info.szIDNO) - 1);
  strncpy(info.szName, name, sizeof(info.szName) - 1);
  info.nDevType = devType;
  info.nGroupID = groupId;
  info.ucChnCount = static_cast<uint8_t>(channels);
  info.ucIcon = 1;
  CVehicleBase* vehicle = CFactoryVehicle::Create(devType);
  vehicle->SetVehicleInfo(&info);
  vehicle->SetIdno(idno.c_str());
  CVMgrVehicle::GetInstance()->AddVehicle(vehicle);
  _GPSDeviceInfo device = {};
  device.nID = id;
  strncpy(device.szVehiIDNO, idno.c_str(), sizeof(device.szVehiIDNO) - 1);
  strncpy(device.szDevIDNO, idno.c_str(), sizeof(device.szDevIDNO) - 1);
  strncpy(device.szChnList, channels > 1 ? "1,2" : "1", sizeof(device.szChnList) - 1);
  device.nDevType = devType;
  device.nOnline = online;
  CDevBase* dev = CFactoryDevice::Create(devType);
  dev->SetDevInfo(device);
  vehicle->AddDevice(dev);
  CVMgrDevice::GetInstance()->AddDevice(dev);
  CVMgrVehicle::InstallVehicleLinks();
  return vehicle;
}

std::vector<CString> ChildTexts(CWndTree& tree, HTREEITEM parent) {
  std::vector<CString> texts;
  for (HTREEITEM child = tree.GetChildItem(parent); child != nullptr; child = tree.GetNextSiblingItem(child)) {
    texts.push_back(tree.GetItemText(child));
  }
  return texts;
}

HTREEITEM FindChild(CWndTree& tree, HTREEITEM parent, const wchar_t* text) {
  for (HTREEITEM child = tree.GetChildItem(parent); child != nullptr; child = tree.GetNextSiblingItem(child)) {
    CString name = tree.GetItemText(child);
    const int bracket = name.Find(L'(');
    if (bracket >= 0) name = name.Left(bracket);
    if (name == text) return child;
  }
  return nullptr;
}

HTREEITEM FindCompany(CWndTree& tree, const wchar_t* text) { return FindChild(tree, tree.GetRootItem(), text); }

}  // namespace devtreetest

void DevTreeFixture::SetUp() {
  RegisterProgramResources();
  ASSERT_TRUE(main_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                             nullptr));
  thread_.m_bAutoDelete = FALSE;
  thread_.m_pMainWnd = &main_;
  AfxSetThread(&thread_);
  JOBHIVE_InitialzieMainThreadJobHive(main_.GetSafeHwnd());
  ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, 10, 10, 300, 560, nullptr,
                             nullptr));
  qt::PumpUntilIdle();
}

void DevTreeFixture::RunTasks() {
  constexpr UINT kKickIdle = 0x036A;
  for (int round = 0; round < 10; ++round) {
    qt::PumpUntilIdle();
    int queued = 0;
    JOBHIVE_GetMainThreadTaskCount(&queued);
    if (queued == 0) return;
    main_.SendMessage(kKickIdle, 0, 0);
  }
}

void DevTreeFixture::MakeTree(DWORD style, int rows) {
  const HWND hwnd = ::CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 280, rows * 16,
                                      host_.m_hWnd, reinterpret_cast<HMENU>(1001), nullptr, nullptr);
  ASSERT_TRUE(tree_.SubclassWindow(hwnd));
}

void DevTreeFixture::TearDown() {
  qt::PumpUntilIdle();
  if (tree_.GetSafeHwnd()) tree_.DestroyWindow();
  host_.DestroyWindow();
  JOBHIVE_UninitialzieMainThreadJobHive();
  thread_.m_pMainWnd = nullptr;
  AfxSetThread(nullptr);
  main_.DestroyWindow();
}
