// The user's map objects: the marker point dialog, the point editor, the map
// centre settings and the my-map pane.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

constexpr DWORD kShown = WS_VISIBLE;
constexpr DWORD kTabShown = WS_TABSTOP | WS_VISIBLE;

qw::DialogControl MapLabel(int id, qw::DialogUnitRect rect, DWORD extra = kShown) {
  return {L"STATIC", id, static_cast<DWORD>(SS_LEFT) | extra, 0, rect, L""};
}

qw::DialogControl MapEdit(int id, qw::DialogUnitRect rect, DWORD style = ES_AUTOHSCROLL) {
  return {L"EDIT", id, static_cast<DWORD>(WS_BORDER) | style | kTabShown, 0, rect, L""};
}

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
  qw::DialogTemplate dialog;
  dialog.style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | DS_SETFONT;
  dialog.rect = {0, 0, 200, 300};
  dialog.fontFace = L"Tahoma";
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

}  // namespace

void RegisterMapObjectResources() {
  RegisterMarkerPoint();
  RegisterPointEditor();
  RegisterMapCentreConfig();
  RegisterMyMapPane();
}
