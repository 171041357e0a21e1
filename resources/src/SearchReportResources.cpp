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

// The track-in-fence search: the vehicle tree below the group box 1250 on
// the left, the time range and the result list on the right, OK at the
// bottom left.
void RegisterTrackInFenceSearch() {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
  dialog.rect = {0, 0, 460, 280};
  dialog.fontFace = L"Tahoma";
  const DWORD label = SS_LEFT | WS_VISIBLE;
  const DWORD picker = WS_VISIBLE | WS_TABSTOP;
  dialog.controls = {
      {L"BUTTON", 1250, BS_GROUPBOX | WS_VISIBLE, 0, {6, 22, 130, 14}, L""},
      {L"STATIC", 1328, label, 0, {144, 24, 46, 10}, L""},
      {DATETIMEPICK_CLASSW, 1326, picker, 0, {192, 22, 80, 13}, L""},
      {L"STATIC", 1323, label, 0, {282, 24, 46, 10}, L""},
      {DATETIMEPICK_CLASSW, 1325, picker | DTS_TIMEFORMAT, 0, {330, 22, 70, 13}, L""},
      {L"STATIC", 1329, label, 0, {144, 41, 46, 10}, L""},
      {DATETIMEPICK_CLASSW, 1327, picker, 0, {192, 39, 80, 13}, L""},
      {L"STATIC", 1070, label, 0, {282, 41, 46, 10}, L""},
      {DATETIMEPICK_CLASSW, 1324, picker | DTS_TIMEFORMAT, 0, {330, 39, 70, 13}, L""},
      {L"STATIC", 1134, label, 0, {144, 58, 308, 10}, L""},
      {WC_LISTVIEWW, 1104, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 0,
       {144, 70, 308, 188}, L""},
      {L"BUTTON", IDOK, static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP, 0, {6, 244, 130, 14}, L""},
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
