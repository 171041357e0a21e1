// The emergency-resource search panel of the map pane manager: position,
// range and counts at the top, its command buttons, the two list tabs and the
// lists (placed by the window below its fields).
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

qw::DialogControl Label(int id, qw::DialogUnitRect rect) { return {L"STATIC", id, SS_LEFT | WS_VISIBLE, 0, rect, L""}; }

qw::DialogControl Field(int id, qw::DialogUnitRect rect, DWORD extra = 0) {
  return {L"EDIT", id, static_cast<DWORD>(ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP) | extra, 0, rect, L""};
}

qw::DialogControl Button(int id, qw::DialogUnitRect rect, DWORD visible = WS_VISIBLE) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW | WS_TABSTOP) | visible, 0, rect, L""};
}

qw::DialogControl List(int id, DWORD extra) {
  const DWORD style = static_cast<DWORD>(LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP) | extra;
  return {WC_LISTVIEWW, id, style, 0, {1, 154, 198, 140}, L""};
}

}  // namespace

void RegisterResSearchResources() {
  qw::DialogTemplate dialog;
  dialog.style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | DS_SETFONT;
  dialog.rect = {0, 0, 200, 300};
  dialog.fontFace = L"Tahoma";
  dialog.controls = {
      Label(1386, {8, 22, 70, 8}),   Field(1003, {80, 20, 100, 12}, ES_READONLY),
      Label(1389, {8, 36, 70, 8}),   Field(1385, {80, 34, 100, 12}, ES_READONLY),
      Label(1387, {8, 50, 70, 8}),   Field(1001, {80, 48, 70, 12}, ES_NUMBER),
      Label(1392, {154, 50, 30, 8}), Label(1390, {8, 64, 70, 8}),
      Field(1000, {80, 62, 70, 12}, ES_READONLY),
      Label(1393, {154, 64, 30, 8}), Label(1391, {8, 78, 70, 8}),
      Field(1002, {80, 76, 70, 12}, ES_READONLY),
      Label(1388, {154, 78, 30, 8}), Button(1004, {8, 94, 84, 14}),
      Button(1005, {96, 94, 84, 14}),
      Button(1006, {8, 111, 172, 14}),
      Button(1014, {150, 111, 30, 14}, 0),
      Button(1089, {14, 130, 60, 14}),
      Button(1090, {74, 130, 60, 14}),
      List(1104, WS_VISIBLE),
      List(1105, 0),
  };
  qw::RegisterDialogTemplate(309, dialog);
}
