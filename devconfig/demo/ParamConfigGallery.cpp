// Shows the parameter window with the sample configuration plug-in's page
// (read from an in-process sim), the configuration device picker with a
// few vehicles ticked and the motion-detection window over a stand-in
// snapshot, in one language, one screenshot each:
// qorvi-param-config <english|chinese> <out-prefix>
// gives <out-prefix>-params.png, -picker.png and -motion.png.
#include <afxwin.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DevBase.h"
#include "DevCtrlMgr.h"
#include "DevGroup.h"
#include "DlgDevChnMotionDetectConfig.h"
#include "DlgParamerConf.h"
#include "DownObject.h"
#include "DlgPrarmerConfDevSel.h"
#include "PluginDeviceConfigMgr.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/GalleryStart.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"

namespace {

// A snapshot that is there at once: a picture of the program folder.
class ShownSnapshot : public CDownObject {
 public:
  explicit ShownSnapshot(const CString& path) { SetDownFileName(path); }
  // The path is already set by the constructor, so nothing is fetched: the notification goes out
  // from within the call, before Start returns TRUE.
  BOOL Start() override {
    Notify(3, 0);
    return TRUE;
  }
};

// Searches depth first through the item, its later siblings and all their subtrees, and tells a
// vehicle from a group by its image index alone. A null item skips the loop and gives nullptr,
// which is also what ends the recursion at a leaf.
HTREEITEM FirstVehicleItem(CWndTree& tree, HTREEITEM item) {
  for (; item != nullptr; item = tree.GetNextSiblingItem(item)) {
    int image = -1, selected = -1;
    tree.GetItemImage(item, image, selected);
    if (CDevCtrlMgr::IsVehicleImage(image)) return item;
    if (HTREEITEM found = FirstVehicleItem(tree, tree.GetChildItem(item))) return found;
  }
  return nullptr;
}

}  // namespace

// The exit code names the step that failed: 2 for wrong arguments or no QORVI_PROGRAM_DIR, 1 for
// the login or a screenshot, 3 for no plug-in found, 4 for a plug-in page that did not appear, 5
// for motion settings that did not become ready.
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string language = argv[1];
  const std::string prefix = argv[2];
  const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
  if (programDir == nullptr) return 2;
  qt::SimLogin login("param-gallery", 3, 17);
  std::string error;
  if (!login.Start(&error)) return 1;
  // After the login, which sets up the client's folders of its own.
  const qt::GalleryApp app(language, 1280, 800);
  const std::string idno = login.GetFleet().vehicles[0].devices[0].idno;
  login.Sim().SetOnline(idno, true);
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
  // When the client does not know the sim's device yet, a vehicle is added under the same IDNO, so
  // the device used below still matches the one set online in the sim.
  if (vehicle == nullptr) vehicle = qt::AddFleetVehicle("B-31001", {.online = 1, .idno = idno.c_str()});

  CPluginDeviceConfigMgr registry;
  registry.ScanFolders(CString(std::filesystem::absolute(programDir).c_str()) + L"/plugin/config/");
  // Without a plug-in there is no page to wait for, so this ends at once instead of using up the
  // wait below.
  if (registry.GetCount() == 0) return 3;
  CDlgParamerConf parameters(vehicle->GetMainDevice()->GetDevId(), 0);
  parameters.SetRegistry(&registry);
  parameters.Create(CDlgParamerConf::IDD, nullptr);
  if (!qt::PumpUntil([&] { return parameters.GetPageWnd() != nullptr; }, 10000)) return 4;
  bool written = qt::ShotGalleryWindow(parameters, prefix, "params");
  parameters.DestroyWindow();

  const int company = qt::AddFleetGroup(0, "North Buses")->GetInfo()->nID;
  for (const char* name : {"B-31002", "B-31003", "B-31004"}) qt::AddFleetVehicle(name, {.groupId = company, .online = 1});
  // Comes after the last vehicle is added and before the picker is created, so its tree is not
  // built from a layout that lacks them.
  CDevCtrlMgr::GetInstance()->InvalidateLayout();
  CDlgPrarmerConfDevSel picker;
  picker.Create(CDlgPrarmerConfDevSel::IDD, nullptr);
  CWndTree& tree = picker.GetTree();
  // Ticks at most one vehicle in each branch directly below the root; a branch without vehicles is
  // only expanded.
  for (HTREEITEM item = tree.GetChildItem(tree.GetRootItem()); item != nullptr; item = tree.GetNextSiblingItem(item)) {
    tree.Expand(item, TVE_EXPAND);
    if (HTREEITEM first = FirstVehicleItem(tree, tree.GetChildItem(item))) {
      // State image 2 is the ticked box of a standard check-box tree, 1 the empty one. The macro
      // shifts the 2 to 0x2000, and the mask limits the change to those bits, so the expanded
      // state stays.
      tree.SetItemState(first, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
    }
  }
  // The results are joined with &=, so a failed screenshot does not stop the later ones but still
  // makes the exit code 1.
  written &= qt::ShotGalleryWindow(picker, prefix, "picker");
  picker.DestroyWindow();

  const CString picture = CString(std::filesystem::absolute(programDir).c_str()) + L"/Theme/Default/video_bk.jpg";
  // The window takes ownership of the snapshot, so it must not be deleted here.
  CDlgDevChnMotionDetectConfig motion(vehicle->GetMainDevice()->GetDevId(), 1, new ShownSnapshot(picture));
  motion.Create(CDlgDevChnMotionDetectConfig::IDD, nullptr);
  // Waits for both the parameter read and an enabled OK button, so the picture does not show a
  // window that is still locked.
  if (!qt::PumpUntil([&] { return motion.IsParamRead() && motion.GetDlgItem(IDOK)->IsWindowEnabled(); }, 10000)) {
    return 5;
  }
  written &= qt::ShotGalleryWindow(motion, prefix, "motion");
  motion.DestroyWindow();
  // Unloading has to follow the destruction of the parameter window, whose page comes from a
  // plug-in of this registry.
  registry.UnloadAll();
  return written ? 0 : 1;
}
