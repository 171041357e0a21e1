// Dialogs of the report panes, the record search pane and the track-in-fence
// search window.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

qw::DialogTemplate Child(qw::DialogUnitRect rect) {
  qw::DialogTemplate dialog;
  dialog.style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | DS_SETFONT;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

// The page of a client page plug-in: the plug-in's page covers the hidden frame.
void RegisterReportPane() {
  qw::DialogTemplate dialog = Child({0, 0, 308, 186});
  dialog.controls = {{L"STATIC", 1456, SS_BLACKFRAME, 0, {0, 0, 308, 186}, L""}};
  qw::RegisterDialogTemplate(352, dialog);
}

// The record search pane, its results window and the track/record switch panel.
void RegisterRecordSearch() {
  qw::RegisterDialogTemplate(182, Child({0, 0, 500, 300}));
  qw::RegisterDialogTemplate(338, Child({0, 0, 400, 90}));
  qw::DialogTemplate panel = Child({0, 0, 120, 30});
  const DWORD button = static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP;
  panel.controls = {{L"BUTTON", 1004, button, 0, {4, 4, 54, 22}, L""},
                    {L"BUTTON", 1005, button, 0, {62, 4, 54, 22}, L""}};
  qw::RegisterDialogTemplate(400, panel);
}

// The track-in-fence search: the time range in group box 1250 at the top
// left, the vehicle tree below it (placed by the window), OK at the bottom
// left and the result list on the right.
void RegisterTrackInFenceSearch() {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
  dialog.rect = {0, 0, 470, 290};
  dialog.fontFace = L"Tahoma";
  const DWORD label = SS_LEFT | WS_VISIBLE;
  const DWORD picker = WS_VISIBLE | WS_TABSTOP;
  dialog.controls = {
      {L"STATIC", 1250, SS_LEFT | WS_VISIBLE, 0, {6, 20, 160, 96}, L""},
      {L"STATIC", 1328, label, 0, {12, 34, 52, 10}, L""},
      {DATETIMEPICK_CLASSW, 1326, picker, 0, {66, 32, 94, 13}, L""},
      {L"STATIC", 1323, label, 0, {12, 50, 52, 10}, L""},
      {DATETIMEPICK_CLASSW, 1325, picker | DTS_TIMEFORMAT, 0, {66, 48, 94, 13}, L""},
      {L"STATIC", 1134, SS_CENTER | WS_VISIBLE, 0, {66, 63, 94, 9}, L""},
      {L"STATIC", 1329, label, 0, {12, 76, 52, 10}, L""},
      {DATETIMEPICK_CLASSW, 1327, picker, 0, {66, 74, 94, 13}, L""},
      {L"STATIC", 1070, label, 0, {12, 92, 52, 10}, L""},
      {DATETIMEPICK_CLASSW, 1324, picker | DTS_TIMEFORMAT, 0, {66, 90, 94, 13}, L""},
      {WC_LISTVIEWW, 1104, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 0,
       {172, 20, 292, 256}, L""},
      {L"BUTTON", IDOK, static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP, 0, {6, 262, 160, 14}, L""},
  };
  qw::RegisterDialogTemplate(370, dialog);
}

// The fleet tree that hosts place in their own layout.
void RegisterDevTree() {
  qw::DialogTemplate dialog = Child({0, 0, 208, 334});
  constexpr DWORD kTreeStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
  dialog.controls = {{WC_TREEVIEWW, 1025, kTreeStyle | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, {0, 0, 208, 334}, L""}};
  qw::RegisterDialogTemplate(358, dialog);
}

}  // namespace

void RegisterSearchAndReportResources() {
  RegisterDevTree();
  RegisterReportPane();
  RegisterRecordSearch();
  RegisterTrackInFenceSearch();
}
