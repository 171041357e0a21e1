// Shows the device picker with its search box, the vehicle search pop-up with
// a result, the device information window filled from a status reply and the
// about window and the logo settings, in one language, and writes one
// screenshot per window:
// qorvi-picker-windows <english|chinese> <out-prefix>
// gives <out-prefix>-devlist.png, -search.png, -devinfo.png, -about.png and -logo.png.
#include <afxwin.h>

#include <cstring>
#include <string>

#include "AboutDlg.h"
#include "DevCtrlMgr.h"
#include "DlgDBSearch.h"
#include "DlgDevCombobox.h"
#include "DlgDevInfo.h"
#include "DlgDevList.h"
#include "DlgLogoSetup.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/GalleryStart.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "wirox_testhook.h"

namespace {

// Cuts the text to size - 1 characters and never writes the field's last byte, so the field must
// be zeroed beforehand for a long text to end in a null.
void Copy(char* field, size_t size, const char* text) { strncpy(field, text, size - 1); }

// Number and SIM derive from the id: 1 gives "G1001" and "13800001001". Odd ids are online and
// even ones offline, so the pictures show both states.
CVehicleBase* AddVehicle(int id, int groupId, const char* name, const char* driver, const char* company) {
  const std::string idno = "G" + std::to_string(1000 + id);
  const std::string sim = "1380000" + std::to_string(1000 + id);
  _GPSVehicleInfo details = {};
  Copy(details.szDriverName, sizeof(details.szDriverName), driver);
  Copy(details.szVehiCompany, sizeof(details.szVehiCompany), company);
  Copy(details.szVehiBand, sizeof(details.szVehiBand), "Volvo");
  Copy(details.szVehiType, sizeof(details.szVehiType), "Bus");
  Copy(details.szVehiUse, sizeof(details.szVehiUse), "Route 12");
  Copy(details.szDriverTele, sizeof(details.szDriverTele), "13900000001");
  return qt::AddFleetVehicle(name, {.groupId = groupId, .online = id % 2, .channels = 4, .idno = idno.c_str(), .id = id,
                                    .sim = sim.c_str(), .details = &details});
}

// Ids run on across the groups: 1 to 3 go to group 11, 4 to 6 to group 12 and 7 to 9 to group 2,
// named B-10001 to B-10009.
void BuildFleet() {
  qt::AddFleetGroup(0, "Harbour Lines", 1);
  qt::AddFleetGroup(1, "Depot North", 11);
  qt::AddFleetGroup(1, "Depot South", 12);
  qt::AddFleetGroup(0, "City Works", 2);
  const char* drivers[] = {"L. Chen", "M. Wang", "J. Liu", "Y. Zhao", "H. Sun", "Q. Zhou"};
  int id = 1;
  for (int groupId : {11, 12, 2}) {
    for (int n = 0; n < 3; ++n, ++id) {
      const std::string name = "B-" + std::to_string(10000 + id);
      // The remainder keeps the index inside the six drivers: id 1 takes "M. Wang", id 6 wraps to
      // "L. Chen".
      AddVehicle(id, groupId, name.c_str(), drivers[id % 6], groupId == 2 ? "City Works" : "Harbour Lines");
    }
  }
  CVMgrVehicle::InstallVehicleLinks();
}

// Plays the device's answer. The message is posted, not sent, so the window handles it only once
// Shot pumps; the window must already show this vehicle, as it takes no other device's reply.
void Reply(CDlgDevInfo& info, CVehicleBase* vehicle) {
  DevStatusRecord record = {};
  strcpy(record.szVersion, "V2.3.1 20261201");
  strcpy(record.szDiskNames, "SD1|SD2");
  record.usDevKind = 1;
  record.cDiskCount = 2;
  record.cChannelCount = 4;
  record.nWirelessPresent = 1;
  record.nWirelessType = 4;
  strcpy(record.szWirelessAddress, "10.20.30.40");
  record.nWifiPresent = 1;
  strcpy(record.szWifiAddress, "192.168.1.20");
  // Sizes are in hundredths: 6400 and 2150 stand for 64.00 in total with 21.50 free.
  record.disks[0] = {6400, 2150};
  record.disks[1] = {12800, 11000};
  // 0x000D sets bits 0, 2 and 3 and leaves bit 1 clear, so the mask has a gap.
  record.usChannelMask1 = 0x000D;
  record.usChannelMask2 = 0x0001;
  record.nTransferCount = 2;
  wiroxhook::MCMessage message;
  message.type = 3;
  message.idno = vehicle->GetIdno();
  // The explicit length carries all 380 bytes, zero bytes included; a copy by string would stop at
  // the first null.
  message.data.assign(reinterpret_cast<const char*>(&record), sizeof(record));
  info.PostMessage(WM_DEV_STATUS_REPLY, reinterpret_cast<WPARAM>(wiroxhook::MakeMCMessage(message)));
}

// Pumps ten rounds first, since handling one posted message can post another, and the picture
// should show the settled window. Prefix "out" and name "about" give "out-about.png".
bool Shot(CWnd& window, const std::string& prefix, const char* name) {
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  return qw::ScreenshotWindowPng(window.m_hWnd, (prefix + "-" + name + ".png").c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string language = argv[1];
  const std::string prefix = argv[2];
  qt::StartGallery(language);
  CWinApp app(L"QorviClient");
  AfxSetThread(&app);
  CVMgrVehicle::InstallVehicleLinks();
  BuildFleet();
  // &= always evaluates its right side, so one failed picture does not stop the later ones; it
  // only turns the exit code to 1.
  bool written = true;

  CDlgDevList list;
  list.Create(CDlgDevList::IDD, nullptr);
  CWndTree& tree = list.GetTree();
  // Branches are picked by position, not by id, so a change to the fleet can change which one is
  // opened and ticked.
  const HTREEITEM company = tree.GetChildItem(tree.GetRootItem());
  tree.Expand(company, TVE_EXPAND);
  tree.Expand(tree.GetChildItem(company), TVE_EXPAND);
  // 0x2000 is state image 2 shifted left by 12 bits, the ticked box; the mask leaves the item's
  // other state bits alone.
  tree.SetItemState(tree.GetChildItem(company), 0x2000, TVIS_STATEIMAGEMASK);
  // This is the common start of all nine vehicle names.
  list.GetSearchBox()->GetCombo().SetWindowTextW(L"B-1000");
  list.SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  list.ShowWindow(SW_SHOW);
  written &= Shot(list, prefix, "devlist");

  CDlgDBSearch* search = list.GetSearchBox()->GetSearchPopup();
  search->SetDlgItemTextW(CDlgDBSearch::IDC_FLEET, L"depot");
  search->Search();
  search->SetWindowPos(nullptr, 340, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  search->ShowWindow(SW_SHOW);
  written &= Shot(*search, prefix, "search");
  search->ShowWindow(SW_HIDE);

  CDlgDevInfo info;
  info.Create(CDlgDevInfo::IDD, nullptr);
  // This is vehicle id 1 from BuildFleet, which is online.
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByIdno("G1001");
  info.SetDevice(vehicle->GetId());
  Reply(info, vehicle);
  info.SetWindowPos(nullptr, 340, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  info.ShowWindow(SW_SHOW);
  written &= Shot(info, prefix, "devinfo");

  CAboutDlg about;
  about.Create(CAboutDlg::IDD, nullptr);
  about.SetWindowPos(nullptr, 400, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  about.ShowWindow(SW_SHOW);
  written &= Shot(about, prefix, "about");

  CDlgLogoSetup logo;
  logo.Create(CDlgLogoSetup::IDD, nullptr);
  logo.SetWindowPos(nullptr, 300, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  logo.ShowWindow(SW_SHOW);
  written &= Shot(logo, prefix, "logo");

  // The app is local to main, so the thread pointer is cleared before it goes.
  AfxSetThread(nullptr);
  logo.DestroyWindow();
  about.DestroyWindow();
  info.DestroyWindow();
  list.DestroyWindow();
  // Drains what closing the windows left queued while the dialog objects still exist.
  qt::PumpUntilIdle();
  return written ? 0 : 1;
}
