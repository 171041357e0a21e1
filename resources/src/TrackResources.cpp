// Dialogs of the track replay: the track tab with its replay control and
// info pane, and the local track file chooser.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

void RegisterTrackFileChooser() {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
  dialog.rect = {0, 0, 380, 240};
  dialog.fontFace = L"Tahoma";
  const DWORD button = static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP;
  // The list has no LVS_SINGLESEL, unlike the lists of the area search, so several rows can be
  // selected at once and the reader of the selection has to loop. The three buttons stand 60 units
  // apart and end at 368, in line with the list's inner right side.
  dialog.controls = {
      {WC_LISTVIEWW, 1257, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 0,
       {6, 22, 368, 190}, L""},
      {L"BUTTON", 3, button, 0, {194, 220, 54, 14}, L""},
      {L"BUTTON", IDOK, button, 0, {254, 220, 54, 14}, L""},
      {L"BUTTON", IDCANCEL, button, 0, {314, 220, 54, 14}, L""},
  };
  qw::RegisterDialogTemplate(329, dialog);
}

// Leaves out WS_CLIPCHILDREN, so the parent also paints the area under its controls. The info pane
// and the track pane add that style afterwards; the replay control does not.
qw::DialogTemplate TrackChild(qw::DialogUnitRect rect) {
  qw::DialogTemplate dialog;
  dialog.style = WS_CHILD | WS_CLIPSIBLINGS | DS_SETFONT;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

// The replay control: the search form on top, then mode, display, the two
// sliders and the replay buttons. The vehicle combo is placed over group
// 1249 by the control.
void RegisterTrackBackControl() {
  qw::DialogTemplate dialog = TrackChild({0, 0, 122, 360});
  // A group box is only a frame and a sibling of the controls inside it, not their parent. Hiding
  // or moving the box leaves those controls as they are, so each has to be handled by itself.
  const DWORD group = static_cast<DWORD>(BS_GROUPBOX) | WS_VISIBLE | WS_CLIPSIBLINGS;
  const DWORD label = SS_LEFT | SS_CENTERIMAGE | WS_VISIBLE;
  // SS_LEFT without WS_VISIBLE: statics with this style exist and can be found by id but do not
  // show.
  const DWORD hidden = SS_LEFT;
  const DWORD button = static_cast<DWORD>(BS_PUSHBUTTON) | WS_VISIBLE | WS_TABSTOP;
  const DWORD image = static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP;
  // The two radio buttons exclude each other without any code, because 1366 opens a group with
  // WS_GROUP and no later control starts another. A control with WS_GROUP placed between them
  // would break that.
  const DWORD radio = static_cast<DWORD>(BS_AUTORADIOBUTTON) | WS_VISIBLE | WS_TABSTOP;
  // The same bits as image above. An owner-drawn button keeps no check state of its own, so the
  // control has to remember whether 1410 is on and paint it accordingly.
  const DWORD check = static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP;
  // The bare style gives a date picker. With the time format and up-down styles the same class
  // edits a time, so each moment takes two controls: 1326 with 1325, and 1327 with 1324.
  const DWORD picker = WS_VISIBLE | WS_TABSTOP;
  const DWORD slider = static_cast<DWORD>(TBS_NOTICKS) | WS_VISIBLE | WS_TABSTOP;
  // The date pickers and sliders are common controls whose classes must be registered before the
  // dialog is created. The replay buttons step by 17 units from x = 4, so the seventh starts at
  // 106 and ends at 122, exactly the pane's width: another one needs a new layout. 1140 is hidden
  // in the same place as 1135, so the two can be swapped.
  dialog.controls = {
      {L"BUTTON", 1249, group, 0, {3, 2, 116, 32}, L""},
      {L"EDIT", 1133, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 0, {8, 14, 58, 13}, L""},
      {L"BUTTON", 1015, static_cast<DWORD>(BS_PUSHBUTTON), 0, {68, 14, 47, 13}, L""},
      {L"BUTTON", 1250, group, 0, {3, 38, 116, 70}, L""},
      {L"STATIC", 1323, label, 0, {8, 48, 107, 10}, L""},
      {DATETIMEPICK_CLASSW, 1326, picker, 0, {8, 59, 58, 13}, L""},
      {DATETIMEPICK_CLASSW, 1325, picker | DTS_TIMEFORMAT | DTS_UPDOWN, 0, {68, 59, 47, 13}, L""},
      {L"STATIC", 1070, label, 0, {8, 74, 107, 10}, L""},
      {DATETIMEPICK_CLASSW, 1327, picker, 0, {8, 85, 58, 13}, L""},
      {DATETIMEPICK_CLASSW, 1324, picker | DTS_TIMEFORMAT | DTS_UPDOWN, 0, {68, 85, 47, 13}, L""},
      {L"STATIC", 1043, hidden, 0, {8, 84, 30, 12}, L""},
      {L"STATIC", 1328, hidden, 0, {8, 84, 30, 12}, L""},
      {L"STATIC", 1329, hidden, 0, {8, 84, 30, 12}, L""},
      {L"BUTTON", 1251, group, 0, {3, 112, 116, 62}, L""},
      {L"STATIC", 1312, label, 0, {8, 124, 60, 12}, L""},
      {WC_COMBOBOXW, 1313, CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, 0, {68, 124, 26, 100}, L""},
      {L"STATIC", 1318, label, 0, {96, 124, 20, 12}, L""},
      {L"STATIC", 1316, label, 0, {8, 140, 60, 12}, L""},
      {L"EDIT", 1000, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 0, {68, 140, 20, 12}, L""},
      {L"STATIC", 1319, label, 0, {90, 140, 28, 12}, L""},
      {L"STATIC", 1322, label, 0, {8, 156, 60, 12}, L""},
      {L"EDIT", 1003, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_VISIBLE, 0, {68, 156, 47, 12}, L""},
      {L"BUTTON", 1014, button, 0, {3, 178, 56, 15}, L""},
      {L"BUTTON", 1089, button, 0, {63, 178, 56, 15}, L""},
      {L"BUTTON", 1368, group, 0, {3, 198, 116, 26}, L""},
      {L"BUTTON", 1366, radio | WS_GROUP, 0, {8, 210, 10, 10}, L""},
      {L"STATIC", 1317, label, 0, {20, 209, 40, 12}, L""},
      {L"BUTTON", 1367, radio, 0, {62, 210, 10, 10}, L""},
      {L"STATIC", 1320, label, 0, {74, 209, 42, 12}, L""},
      {L"BUTTON", 1369, group, 0, {3, 228, 116, 26}, L""},
      {L"BUTTON", 1410, check, 0, {8, 239, 107, 12}, L""},
      {L"BUTTON", 1298, static_cast<DWORD>(BS_OWNERDRAW) | WS_TABSTOP, 0, {62, 239, 53, 12}, L""},
      {L"STATIC", 1364, label, 0, {3, 260, 30, 12}, L""},
      {TRACKBAR_CLASSW, 1406, slider, 0, {34, 260, 85, 13}, L""},
      {L"STATIC", 1330, label, 0, {3, 278, 30, 12}, L""},
      {TRACKBAR_CLASSW, 1407, slider, 0, {34, 278, 85, 13}, L""},
      {L"BUTTON", 1135, image, 0, {4, 298, 16, 12}, L""},
      {L"BUTTON", 1140, static_cast<DWORD>(BS_OWNERDRAW), 0, {4, 298, 16, 12}, L""},
      {L"BUTTON", 1062, image, 0, {21, 298, 16, 12}, L""},
      {L"BUTTON", 1063, image, 0, {38, 298, 16, 12}, L""},
      {L"BUTTON", 1217, image, 0, {55, 298, 16, 12}, L""},
      {L"BUTTON", 1005, image, 0, {72, 298, 16, 12}, L""},
      {L"BUTTON", 1230, image, 0, {89, 298, 16, 12}, L""},
      {L"BUTTON", 1004, image, 0, {106, 298, 16, 12}, L""},
      {L"STATIC", 1091, hidden, 0, {0, 0, 1, 1}, L""},
      {L"STATIC", 1090, hidden, 0, {0, 0, 1, 1}, L""},
      {L"STATIC", 1408, hidden, 0, {0, 0, 1, 1}, L""},
      {L"STATIC", 1409, hidden, 0, {0, 0, 1, 1}, L""},
      {L"STATIC", 1537, hidden, 0, {0, 0, 1, 1}, L""},
  };
  qw::RegisterDialogTemplate(285, dialog);
}

// The info pane: three tab buttons down the left edge, the point list
// beside them (the charts take the list's place).
void RegisterTrackInfo() {
  qw::DialogTemplate dialog = TrackChild({0, 0, 500, 120});
  // Added to the base style so that repainting the pane does not flicker over the list that fills
  // most of it.
  dialog.style |= WS_CLIPCHILDREN;
  const DWORD tab = static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP;
  // LVS_OWNERDATA makes 1294 a virtual list: it stores no rows, only a count, and asks the parent
  // for each text through LVN_GETDISPINFO. The style must be present at creation, since it cannot
  // be switched later. The list starts at 41, one unit past the 40-wide tabs, and ends at 500.
  dialog.controls = {
      {L"BUTTON", 1004, tab, 0, {0, 0, 40, 14}, L""},
      {L"BUTTON", 1005, tab, 0, {0, 14, 40, 14}, L""},
      {L"BUTTON", 1006, tab, 0, {0, 28, 40, 14}, L""},
      {WC_LISTVIEWW, 1294, LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_VISIBLE | WS_TABSTOP, 0,
       {41, 0, 459, 120}, L""},
  };
  qw::RegisterDialogTemplate(343, dialog);
}

// Registers an empty container; whatever shows inside it is created as separate windows.
void RegisterTrackPane() {
  qw::DialogTemplate dialog = TrackChild({0, 0, 600, 400});
  dialog.style |= WS_CLIPCHILDREN;
  qw::RegisterDialogTemplate(259, dialog);
}

// The multi-area track search: the vehicle tree on the left (placed by the
// window over the hidden box 1250) above the search button, the area list at
// the top right and the results below it.
void RegisterMultiAreaSearch() {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
  dialog.rect = {0, 0, 560, 346};
  dialog.fontFace = L"Tahoma";
  const DWORD list = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_VISIBLE | WS_TABSTOP;
  // 1250 is never meant to be seen: its rectangle reserves the tree's place, so resizing this
  // entry resizes the tree. The same id is a visible group box in the replay control. Both lists
  // allow one selected row at a time.
  dialog.controls = {
      {L"STATIC", 1250, SS_LEFT, 0, {6, 24, 128, 290}, L""},
      {WC_LISTVIEWW, 1105, list, 0, {140, 24, 414, 110}, L""},
      {WC_LISTVIEWW, 1104, list, 0, {140, 140, 414, 196}, L""},
      {L"BUTTON", IDOK, static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP, 0, {6, 322, 128, 14}, L""},
  };
  qw::RegisterDialogTemplate(461, dialog);
}

// One search area's name, colour, points, time range and description.
void RegisterFenceTime() {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
  dialog.rect = {0, 0, 250, 200};
  dialog.fontFace = L"Tahoma";
  const DWORD label = SS_LEFT | WS_VISIBLE;
  const DWORD edit = ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP;
  // DTS_TIMEFORMAT already contains the up-down bit, so the time pickers here get spin arrows even
  // though DTS_UPDOWN is not named as it is in the replay control.
  const DWORD picker = WS_VISIBLE | WS_TABSTOP;
  const DWORD button = static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP;
  // Rows are 18 units apart, with each field two units above its label to line up the text. 1000
  // and 1001 are read-only and change only through the program, while 1002 and 1003 take typing.
  // 1328 and 1329 are visible labels here but hidden statics in the replay control.
  dialog.controls = {
      {L"STATIC", 1018, label, 0, {10, 26, 56, 10}, L""},
      {L"EDIT", 1002, edit, 0, {70, 24, 170, 13}, L""},
      {L"STATIC", 1383, label, 0, {10, 44, 56, 10}, L""},
      {L"BUTTON", 1004, button, 0, {70, 42, 50, 13}, L""},
      {L"STATIC", 1379, label, 0, {10, 62, 56, 10}, L""},
      {L"EDIT", 1000, edit | ES_READONLY, 0, {70, 60, 170, 13}, L""},
      {L"STATIC", 1380, label, 0, {10, 80, 56, 10}, L""},
      {L"EDIT", 1001, edit | ES_READONLY, 0, {70, 78, 170, 13}, L""},
      {L"STATIC", 1328, label, 0, {10, 98, 56, 10}, L""},
      {DATETIMEPICK_CLASSW, 1326, picker, 0, {70, 96, 84, 13}, L""},
      {DATETIMEPICK_CLASSW, 1325, picker | DTS_TIMEFORMAT, 0, {158, 96, 82, 13}, L""},
      {L"STATIC", 1329, label, 0, {10, 116, 56, 10}, L""},
      {DATETIMEPICK_CLASSW, 1327, picker, 0, {70, 114, 84, 13}, L""},
      {DATETIMEPICK_CLASSW, 1324, picker | DTS_TIMEFORMAT, 0, {158, 114, 82, 13}, L""},
      {L"STATIC", 1381, label, 0, {10, 134, 56, 10}, L""},
      {L"EDIT", 1003, edit, 0, {70, 132, 170, 13}, L""},
      {L"BUTTON", IDOK, button, 0, {70, 164, 60, 15}, L""},
      {L"BUTTON", IDCANCEL, button, 0, {150, 164, 60, 15}, L""},
  };
  qw::RegisterDialogTemplate(462, dialog);
}

}  // namespace

// None of these steps uses the result of another, so they can run in any order; each has its own
// template number.
void RegisterTrackResources() {
  RegisterTrackFileChooser();
  RegisterTrackBackControl();
  RegisterTrackInfo();
  RegisterTrackPane();
  RegisterMultiAreaSearch();
  RegisterFenceTime();
}
