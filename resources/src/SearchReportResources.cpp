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
  qw::DialogTemplate results = Child({0, 0, 400, 90});
  const DWORD tab = static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP;
  results.controls = {{L"BUTTON", 1004, tab, 0, {0, 0, 52, 15}, L""},
                      {L"BUTTON", 1005, tab, 0, {0, 15, 52, 15}, L""},
                      {L"BUTTON", 1006, tab, 0, {0, 30, 52, 15}, L""},
                      {WC_LISTVIEWW, 1131, LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP, 0, {53, 0, 347, 90}, L""},
                      {WC_LISTVIEWW, 1132, LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP, 0, {53, 0, 347, 90}, L""}};
  qw::RegisterDialogTemplate(338, results);
  qw::DialogTemplate panel = Child({0, 0, 120, 30});
  const DWORD button = static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP;
  panel.controls = {{L"BUTTON", 1004, button, 0, {4, 4, 54, 22}, L""},
                    {L"BUTTON", 1005, button, 0, {62, 4, 54, 22}, L""}};
  qw::RegisterDialogTemplate(400, panel);
}

// The time range of one found file, with the format of a partial download
// and the JT/T 1078 playback mode and speed (shown when asked).
void RegisterTimeRange() {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
  dialog.rect = {0, 0, 206, 150};
  dialog.fontFace = L"Tahoma";
  const DWORD label = SS_LEFT | SS_CENTERIMAGE | WS_VISIBLE;
  const DWORD picker = WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT | DTS_UPDOWN;
  const DWORD drop = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
  const DWORD button = static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP;
  dialog.controls = {
      {L"STATIC", 1529, label, 0, {10, 26, 50, 12}, L""},
      {DATETIMEPICK_CLASSW, 1481, picker, 0, {62, 26, 70, 13}, L""},
      {L"STATIC", 1531, label, 0, {136, 26, 64, 12}, L""},
      {L"STATIC", 1530, label, 0, {10, 44, 50, 12}, L""},
      {DATETIMEPICK_CLASSW, 1482, picker, 0, {62, 44, 70, 13}, L""},
      {L"STATIC", 1532, label, 0, {136, 44, 64, 12}, L""},
      {L"STATIC", 1685, SS_LEFT | SS_CENTERIMAGE, 0, {10, 62, 50, 12}, L""},
      {WC_COMBOBOXW, 1684, drop, 0, {62, 62, 70, 60}, L""},
      {L"STATIC", 1681, SS_LEFT | SS_CENTERIMAGE, 0, {10, 80, 50, 12}, L"回放模式"},
      {WC_COMBOBOXW, 1680, drop, 0, {62, 80, 90, 80}, L""},
      {L"STATIC", 1683, SS_LEFT | SS_CENTERIMAGE, 0, {10, 98, 50, 12}, L"回放倍数"},
      {WC_COMBOBOXW, 1682, drop, 0, {62, 98, 70, 80}, L""},
      {L"STATIC", 1110, SS_LEFT | WS_VISIBLE, 0, {10, 114, 186, 10}, L""},
      {L"BUTTON", 1014, button, 0, {46, 128, 52, 14}, L""},
      {L"BUTTON", 1089, button, 0, {106, 128, 52, 14}, L""},
  };
  qw::RegisterDialogTemplate(391, dialog);
}

// The JT/T 1078 search options: the alarm types of the mask on the left, the
// resource, stream and storage types on the right (their labels are fixed
// texts), the playback mode and speed hidden.
void RegisterRecordSearchOptions1078() {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
  dialog.rect = {0, 0, 300, 232};
  dialog.fontFace = L"Tahoma";
  const DWORD label = SS_LEFT | SS_CENTERIMAGE | WS_VISIBLE;
  const DWORD radio = static_cast<DWORD>(BS_RADIOBUTTON) | WS_VISIBLE | WS_TABSTOP;
  const DWORD drop = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
  dialog.controls = {
      {WC_LISTVIEWW, 1625, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 0,
       {10, 24, 172, 180}, L""},
      {L"BUTTON", 1587, static_cast<DWORD>(BS_AUTOCHECKBOX) | WS_VISIBLE | WS_TABSTOP, 0, {10, 210, 60, 10}, L"全选"},
      {L"STATIC", -1, label, 0, {190, 24, 100, 10}, L"资源类型"},
      {L"BUTTON", 1647, radio, 0, {196, 36, 96, 10}, L"音视频"},
      {L"BUTTON", 1659, radio, 0, {196, 48, 96, 10}, L"音频"},
      {L"BUTTON", 1238, radio, 0, {196, 60, 96, 10}, L"视频"},
      {L"BUTTON", 1649, radio, 0, {196, 72, 96, 10}, L"视频或音视频"},
      {L"STATIC", -1, label, 0, {190, 88, 100, 10}, L"码流类型"},
      {L"BUTTON", 1652, radio, 0, {196, 100, 96, 10}, L"所有码流"},
      {L"BUTTON", 1654, radio, 0, {196, 112, 96, 10}, L"主码流"},
      {L"BUTTON", 1656, radio, 0, {196, 124, 96, 10}, L"子码流"},
      {L"STATIC", -1, label, 0, {190, 140, 100, 10}, L"存储器类型"},
      {L"BUTTON", 1247, radio, 0, {196, 152, 96, 10}, L"所有存储器"},
      {L"BUTTON", 1249, radio, 0, {196, 164, 96, 10}, L"主存储器"},
      {L"BUTTON", 1204, radio, 0, {196, 176, 96, 10}, L"灾备存储器"},
      {WC_COMBOBOXW, 1680, drop, 0, {190, 188, 100, 80}, L""},
      {WC_COMBOBOXW, 1682, drop, 0, {190, 188, 100, 80}, L""},
      {L"BUTTON", 1199, static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP, 0, {234, 206, 56, 14}, L"确定"},
  };
  qw::RegisterDialogTemplate(483, dialog);
}

// The search conditions column of the record search pane.
void RegisterRecordSearchCondition() {
  qw::DialogTemplate dialog = Child({0, 0, 122, 320});
  // The frames copy the column's background from under themselves.
  dialog.style &= ~static_cast<DWORD>(WS_CLIPCHILDREN);
  const DWORD group = static_cast<DWORD>(BS_GROUPBOX) | WS_VISIBLE | WS_CLIPSIBLINGS;
  const DWORD label = SS_LEFT | SS_CENTERIMAGE | WS_VISIBLE;
  const DWORD radio = static_cast<DWORD>(BS_RADIOBUTTON) | WS_VISIBLE | WS_TABSTOP;
  const DWORD button = static_cast<DWORD>(BS_PUSHBUTTON) | WS_VISIBLE | WS_TABSTOP;
  const DWORD picker = WS_VISIBLE | WS_TABSTOP;
  dialog.controls = {
      {L"BUTTON", 1249, group, 0, {3, 2, 116, 32}, L""},
      {L"EDIT", 1133, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_VISIBLE, 0, {8, 14, 58, 13}, L""},
      {L"BUTTON", 1015, button, 0, {68, 14, 47, 13}, L""},
      {L"BUTTON", 1250, group, 0, {3, 38, 116, 62}, L""},
      {L"STATIC", 1328, label, 0, {8, 50, 36, 12}, L""},
      {DATETIMEPICK_CLASSW, 1326, picker, 0, {46, 50, 69, 13}, L""},
      {L"STATIC", 1323, label, 0, {8, 66, 36, 12}, L""},
      {DATETIMEPICK_CLASSW, 1325, picker | DTS_TIMEFORMAT | DTS_UPDOWN, 0, {46, 66, 69, 13}, L""},
      {L"STATIC", 1070, label, 0, {8, 82, 36, 12}, L""},
      {DATETIMEPICK_CLASSW, 1324, picker | DTS_TIMEFORMAT | DTS_UPDOWN, 0, {46, 82, 69, 13}, L""},
      {L"BUTTON", 1247, group, 0, {3, 104, 116, 66}, L""},
      {L"BUTTON", 1242, radio, 0, {8, 116, 10, 10}, L""},
      {L"STATIC", 1043, label, 0, {20, 115, 95, 12}, L""},
      {L"BUTTON", 1243, radio, 0, {8, 129, 10, 10}, L""},
      {L"STATIC", 1044, label, 0, {20, 128, 95, 12}, L""},
      {L"BUTTON", 1241, radio, 0, {8, 142, 10, 10}, L""},
      {L"STATIC", 1045, label, 0, {20, 141, 95, 12}, L""},
      {L"BUTTON", 1244, radio, 0, {8, 155, 10, 10}, L""},
      {L"STATIC", 1046, label, 0, {20, 154, 95, 12}, L""},
      {L"BUTTON", 1240, group, 0, {3, 174, 116, 30}, L""},
      {L"BUTTON", 1238, radio, 0, {8, 186, 10, 10}, L""},
      {L"STATIC", 1047, label, 0, {20, 185, 40, 12}, L""},
      {L"BUTTON", 1239, radio, 0, {62, 186, 10, 10}, L""},
      {L"STATIC", 1048, label, 0, {74, 185, 42, 12}, L""},
      {L"BUTTON", 1251, static_cast<DWORD>(BS_RADIOBUTTON) | WS_TABSTOP, 0, {8, 186, 10, 10}, L""},
      {L"STATIC", 1049, SS_LEFT, 0, {20, 185, 40, 12}, L""},
      {L"BUTTON", 1253, static_cast<DWORD>(BS_RADIOBUTTON) | WS_TABSTOP, 0, {62, 186, 10, 10}, L""},
      {L"STATIC", 1053, SS_LEFT, 0, {74, 185, 42, 12}, L""},
      {L"BUTTON", 1248, group, 0, {3, 208, 116, 30}, L""},
      {L"BUTTON", 1245, radio, 0, {8, 220, 10, 10}, L""},
      {L"STATIC", 1050, label, 0, {20, 219, 22, 12}, L""},
      {L"BUTTON", 1246, radio, 0, {44, 220, 10, 10}, L""},
      {L"STATIC", 1051, label, 0, {56, 219, 22, 12}, L""},
      {L"BUTTON", 1203, radio, 0, {80, 220, 10, 10}, L""},
      {L"STATIC", 1052, label, 0, {92, 219, 25, 12}, L""},
      {L"BUTTON", 1252, group, 0, {3, 242, 116, 30}, L""},
      {WC_COMBOBOXW, 1545, CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, 0, {8, 254, 107, 100}, L""},
      {L"BUTTON", 1127, button, 0, {3, 278, 116, 16}, L""},
      {L"BUTTON", 1128, button, 0, {3, 298, 56, 14}, L""},
      {L"BUTTON", 1129, button, 0, {63, 298, 56, 14}, L""},
  };
  qw::RegisterDialogTemplate(339, dialog);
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


// The playback window of the record search pane and its control bar: the
// position slider and the texts on top, the buttons, the JT/T 1078 speed
// lists, sound and volume below (the bar places them itself).
void RegisterRecordPlayback() {
  qw::RegisterDialogTemplate(340, Child({0, 0, 400, 300}));
  qw::DialogTemplate bar = Child({0, 0, 400, 40});
  // The position slider shows the bar's picture behind it: the bar paints under it.
  bar.style &= ~WS_CLIPCHILDREN;
  const DWORD button = static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP;
  const DWORD drop = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
  bar.controls = {
      {TRACKBAR_CLASSW, 1442, TBS_HORZ | TBS_NOTICKS | TBS_BOTH | WS_VISIBLE | WS_TABSTOP, 0, {66, 3, 268, 15}, L""},
      {L"BUTTON", 1004, button, 0, {36, 20, 18, 18}, L""},
      {L"BUTTON", 1006, button, 0, {58, 20, 18, 18}, L""},
      {L"BUTTON", 1007, button, 0, {80, 20, 18, 18}, L""},
      {L"BUTTON", 1089, button, 0, {102, 20, 18, 18}, L""},
      {L"BUTTON", 1090, button, 0, {124, 20, 18, 18}, L""},
      {L"BUTTON", 1005, button, 0, {146, 20, 18, 18}, L""},
      {L"BUTTON", 1008, button, 0, {168, 20, 18, 18}, L""},
      {L"STATIC", 1683, SS_LEFT | SS_CENTERIMAGE, 0, {200, 22, 24, 12}, L"快进"},
      {WC_COMBOBOXW, 1682, drop, 0, {224, 21, 40, 80}, L""},
      {L"STATIC", 1684, SS_LEFT | SS_CENTERIMAGE, 0, {268, 22, 24, 12}, L"快退"},
      {WC_COMBOBOXW, 1685, drop, 0, {292, 21, 40, 80}, L""},
      {L"BUTTON", 1015, button, 0, {334, 20, 18, 18}, L""},
      {L"STATIC", 1444, SS_NOTIFY | WS_VISIBLE, 0, {355, 20, 42, 18}, L""},
  };
  qw::RegisterDialogTemplate(341, bar);
}

// The progress of an export's address look-up, with its Cancel.
void RegisterExportAddressLookup() {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
  dialog.rect = {0, 0, 200, 62};
  dialog.fontFace = L"Tahoma";
  dialog.controls = {
      {L"STATIC", 1000, SS_LEFT | WS_VISIBLE, 0, {8, 8, 184, 10}, L""},
      {PROGRESS_CLASSW, 1001, WS_BORDER | WS_VISIBLE, 0, {8, 22, 184, 10}, L""},
      {L"BUTTON", IDCANCEL, static_cast<DWORD>(BS_PUSHBUTTON) | WS_VISIBLE | WS_TABSTOP, 0, {75, 40, 50, 14}, L""},
  };
  qw::RegisterDialogTemplate(490, dialog);
}

}  // namespace

void RegisterSearchAndReportResources() {
  RegisterExportAddressLookup();
  RegisterDevTree();
  RegisterReportPane();
  RegisterRecordSearch();
  RegisterRecordSearchCondition();
  RegisterTimeRange();
  RegisterRecordSearchOptions1078();
  RegisterTrackInFenceSearch();

  RegisterRecordPlayback();
}
