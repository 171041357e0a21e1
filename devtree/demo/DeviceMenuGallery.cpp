// Opens the device tree's context menu on a vehicle and the top bar's view
// menu over a small fleet in one language and writes a screenshot of the
// desktop while each menu is open:
// qorvi-device-menus <english|chinese> <vehicle.png> <view.png>
#include <afxwin.h>

#include <cstring>
#include <string>

#include "ConfigSelvoINI.h"
#include "DlgPaneDev.h"
#include "DlgTopTag.h"
#include "LayoutMgr.h"
#include "UserPrivilegeManger.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/GalleryStart.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"

namespace {

// Captures two menus that run their own modal loops, which hold up the calling code while a menu
// is open. Each window is therefore subclassed so that its window procedure notices the menu going
// idle, takes the screenshot and ends the menu, which lets the SendMessage that opened it return.
// This flag gathers the results of both shots and decides the exit code.
bool g_bWritten = true;

// Takes the screenshot once the menu loop waits for the user, then ends it.
void ShootOpenMenu(const std::string& path) {
  // The screenshot stands first in the && so that it is taken even after an earlier failure, while
  // a false result still sticks.
  g_bWritten = qw::ScreenshotDesktopPng(path.c_str()) && g_bWritten;
  EndMenu();
}

class CGalleryPaneDev : public CDlgPaneDev {
 public:
  using CDlgPaneDev::CDlgPaneDev;
  std::string shot;

 protected:
  // The fleet is added by hand without a login, so the pane is told that its list is loaded.
  int IsDeviceListLoaded() override { return 1; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = CDlgPaneDev::WindowProc(message, wParam, lParam);
    // A menu loop sends WM_ENTERIDLE to its owner once no messages wait. The path in shot must be
    // set before the menu opens.
    if (message == WM_ENTERIDLE) ShootOpenMenu(shot);
    return result;
  }
};

class CGalleryTopTag : public CDlgTopTag {
 public:
  using CDlgTopTag::CDlgTopTag;
  std::string shot;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = CDlgTopTag::WindowProc(message, wParam, lParam);
    if (message == WM_ENTERIDLE) ShootOpenMenu(shot);
    return result;
  }
};

CVehicleBase* AddVehicle(int id, int groupId, const char* name) {
  const std::string idno = "M" + std::to_string(id);
  return qt::AddFleetVehicle(name, {.groupId = groupId, .online = 1, .channels = 4, .idno = idno.c_str(), .id = id,
                                    .module = (1 << 1) | (1 << 2) | (1 << 3)});
}

void ShowVehicleMenu(CWnd& host, CVehicleBase* vehicle, const std::string& path) {
  CGalleryPaneDev pane(&host);
  pane.shot = path;
  pane.Create(CDlgPaneDev::IDD, &host);
  pane.MoveWindow(0, 0, 260, 540);
  pane.ShowWindow(SW_SHOW);
  pane.LoadDevInfo();
  CWndTree& tree = pane.GetTree();
  const HTREEITEM item = pane.FindVehicleItem(vehicle->GetId());
  // GetItemRect fails for an item hidden under a collapsed parent, so the row is brought into view
  // before it is measured.
  tree.EnsureVisible(item);
  tree.SelectItem(item);
  for (int i = 0; i < 5; ++i) qt::PumpUntilIdle();
  CRect row;
  tree.GetItemRect(item, &row, TRUE);
  tree.ClientToScreen(&row);
  // NM_RCLICK carries no position in its NMHDR, so the cursor is placed first, 8 pixels right of
  // the row's text. The rectangle had to be in screen coordinates for this.
  SetCursorPos(row.right + 8, row.CenterPoint().y);
  NMHDR header{tree.GetSafeHwnd(), CDlgPaneDev::IDC_TREE, static_cast<UINT>(NM_RCLICK)};
  // Returns only after the menu has been shot and closed, so the pane can be destroyed next.
  pane.SendMessage(WM_NOTIFY, CDlgPaneDev::IDC_TREE, reinterpret_cast<LPARAM>(&header));
  pane.DestroyWindow();
}

void ShowViewMenu(const std::string& path) {
  CWnd frame;
  frame.CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)), L"",
                 WS_POPUP | WS_VISIBLE, 0, 0, 1280, 400, nullptr, nullptr);
  CGalleryTopTag bar(&frame);
  bar.shot = path;
  bar.Create(CDlgTopTag::IDD, &frame);
  bar.MoveWindow(0, 0, 900, 68);
  bar.ShowWindow(SW_SHOW);
  for (int i = 0; i < 5; ++i) qt::PumpUntilIdle();
  bar.SendMessage(WM_MENU_BUTTON_HOVER, CDlgTopTag::IDC_MENU_VIEW, 0);
  bar.DestroyWindow();
  frame.DestroyWindow();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string language = argv[1];
  qt::StartGallery(language);
  CWinApp app(L"QorviClient");
  AfxSetThread(&app);
  CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  tagClientFuncFlags flags;
  // Turns every function flag on, then entry 11 off, before any window is created.
  memset(flags.flags, 1, sizeof(flags.flags));
  flags.flags[11] = 0;
  CLayoutMgr::GetInstance()->SetClientFuncFlags(flags);
  CLayoutMgr::GetInstance()->SetLayout(3, 0);
  CVMgrVehicle::InstallVehicleLinks();

  qt::AddFleetGroup(0, "Harbour Depot", 900);
  CVehicleBase* shown = AddVehicle(1, 900, "B-10001");
  AddVehicle(2, 900, "B-10002");
  AddVehicle(3, 900, "T-20001");
  CVMgrVehicle::InstallVehicleLinks();

  CWnd host;
  host.CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)), L"",
                WS_POPUP | WS_VISIBLE | WS_BORDER, 20, 20, 560, 542, nullptr, nullptr);
  ShowVehicleMenu(host, shown, argv[2]);
  // The screenshots cover the whole desktop, so this window goes before the second one is taken.
  host.DestroyWindow();
  ShowViewMenu(argv[3]);
  AfxSetThread(nullptr);
  qt::PumpUntilIdle();
  return g_bWritten ? 0 : 1;
}
