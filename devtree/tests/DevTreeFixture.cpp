/*
 * Builds what the device tree tests share: a second device for a vehicle, lookups of tree items by
 * their text, and a visible host window with a tree control in it. Set-up makes the host after the
 * main window fixture, and tear-down runs the other way round. The tree is optional and exists
 * once a test calls MakeTree.
 */
#include "DevTreeFixture.h"

#include <cstring>

#include "DevBase.h"
#include "FactoryDevice.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "qt/Pump.h"

namespace devtreetest {

CDevBase* AddSecondDevice(CVehicleBase* vehicle, const char* idno) {
  // Starts from the main device's record, so type, state and vehicle stay alike; id, IDNO and main
  // flag are then changed.
  _GPSDeviceInfo info = *vehicle->GetMainDevice()->GetDevInfo();
  info.nID = qt::NextFleetId();
  strncpy(info.szDevIDNO, idno, sizeof(info.szDevIDNO) - 1);
  info.ucMainDev = 0;
  CDevBase* device = CFactoryDevice::Create(info.nDevType);
  device->SetDevInfo(info);
  vehicle->AddDevice(device);
  CVMgrDevice::GetInstance()->AddDevice(device);
  // Comes after both registrations, so that the links include the new device.
  CVMgrVehicle::InstallVehicleLinks();
  return device;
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
    // Cuts a count behind the name: "Depot(1/3)" is compared as "Depot". The first match wins, and
    // null means none.
    const int bracket = name.Find(L'(');
    if (bracket >= 0) name = name.Left(bracket);
    if (name == text) return child;
  }
  return nullptr;
}

HTREEITEM FindCompany(CWndTree& tree, const wchar_t* text) { return FindChild(tree, tree.GetRootItem(), text); }

}  // namespace devtreetest

void DevTreeFixture::SetUp() {
  qt::MainWindowFixture::SetUp();
  ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, 10, 10, 300, 560, nullptr,
                             nullptr));
  qt::PumpUntilIdle();
}

void DevTreeFixture::MakeTree(DWORD style, int rows) {
  const HWND hwnd = ::CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 280, rows * 16,
                                      host_.m_hWnd, reinterpret_cast<HMENU>(1001), nullptr, nullptr);
  ASSERT_TRUE(tree_.SubclassWindow(hwnd));
}

void DevTreeFixture::TearDown() {
  qt::PumpUntilIdle();
  // Tests that never called MakeTree have no window here.
  if (tree_.GetSafeHwnd()) tree_.DestroyWindow();
  host_.DestroyWindow();
  qt::MainWindowFixture::TearDown();
}
