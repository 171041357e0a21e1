// The user's map object windows in one language, each alone on the desktop:
// the marker point dialog for a point and for an area, the point editor, the
// map centre settings, the my-map pane with a few objects, the device fence
// list and the fence editor:
// qorvi-map-objects <english|chinese> <folder>
#include <afxwin.h>

#include <cstring>
#include <string>

#include "DlgDevFence.h"
#include "DlgDevFenceInfo.h"
#include "DlgMapCentreConfig.h"
#include "DlgMarkerPoint.h"
#include "DlgPaneMyMapInfo.h"
#include "DlgUpdateMarker.h"
#include "Language.h"
#include "LogUtility.h"
#include "MapObjKind.h"
#include "MyMapInfo.h"
#include "PathManager.h"
#include "UIManager.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "qt/GalleryStart.h"
#include "qw/Paths.h"
#include "wirox.h"

namespace {

// Ten passes rather than one, so that messages posted after the queue first ran idle are also
// handled before a picture is taken.
void SettleGallery() {
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
}

// The dialog must already be created. Its window is destroyed here even when the picture fails,
// and the second settling lets it leave the desktop before the next one is shown. The C++ object
// stays with the caller.
bool ShootAlone(CDialog& dialog, const std::string& path) {
  dialog.CenterWindow();
  dialog.ShowWindow(SW_SHOW);
  SettleGallery();
  const bool written = qw::ScreenshotDesktopPng(path.c_str());
  dialog.DestroyWindow();
  SettleGallery();
  return written;
}

// Coordinates come as two comma-separated lists paired by position: "114.01,114.09" with
// "22.54,22.54" is a line from 114.01, 22.54 to 114.09, 22.54.
_tagMyMapInfo GalleryObject(int id, int kind, const CString& name, int category, const char* lngs, const char* lats) {
  _tagMyMapInfo object;
  object.Info.nId = id;
  object.Info.nType = kind;
  object.Info.nAreaType = category;
  const CStringA ansi(name);
  strncpy(object.Info.szName, ansi.GetString(), sizeof(object.Info.szName) - 1);
  object.SetPoints(lngs, lats);
  return object;
}

// Speed limits are filled in only when there is a speed alarm: the first sample rule gets 80 and
// 20, the second, with FENCE_ALARM_NONE, gets 0 and 0. The hours are seconds since midnight, 28800
// to 66600, that is 08:00 to 18:30. The record starts zeroed, which also terminates the copied
// idno.
DevFenceRecord GalleryFence(const char* idno, int area, int areaAlarm, int speedAlarm, int delay) {
  DevFenceRecord record{};
  strncpy(record.szIDNO, idno, sizeof(record.szIDNO) - 1);
  record.nAreaId = area;
  record.nAreaAlarm = areaAlarm;
  record.nSpeedAlarm = speedAlarm;
  record.nHighSpeed = speedAlarm != FENCE_ALARM_NONE ? 80 : 0;
  record.nLowSpeed = speedAlarm != FENCE_ALARM_NONE ? 20 : 0;
  record.nParkAlarm = FENCE_ALARM_INSIDE;
  record.nParkDelay = delay;
  record.nBeginSecond = 8 * 3600;
  record.nEndSecond = 18 * 3600 + 30 * 60;
  return record;
}

// The fence list as a download leaves it, and the editor of its first rule.
bool ShootDevFences(CWnd& frame, bool chinese, const std::string& folder) {
  CVMgrMyMapInfomation* store = CVMgrMyMapInfomation::GetInstance();
  // Ids 11 and 12 are the area ids the two fences below refer to, and the idnos 50011 and 50012
  // tie them to the two vehicles, so each pair has to be changed together.
  store->AddArea(GalleryObject(11, MAP_OBJ_POLYGON, chinese ? L"福田停车场" : L"Futian car park", 0,
                               "114.05,114.07,114.06", "22.54,22.55,22.53"));
  store->AddLine(GalleryObject(12, MAP_OBJ_LINE, chinese ? L"深南大道" : L"Shennan road", 0, "114.01,114.09",
                               "22.54,22.54"));
  qt::FleetVehicle first;
  first.idno = "50011";
  qt::AddFleetVehicle(CStringA(chinese ? L"粤B12345" : L"B-12345").GetString(), first);
  qt::FleetVehicle second;
  second.idno = "50012";
  qt::AddFleetVehicle(CStringA(chinese ? L"粤B67890" : L"B-67890").GetString(), second);
  const DevFenceRecord fences[] = {GalleryFence("50011", 11, FENCE_ALARM_INSIDE, FENCE_ALARM_OUTSIDE, 300),
                                   GalleryFence("50012", 12, FENCE_ALARM_OUTSIDE, FENCE_ALARM_NONE, 60)};
  CDlgDevFence list(&frame);
  list.Create(CDlgDevFence::IDD, &frame);
  SettleGallery();
  // The download callback is called directly, once per record and then once with
  // WIROX_DOWN_FINISHED and no data. The list travels as the user pointer, so its window is
  // created first.
  for (const DevFenceRecord& fence : fences) CDlgDevFence::OnFenceData(WIROX_DOWN_DATA, &fence, &list);
  CDlgDevFence::OnFenceData(WIROX_DOWN_FINISHED, nullptr, &list);
  bool written = ShootAlone(list, folder + "dev-fence.png");

  CDlgDevFenceInfo editor(&frame);
  editor.GetRecord() = fences[0];
  const wchar_t* prompt = chinese ? L"您已超速，请减速" : L"Over the limit, slow down";
  // Copied one character at a time because wchar_t and char16_t are different types and may differ
  // in width. At most 63 characters are written; the terminator is the zero already in the record,
  // which GalleryFence cleared. The English prompt takes 25.
  for (size_t i = 0; prompt[i] != 0 && i < 63; ++i) editor.GetRecord().szHighTts[i] = static_cast<char16_t>(prompt[i]);
  editor.Create(CDlgDevFenceInfo::IDD, &frame);
  written = ShootAlone(editor, folder + "dev-fence-info.png") && written;
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  // Any word other than "chinese" selects the English texts in this function.
  const bool chinese = std::string(argv[1]) == "chinese";
  const std::string folder = std::string(argv[2]) + "/";
  qt::StartGallery(argv[1], 700, 600);
  CWinApp app(L"QorviClient");
  // The app object is a local of main, so the thread pointer set here is cleared again before main
  // returns.
  AfxSetThread(&app);
  CWnd frame;
  frame.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 600), nullptr, 0);
  bool written = true;

  CDlgMarkerPoint point(&frame);
  // The map's values go in before Create, while the name is set after it, since SetDlgItemText
  // needs the control to exist.
  point.SetFromMap(MAP_OBJ_POINT, L"114.057900", L"22.543100", L"00FF00");
  point.Create(CDlgMarkerPoint::IDD, &frame);
  point.SetDlgItemText(CDlgMarkerPoint::IDC_NAME, chinese ? L"市民中心北门" : L"Civic centre north gate");
  written = ShootAlone(point, folder + "marker-point.png") && written;

  CDlgMarkerPoint area(&frame);
  // Three corners, paired by position: 114.05, 22.54, then 114.07, 22.55, then 114.06, 22.53.
  area.SetFromMap(MAP_OBJ_POLYGON, L"114.05,114.07,114.06", L"22.54,22.55,22.53", L"FF00FF");
  area.Create(CDlgMarkerPoint::IDD, &frame);
  area.SetDlgItemText(CDlgMarkerPoint::IDC_NAME, chinese ? L"福田停车场" : L"Futian car park");
  area.SetDlgItemText(CDlgMarkerPoint::IDC_DESC, chinese ? L"夜间停车" : L"Night parking");
  written = ShootAlone(area, folder + "marker-area.png") && written;

  CDlgMarkerPoint circle(&frame);
  circle.SetFromMap(MAP_OBJ_CIRCLE, L"114.057900", L"22.543100", L"800");
  circle.Create(CDlgMarkerPoint::IDD, &frame);
  circle.SetDlgItemText(CDlgMarkerPoint::IDC_NAME, chinese ? L"禁行圈" : L"No-go ring");
  written = ShootAlone(circle, folder + "marker-circle.png") && written;

  CDlgUpdateMarker editor(&frame);
  editor.m_nType = MAP_OBJ_RECTANGLE;
  // A rectangle is given by two points only, here 0.02 degrees apart in longitude and 0.01 in
  // latitude.
  editor.m_strLongitudes = L"114.050000,114.070000";
  editor.m_strLatitudes = L"22.540000,22.550000";
  editor.Create(CDlgUpdateMarker::IDD, &frame);
  written = ShootAlone(editor, folder + "point-editor.png") && written;

  CDlgMapCentreConfig centre(&frame);
  centre.m_strLongitude = L"114.057900";
  centre.m_strLatitude = L"22.543100";
  centre.m_nZoom = 13;
  centre.Create(CDlgMapCentreConfig::IDD, &frame);
  written = ShootAlone(centre, folder + "map-centre.png") && written;
  written = ShootDevFences(frame, chinese, folder) && written;

  CVMgrMyMapInfomation* store = CVMgrMyMapInfomation::GetInstance();
  store->AddPoint(GalleryObject(1, MAP_OBJ_POINT, chinese ? L"市民中心" : L"Civic centre", 3, "114.0594", "22.5432"));
  store->AddPoint(GalleryObject(2, MAP_OBJ_POINT, chinese ? L"会展中心" : L"Convention centre", 5, "114.0561", "22.5370"));
  store->AddPoint(GalleryObject(3, MAP_OBJ_POINT, chinese ? L"华强北仓库" : L"Huaqiang depot", 8, "114.0850", "22.5470"));
  CWnd host;
  // The rectangle is left, top, right, bottom, so the host measures 280 by 500, the size the pane
  // is then moved to.
  host.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(200, 50, 480, 550),
                nullptr, 0);
  CDlgPaneMyMapInfo pane(&host);
  pane.Create(CDlgPaneMyMapInfo::IDD, &host);
  pane.MoveWindow(0, 0, 280, 500);
  pane.ShowWindow(SW_SHOW);
  // The lists are loaded only now, after the store has been filled and the pane's window created.
  pane.LoadLists();
  SettleGallery();
  // ShootAlone is not used because the pane is a child inside its host and keeps its place there.
  written = qw::ScreenshotDesktopPng((folder + "my-map-pane.png").c_str()) && written;
  // Windows go from the innermost outwards: pane, host, then the frame that owned the dialogs.
  pane.DestroyWindow();
  host.DestroyWindow();
  frame.DestroyWindow();
  qt::PumpUntilIdle();
  AfxSetThread(nullptr);
  // 0 means all eight pictures were written and 1 that at least one failed; a wrong argument count
  // has already returned 2.
  return written ? 0 : 1;
}
