// The user's map objects: the marker point dialog, the point editor, the map
// centre settings and the my-map pane.
#include <commctrl.h>
#include <windows.h>

#include <iterator>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

// Registers seven dialog templates for map markers, points, the map centre, the my-map pane and
// device fences. The control factories take their visibility bits as a default argument, so a
// caller hides a control by passing other bits. Several dialogs rely on this to stack alternative
// controls in one place, of which one starts visible. RegisterMapObjectResources runs all the
// registrations.
constexpr DWORD kShown = WS_VISIBLE;
constexpr DWORD kTabShown = WS_TABSTOP | WS_VISIBLE;

// extra replaces the default instead of adding to it, so passing 0 yields a hidden label.
qw::DialogControl MapLabel(int id, qw::DialogUnitRect rect, DWORD extra = kShown) {
  return {L"STATIC", id, static_cast<DWORD>(SS_LEFT) | extra, 0, rect, L""};
}

// style replaces ES_AUTOHSCROLL, which is why callers that add ES_NUMBER or ES_READONLY repeat it.
// The multi-line field leaves it out so that its text wraps. The edit is always visible and a tab
// stop.
qw::DialogControl MapEdit(int id, qw::DialogUnitRect rect, DWORD style = ES_AUTOHSCROLL) {
  return {L"EDIT", id, static_cast<DWORD>(WS_BORDER) | style | kTabShown, 0, rect, L""};
}

// Passing 0 gives a hidden button outside the tab order, while WS_TABSTOP alone gives a hidden one
// that the Tab key reaches once it is shown.
qw::DialogControl MapButton(int id, qw::DialogUnitRect rect, DWORD extra = kTabShown) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW) | extra, 0, rect, L""};
}

qw::DialogControl MapCheck(int id, qw::DialogUnitRect rect, DWORD extra = kTabShown) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_AUTOCHECKBOX) | extra, 0, rect, L""};
}

qw::DialogTemplate MapPopup(qw::DialogUnitRect rect) {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

void RegisterMarkerPoint() {
  qw::DialogTemplate dialog = MapPopup({0, 0, 240, 262});
  // Button 1014 starts hidden on top of the right end of edit 1003: both end at x 230. Check box
  // 1601 and button 1089 are hidden as well. Check box 1382 is only 12 units wide with its text in
  // label 1034, so a click on the text does not toggle it. Button 1015 is 30 high to span both
  // read-only rows, from 133 to 163.
  dialog.controls = {
      MapLabel(1018, {10, 30, 52, 10}),
      MapEdit(1002, {64, 28, 166, 13}),
      MapLabel(1383, {10, 47, 52, 10}),
      MapButton(1004, {64, 45, 50, 13}),
      MapLabel(1033, {10, 64, 52, 10}),
      {L"COMBOBOX", 1027, static_cast<DWORD>(CBS_DROPDOWNLIST | WS_VSCROLL) | kTabShown, 0, {64, 62, 166, 120}, L""},
      MapLabel(1019, {10, 81, 52, 10}),
      MapCheck(1382, {64, 80, 12, 11}),
      MapLabel(1034, {78, 81, 152, 10}),
      MapLabel(1381, {10, 98, 52, 10}),
      MapEdit(1003, {64, 96, 166, 32}, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL),
      MapButton(1014, {214, 96, 16, 13}, 0),
      MapLabel(1379, {10, 135, 52, 10}),
      MapEdit(1000, {64, 133, 144, 13}, ES_AUTOHSCROLL | ES_READONLY),
      MapLabel(1380, {10, 152, 52, 10}),
      MapEdit(1001, {64, 150, 144, 13}, ES_AUTOHSCROLL | ES_READONLY),
      MapButton(1015, {212, 133, 18, 30}),
      MapLabel(1020, {10, 169, 52, 10}),
      MapEdit(1005, {64, 167, 60, 13}, ES_AUTOHSCROLL | ES_NUMBER),
      MapLabel(1548, {128, 169, 30, 10}),
      {L"BUTTON", 1604, BS_GROUPBOX | kShown, 0, {10, 186, 220, 44}, L""},
      MapCheck(1600, {18, 198, 100, 11}),
      MapCheck(1601, {122, 198, 100, 11}, WS_TABSTOP),
      MapCheck(1602, {18, 213, 100, 11}),
      MapCheck(1605, {122, 213, 100, 11}),
      MapButton(1089, {10, 240, 50, 14}, 0),
      MapButton(IDOK, {124, 240, 50, 14}),
      MapButton(IDCANCEL, {180, 240, 50, 14}),
  };
  qw::RegisterDialogTemplate(306, dialog);
}

void RegisterPointEditor() {
  qw::DialogTemplate dialog = MapPopup({0, 0, 260, 180});
  dialog.controls = {
      {WC_LISTVIEWW, 1554, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | kTabShown, 0,
       {6, 20, 248, 130}, L""},
      MapButton(IDOK, {148, 158, 50, 14}),
      MapButton(IDCANCEL, {204, 158, 50, 14}),
  };
  qw::RegisterDialogTemplate(414, dialog);
}

void RegisterMapCentreConfig() {
  qw::DialogTemplate dialog = MapPopup({0, 0, 200, 120});
  // Two label and field pairs share the row at y 60: 1398 with edit 1002, hidden, and 1399 with
  // drop-down 1400, visible. Switching between them means changing all four controls. Edit 1002 is
  // written out because MapEdit would make it visible, and it has no tab stop either.
  dialog.controls = {
      MapLabel(1386, {10, 28, 60, 10}),
      MapEdit(1003, {74, 26, 116, 13}),
      MapLabel(1389, {10, 45, 60, 10}),
      MapEdit(1001, {74, 43, 116, 13}),
      MapLabel(1398, {10, 62, 60, 10}, 0),
      {L"EDIT", 1002, static_cast<DWORD>(WS_BORDER | ES_AUTOHSCROLL), 0, {74, 60, 116, 13}, L""},
      MapLabel(1399, {10, 62, 60, 10}),
      {L"COMBOBOX", 1400, static_cast<DWORD>(CBS_DROPDOWNLIST | WS_VSCROLL) | kTabShown, 0, {74, 60, 60, 120}, L""},
      MapButton(IDOK, {84, 98, 50, 14}),
      MapButton(IDCANCEL, {140, 98, 50, 14}),
  };
  qw::RegisterDialogTemplate(315, dialog);
}

void RegisterMyMapPane() {
  // MapPopup does not fit here, because WS_POPUP and WS_CHILD exclude each other.
  qw::DialogTemplate dialog;
  dialog.style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | DS_SETFONT;
  dialog.rect = {0, 0, 200, 300};
  dialog.fontFace = L"Tahoma";
  // WS_VISIBLE is left out on purpose of the shared style: the three lists cover the same
  // rectangle and only 1259 adds it. Show one list and hide the other two when switching.
  constexpr DWORD kList = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
  dialog.controls = {
      MapButton(1006, {2, 2, 64, 14}),
      MapButton(1005, {68, 2, 64, 14}),
      MapButton(1004, {134, 2, 64, 14}),
      {WC_LISTVIEWW, 1259, kList | WS_VISIBLE, 0, {0, 20, 200, 280}, L""},
      {WC_LISTVIEWW, 1258, kList, 0, {0, 20, 200, 280}, L""},
      {WC_LISTVIEWW, 1257, kList, 0, {0, 20, 200, 280}, L""},
  };
  qw::RegisterDialogTemplate(257, dialog);
}

void RegisterDevFence() {
  qw::DialogTemplate dialog = MapPopup({0, 0, 384, 250});
  // The list takes one selected row at a time, and button 1089 is the only button in the dialog.
  dialog.controls = {
      MapLabel(1253, {10, 26, 364, 10}),
      {WC_LISTVIEWW, 1480, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | kTabShown, 0,
       {10, 40, 364, 180}, L""},
      MapLabel(1252, {10, 232, 300, 10}),
      MapButton(1089, {324, 228, 50, 14}),
  };
  qw::RegisterDialogTemplate(375, dialog);
}

qw::DialogControl FenceRadio(int id, qw::DialogUnitRect rect, DWORD extra = 0) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_AUTORADIOBUTTON) | kTabShown | extra, 0, rect, L""};
}

// Three radios in a group box: none, inside, outside.
void AddFenceAlarmGroup(qw::DialogTemplate& dialog, int group, const int (&radios)[3], int top) {
  // The frame is 26 units high, so the next block has to start at least that far below top.
  dialog.controls.push_back({L"BUTTON", group, BS_GROUPBOX | kShown, 0, {10, top, 352, 26}, L""});
  // The radios land at x 18, 134 and 250. WS_GROUP on the first one separates each set of three;
  // without it, choosing a radio in one frame would clear the choice in another.
  for (int i = 0; i < 3; ++i) {
    dialog.controls.push_back(FenceRadio(radios[i], {18 + i * 116, top + 11, 110, 11}, i == 0 ? WS_GROUP : 0));
  }
}

// A speed with its unit, then the spoken text that goes with it.
void AddFenceSpeedRow(qw::DialogTemplate& dialog, const int (&ids)[5], int top) {
  // ids go in the order they appear from left to right: label, speed, unit, text label, text.
  // Labels sit 2 units lower to line up with the text in the edits.
  dialog.controls.push_back(MapLabel(ids[0], {10, top + 2, 92, 10}));
  dialog.controls.push_back(MapEdit(ids[1], {104, top, 34, 13}, ES_AUTOHSCROLL | ES_NUMBER));
  dialog.controls.push_back(MapLabel(ids[2], {141, top + 2, 34, 10}));
  dialog.controls.push_back(MapLabel(ids[3], {178, top + 2, 98, 10}));
  dialog.controls.push_back(MapEdit(ids[4], {278, top, 84, 13}));
}

void RegisterDevFenceInfo() {
  qw::DialogTemplate dialog = MapPopup({0, 0, 372, 276});
  // This assignment must come first, since it replaces the list that the calls below extend.
  // CBS_SORT orders the drop-down by text, so an item's index does not follow the order of
  // insertion.
  dialog.controls = {
      MapLabel(1474, {10, 30, 92, 10}),
      {L"COMBOBOX", 1487, static_cast<DWORD>(CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL) | kTabShown, 0,
       {104, 28, 258, 120}, L""},
  };
  AddFenceAlarmGroup(dialog, 1483, {1488, 1238, 1239}, 46);
  AddFenceAlarmGroup(dialog, 1484, {1240, 1241, 1242}, 76);
  // Rows are 13 high and 17 apart (108, 125, 142), leaving 4 units between them.
  AddFenceSpeedRow(dialog, {1485, 1000, 1486, 1490, 1001}, 108);
  AddFenceSpeedRow(dialog, {1491, 1002, 1492, 1493, 1003}, 125);
  AddFenceSpeedRow(dialog, {1494, 1004, 1495, 1496, 1005}, 142);
  AddFenceAlarmGroup(dialog, 1489, {1243, 1244, 1245}, 160);
  constexpr DWORD kTimePicker = DTS_TIMEFORMAT | DTS_UPDOWN;
  const qw::DialogControl rest[] = {
      MapLabel(1497, {10, 194, 92, 10}),
      MapEdit(1006, {104, 192, 34, 13}, ES_AUTOHSCROLL | ES_NUMBER),
      MapLabel(1498, {141, 194, 34, 10}),
      MapLabel(1499, {10, 211, 92, 10}),
      {DATETIMEPICK_CLASSW, 1481, kTimePicker | kTabShown, 0, {104, 209, 60, 13}, L""},
      {DATETIMEPICK_CLASSW, 1482, kTimePicker | kTabShown, 0, {170, 209, 60, 13}, L""},
      MapLabel(1500, {10, 228, 352, 18}),
      MapButton(1014, {10, 254, 60, 14}, 0),
      MapButton(IDOK, {256, 254, 50, 14}),
      MapButton(IDCANCEL, {312, 254, 50, 14}),
  };
  // Appending the rest last keeps the tab order running from top to bottom.
  dialog.controls.insert(dialog.controls.end(), std::begin(rest), std::end(rest));
  qw::RegisterDialogTemplate(376, dialog);
}

}  // namespace

// The area upload window: the areas above, the devices below, the status
// line and the buttons; "XML" and the file display stay hidden.
void RegisterAreaUpload() {
  qw::DialogTemplate dialog = MapPopup({0, 0, 372, 300});
  // This style holds no check-box bit. List-view check boxes are an extended style, set by a
  // message once the control exists.
  constexpr DWORD kChecked = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | kTabShown;
  dialog.controls = {
      {WC_LISTVIEWW, 1257, kChecked, 0, {10, 26, 352, 100}, L""},
      MapButton(1004, {312, 130, 50, 14}),
      {WC_LISTVIEWW, 1586, kChecked, 0, {10, 150, 352, 110}, L""},
      MapButton(1005, {312, 264, 50, 14}),
      MapLabel(1163, {10, 267, 296, 10}),
      MapButton(1014, {10, 282, 40, 14}, WS_TABSTOP),
      MapButton(1015, {54, 282, 40, 14}, WS_TABSTOP),
      MapButton(IDOK, {258, 282, 50, 14}),
      MapButton(IDCANCEL, {312, 282, 50, 14}),
  };
  qw::RegisterDialogTemplate(460, dialog);
}

void RegisterMapObjectResources() {
  // RegisterAreaUpload has external linkage but is already called here, so calling it separately
  // as well would register 460 twice.
  RegisterAreaUpload();
  RegisterMarkerPoint();
  RegisterPointEditor();
  RegisterMapCentreConfig();
  RegisterMyMapPane();
  RegisterDevFence();
  RegisterDevFenceInfo();
}
