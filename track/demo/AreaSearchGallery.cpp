// The multi-area track search with two areas and the vehicles found in both,
// then the area editor over it, in one language; writes the desktop twice:
// qorvi-area-search-gallery <english|chinese> <search.png> <editor.png>
#include <afxcmn.h>
#include <afxwin.h>

#include <cstring>
#include <string>

#include "DevTrackInFenceSearch.h"
#include "DlgDevSearchFenceMulti.h"
#include "DlgDevTree.h"
#include "DlgFenceTime.h"
#include "MyMapInfo.h"
#include "PackedTime.h"
#include "SearchArea.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/GalleryStart.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"

namespace {

// Stands in for the user and the main window: the area editor is answered from nextName and
// nextDesc, and no map is offered. Both are bare pointers read while the editor would run, so set
// them before each AddArea.
class GallerySearch : public CDlgDevSearchFenceMulti {
 public:
  using CDlgDevSearchFenceMulti::CDlgDevSearchFenceMulti;
  const char* nextName = "";
  const char* nextDesc = "";

 protected:
  INT_PTR RunFenceTime(_tagSearchArea& area) override {
    // strncpy adds no terminator when the text fills the limit, so the last byte must already be
    // zero. Area value-initialises its record for that reason.
    std::strncpy(area.Map.Info.szName, nextName, sizeof(area.Map.Info.szName) - 1);
    std::strncpy(area.Map.Info.szDesc, nextDesc, sizeof(area.Map.Info.szDesc) - 1);
    area.Start.wHour = 7;
    return IDOK;
  }
  CDlgPaneMap* GetAreaMap() const override { return nullptr; }
};

// Builds a rectangle from its south-west corner, going round through south-east, north-east and
// north-west. Area(114.04, 22.53) reaches to 114.06, 22.545, so it does not touch the second area,
// which starts at 114.09.
_tagMyMapInfo Area(float lng, float lat) {
  _tagMyMapInfo area{};
  area.Info.nAreaType = 4;
  area.Points = {{lng, lat}, {lng + 0.02f, lat}, {lng + 0.02f, lat + 0.015f}, {lng, lat + 0.015f}};
  return area;
}

uint32_t Packed(int hour, int minute) {
  tagPackedTime time{0};
  time.SetYear(2026);
  time.SetMonth(12);
  time.SetDay(15);
  time.SetHour(hour);
  time.SetMinute(minute);
  return time.value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const qt::GalleryApp app(argv[1], 1280, 800);
  const bool chinese = app.Chinese();
  CWnd frame;
  frame.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1280, 800), nullptr, 0);

  GallerySearch search(&frame);
  search.Create(CDlgDevSearchFenceMulti::IDD, &frame);
  CWndTree& tree = search.GetDevTree()->GetTree();
  HTREEITEM top = tree.GetRootItem();
  // A root that the tree already has is reused; one is inserted only into an empty tree.
  if (top == nullptr) top = tree.InsertItem(chinese ? L"公交一公司" : L"City buses", 0, 0, TVI_ROOT);
  const char* names[] = {"B-41001", "B-41002", "B-41003"};
  int ids[3] = {};
  for (int i = 0; i < 3; ++i) {
    ids[i] = qt::NextFleetId();
    CVehicleBase* vehicle = qt::AddFleetVehicle(names[i], {.online = 1, .idno = names[i], .id = ids[i]});
    HTREEITEM item = tree.InsertItem(vehicle->GetName(), 15, 15, top);
    tree.SetItemData(item, reinterpret_cast<intptr_t>(vehicle));
    // 0x2000 is state image 2 in the bits of TVIS_STATEIMAGEMASK, the ticked box of a standard
    // check box tree.
    tree.SetItemState(item, 0x2000, TVIS_STATEIMAGEMASK);
  }
  tree.Expand(top, TVE_EXPAND);
  search.nextName = chinese ? "\xb3\xb5\xd5\xbe" : "Station";  // GBK for the Chinese name
  search.nextDesc = chinese ? "" : "Boarding";
  search.AddArea(Area(114.04f, 22.53f));
  search.nextName = chinese ? "\xc9\xcc\xb3\xa1" : "Mall";
  search.nextDesc = chinese ? "" : "Alighting";
  search.AddArea(Area(114.09f, 22.55f));
  for (int row = 0; row < 2; ++row) search.GetAreaList().SetCheck(row, TRUE);
  search.StartSearch();
  // Times are hour * 100 + minute, so 745 is 07:45, and an enter of 0 means no record for that
  // area. The first vehicle is in both areas, the second only in the first, and the third has no
  // entry.
  const struct {
    int vehicle;
    int enter;
    bool left;
  } found[][2] = {{{0, 745, true}, {1, 752, true}}, {{0, 831, false}, {1, 0, false}}};
  for (int area = 0; area < 2; ++area) {
    for (const auto& f : found[area]) {
      if (f.enter == 0) continue;
      FenceTrackRecord record{};
      record.nDevId = ids[f.vehicle];
      record.uEnterTime = Packed(f.enter / 100, f.enter % 100);
      // The exit is six minutes after the entry, 07:45 to 07:51. The six is added to the minutes
      // without a carry, so keep entry minutes below 54. A vehicle still inside gets 0.
      record.uExitTime = f.left ? Packed(f.enter / 100, f.enter % 100 + 6) : 0;
      // Positions are in millionths of a degree and must lie inside the rectangles above:
      // 114045120 is 114.04512, and the second area's 114095120 is 114.09512.
      record.nEnterLng = 114045120 + area * 50000;
      record.nEnterLat = 22534410 + area * 20000;
      record.nExitLng = record.nEnterLng + 9000;
      record.nExitLat = record.nEnterLat + 7000;
      search.SendMessage(WM_TRACK_FENCE_DATA, reinterpret_cast<WPARAM>(new FenceTrackRecord(record)));
    }
    // Sent once per area after its records, so the second area's records go in only after the
    // first area has been closed.
    search.SendMessage(WM_TRACK_FENCE_MSG, 3);
  }
  search.SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  search.ShowWindow(SW_SHOW);
  qt::SettleGallery();
  bool written = qw::ScreenshotDesktopPng(argv[2]);

  auto* area = reinterpret_cast<_tagSearchArea*>(search.GetAreaList().GetItemKey(0));
  CDlgFenceTime editor(area, &search.GetAreaList(), &frame);
  editor.Create(CDlgFenceTime::IDD, &frame);
  editor.CenterWindow(&frame);
  editor.ShowWindow(SW_SHOW);
  qt::SettleGallery();
  // The screenshot call stands before the && so that the second picture is written even when the
  // first failed.
  written = qw::ScreenshotDesktopPng(argv[3]) && written;
  editor.DestroyWindow();
  search.DestroyWindow();
  frame.DestroyWindow();
  qt::PumpUntilIdle();
  AfxSetThread(nullptr);
  return written ? 0 : 1;
}
