// Dialogs of the alarms: the recent vehicle alarms pop-up and the alarm
// handling window.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

// The event pane: its header buttons and check box, and the lists that its
// tab control shows one at a time (placed by the pane).
void RegisterEventPane() {
  qw::DialogTemplate pane;
  pane.style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | DS_SETFONT;
  pane.rect = {0, 0, 400, 100};
  pane.fontFace = L"Tahoma";
  for (int id : {1014, 1017, 1018}) {
    pane.controls.push_back({L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW) | WS_TABSTOP, 0, {0, 0, 44, 12}, L""});
  }
  pane.controls.push_back({L"BUTTON", 1401, BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP, 0, {0, 0, 60, 10}, L""});
  constexpr DWORD kReport = LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP;
  const struct {
    int id;
    DWORD style;
  } lists[] = {{1046, kReport | LVS_OWNERDATA | LVS_SINGLESEL}, {1232, kReport | LVS_OWNERDATA},
               {1043, kReport}, {1044, kReport}, {1045, kReport | LVS_SINGLESEL}, {1047, kReport | LVS_SINGLESEL},
               {1621, kReport | LVS_SINGLESEL}, {1625, kReport | LVS_SINGLESEL}};
  for (const auto& list : lists) pane.controls.push_back({WC_LISTVIEWW, list.id, list.style, 0, {0, 20, 400, 80}, L""});
  for (int id : {1350, 1352, 1353, 1354, 1355}) {
    pane.controls.push_back({L"STATIC", id, static_cast<DWORD>(SS_LEFT | SS_NOPREFIX), 0, {0, 0, 40, 8}, L""});
  }
  qw::RegisterDialogTemplate(173, pane);
}

constexpr DWORD kAlarmPopupStyle = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
constexpr DWORD kAlarmTab = WS_TABSTOP | WS_VISIBLE;

qw::DialogTemplate AlarmPopup(qw::DialogUnitRect rect) {
  qw::DialogTemplate dialog;
  dialog.style = kAlarmPopupStyle;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

qw::DialogControl AlarmTextButton(int id, qw::DialogUnitRect rect) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW) | kAlarmTab, 0, rect, L""};
}

// The detail text in its frame, the position in the queue at the lower left
// and the row of five buttons (the window lays them out at its foot). The
// position lies above the buttons' row: over it, its repaint would wipe the
// buttons it covers.
void RegisterAlarmDealWindow() {
  qw::DialogTemplate dialog = AlarmPopup({0, 0, 260, 202});
  constexpr DWORD kDetail = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | kAlarmTab;
  dialog.controls = {
      {L"BUTTON", 1580, BS_GROUPBOX | WS_VISIBLE, 0, {6, 22, 248, 134}, L""},
      {L"EDIT", 1000, kDetail, 0, {12, 34, 236, 116}, L""},
      {L"STATIC", 1055, SS_LEFT | WS_VISIBLE, 0, {8, 162, 140, 8}, L""},
      AlarmTextButton(1082, {0, 166, 44, 14}),
      AlarmTextButton(1217, {0, 166, 44, 14}),
      AlarmTextButton(1231, {0, 166, 44, 14}),
      AlarmTextButton(1007, {0, 166, 44, 14}),
      AlarmTextButton(1111, {0, 166, 44, 14}),
  };
  qw::RegisterDialogTemplate(455, dialog);
}

qw::DialogControl AlarmLabel(int id, qw::DialogUnitRect rect, DWORD extra = WS_VISIBLE) {
  return {L"STATIC", id, static_cast<DWORD>(SS_LEFT | SS_NOPREFIX) | extra, 0, rect, L""};
}

// The picture over most of the window, the alarm's texts under it and the
// four buttons at the lower right.
void RegisterAlarmPictureWindow() {
  qw::DialogTemplate dialog = AlarmPopup({0, 0, 360, 282});
  dialog.controls = {
      {L"STATIC", 1395, SS_NOTIFY | WS_VISIBLE | WS_BORDER, 0, {8, 22, 344, 186}, L""},
      AlarmLabel(1252, {8, 212, 344, 8}),
      AlarmLabel(1501, {8, 224, 56, 8}),
      AlarmLabel(1453, {66, 224, 286, 8}),
      AlarmLabel(1502, {8, 236, 56, 8}),
      AlarmLabel(1504, {66, 236, 286, 8}),
      AlarmLabel(1503, {8, 248, 56, 8}, 0),
      AlarmLabel(1505, {66, 248, 286, 8}, 0),
      AlarmLabel(1506, {8, 248, 56, 8}),
      AlarmLabel(1507, {66, 248, 286, 8}),
      AlarmLabel(1396, {8, 264, 60, 8}),
      AlarmTextButton(1004, {146, 261, 48, 14}),
      AlarmTextButton(IDOK, {198, 261, 48, 14}),
      AlarmTextButton(1089, {250, 261, 48, 14}),
      AlarmTextButton(IDCANCEL, {302, 261, 48, 14}),
  };
  qw::RegisterDialogTemplate(312, dialog);
}

// The shield page: the check tree over the page, OK and Cancel under it; it
// lives inside the pop-up that hosts it, whose keys walk its controls.
void RegisterAlarmShieldPage() {
  qw::DialogTemplate dialog;
  dialog.style = WS_CHILD | WS_CLIPCHILDREN | DS_SETFONT | DS_CONTROL;
  dialog.rect = {0, 0, 220, 262};
  dialog.fontFace = L"Tahoma";
  constexpr DWORD kTree = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES | TVS_SHOWSELALWAYS |
                          WS_BORDER | kAlarmTab;
  dialog.controls = {
      {WC_TREEVIEWW, 1221, kTree, 0, {0, 0, 220, 236}, L""},
      AlarmTextButton(IDOK, {106, 243, 50, 14}),
      AlarmTextButton(IDCANCEL, {162, 243, 50, 14}),
  };
  qw::RegisterDialogTemplate(254, dialog);
}

// The ADAS pane holds its frames; a frame shows its number at the top left,
// the six texts beside it and the picture in its lower half.
void RegisterAdasPane() {
  qw::DialogTemplate pane;
  pane.style = WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | DS_SETFONT;
  pane.rect = {0, 0, 200, 300};
  pane.fontFace = L"Tahoma";
  qw::RegisterDialogTemplate(470, pane);

  qw::DialogTemplate frame;
  frame.style = WS_CHILD | WS_CLIPCHILDREN | WS_BORDER | DS_SETFONT;
  frame.rect = {0, 0, 200, 160};
  frame.fontFace = L"Tahoma";
  frame.controls = {
      AlarmLabel(1353, {2, 2, 196, 156}),
      AlarmLabel(1558, {16, 4, 180, 8}),
      AlarmLabel(1616, {16, 14, 180, 8}),
      AlarmLabel(1256, {16, 24, 180, 8}),
      AlarmLabel(1505, {16, 34, 180, 8}),
      AlarmLabel(1617, {16, 44, 180, 8}),
      AlarmLabel(1618, {16, 54, 180, 8}),
      {L"STATIC", 1614, SS_BITMAP | WS_VISIBLE, 0, {2, 78, 190, 72}, L""},
  };
  qw::RegisterDialogTemplate(471, frame);
}


// The alarm linkage page: the arming period and the four buttons in a band
// at the top (the page lays them out), the table under them.
void RegisterLinkageAlarmPage() {
  qw::DialogTemplate dialog;
  dialog.style = WS_CHILD | WS_CLIPCHILDREN | DS_SETFONT;
  dialog.rect = {0, 0, 520, 260};
  dialog.fontFace = L"Tahoma";
  constexpr DWORD kTable = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | kAlarmTab;
  constexpr DWORD kPicker = DTS_TIMEFORMAT | DTS_UPDOWN | kAlarmTab;
  dialog.controls = {
      {WC_LISTVIEWW, 1257, kTable, 0, {0, 26, 520, 234}, L""},
      AlarmLabel(1528, {0, 0, 60, 8}),
      {DATETIMEPICK_CLASSW, 1525, kPicker, 0, {0, 0, 58, 13}, L""},
      AlarmLabel(1527, {0, 0, 14, 8}),
      {DATETIMEPICK_CLASSW, 1526, kPicker, 0, {0, 0, 58, 13}, L""},
      AlarmTextButton(1004, {0, 0, 50, 14}),
      AlarmTextButton(1005, {0, 0, 90, 14}),
      AlarmTextButton(1006, {0, 0, 60, 14}),
      AlarmTextButton(1007, {0, 0, 60, 14}),
      {L"BUTTON", 1410, BS_AUTOCHECKBOX | kAlarmTab, 0, {0, 0, 50, 10}, L""},
  };
  qw::RegisterDialogTemplate(409, dialog);
}

// The alarm linkage set-up: the vehicle tree on the left; the alarm type, the
// linkage frame with its three channel groups, the arming period, the note
// and the four buttons on the right.
qw::DialogControl SetupCheck(int id, qw::DialogUnitRect rect) {
  return {L"BUTTON", id, BS_AUTOCHECKBOX | kAlarmTab, 0, rect, L""};
}

qw::DialogControl SetupEdit(int id, qw::DialogUnitRect rect) {
  return {L"EDIT", id, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | kAlarmTab, 0, rect, L""};
}

qw::DialogControl SetupRange(qw::DialogUnitRect rect, const wchar_t* text) {
  qw::DialogControl label = AlarmLabel(-1, rect);
  label.text = text;
  return label;
}

void AddSetupChannels(qw::DialogTemplate* dialog, int firstId, int top) {
  for (int i = 0; i < 12; ++i) {
    dialog->controls.push_back(SetupCheck(firstId + i, {152 + (i % 6) * 56, top + (i / 6) * 11, 54, 10}));
  }
}

void RegisterAlarmSetupWindow() {
  qw::DialogTemplate dialog = AlarmPopup({0, 0, 496, 300});
  constexpr DWORD kTree = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | kAlarmTab;
  constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | kAlarmTab;
  constexpr DWORD kPicker = DTS_TIMEFORMAT | DTS_UPDOWN | kAlarmTab;
  dialog.controls = {
      {WC_TREEVIEWW, 1004, kTree, 0, {6, 24, 134, 268}, L""},
      AlarmLabel(1033, {146, 26, 56, 8}),
      {L"COMBOBOX", 1230, kDropList, 0, {204, 24, 180, 120}, L""},
      {L"BUTTON", 1203, static_cast<DWORD>(BS_GROUPBOX) | WS_VISIBLE, 0, {146, 40, 344, 178}, L""},
      SetupCheck(1197, {152, 52, 90, 10}),
      SetupCheck(1199, {246, 52, 122, 10}),
      AlarmLabel(1210, {372, 53, 54, 8}),
      SetupEdit(1122, {428, 51, 22, 12}),
      SetupRange({452, 53, 36, 8}, L"(5~1800s)"),
      AlarmLabel(1213, {0, 0, 40, 8}, 0),
      {L"COMBOBOX", 1117, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, {0, 0, 60, 60}, L""},
      SetupCheck(1201, {152, 90, 100, 10}),
      AlarmLabel(1207, {246, 91, 62, 8}),
      SetupEdit(1123, {310, 89, 22, 12}),
      SetupRange({334, 91, 26, 8}, L"(1~15)"),
      AlarmLabel(1211, {372, 91, 62, 8}),
      SetupEdit(1124, {436, 89, 18, 12}),
      SetupRange({456, 91, 30, 8}, L"(1~30s)"),
      SetupCheck(1208, {152, 128, 100, 10}),
      AlarmLabel(1045, {246, 129, 70, 8}),
      SetupEdit(1121, {318, 127, 26, 12}),
      SetupRange({346, 129, 44, 8}, L"(30~1800s)"),
      SetupCheck(1198, {152, 166, 90, 10}),
      AlarmLabel(1206, {246, 167, 46, 8}),
      {L"COMBOBOX", 1118, kDropList, 0, {294, 165, 96, 100}, L""},
      AlarmTextButton(1135, {394, 164, 44, 14}),
      AlarmTextButton(1089, {442, 164, 44, 14}),
      AlarmLabel(1205, {152, 183, 56, 8}),
      SetupEdit(1120, {210, 181, 20, 12}),
      AlarmLabel(1212, {232, 183, 40, 8}),
      SetupCheck(1202, {152, 200, 104, 10}),
      SetupCheck(1209, {262, 200, 110, 10}),
      SetupCheck(1215, {374, 200, 112, 10}),
      {L"BUTTON", 1030, static_cast<DWORD>(BS_GROUPBOX) | WS_VISIBLE, 0, {146, 222, 344, 30}, L""},
      {DATETIMEPICK_CLASSW, 1125, kPicker, 0, {152, 234, 60, 13}, L""},
      AlarmLabel(1204, {216, 236, 16, 8}),
      {DATETIMEPICK_CLASSW, 1126, kPicker, 0, {234, 234, 60, 13}, L""},
      SetupCheck(1200, {300, 236, 50, 10}),
      AlarmLabel(1085, {146, 256, 344, 16}),
      AlarmTextButton(1051, {146, 276, 50, 14}),
      AlarmTextButton(1194, {200, 276, 96, 14}),
      AlarmTextButton(1052, {300, 276, 70, 14}),
      AlarmTextButton(1053, {374, 276, 70, 14}),
  };
  AddSetupChannels(&dialog, 1410, 64);
  AddSetupChannels(&dialog, 1422, 102);
  AddSetupChannels(&dialog, 1434, 140);
  qw::RegisterDialogTemplate(189, dialog);
}

}  // namespace

void RegisterAlarmResources() {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
  dialog.rect = {0, 0, 282, 170};
  dialog.fontFace = L"Tahoma";
  constexpr DWORD kList = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
  dialog.controls = {{WC_LISTVIEWW, 1612, kList, 0, {1, 20, 280, 140}, L""}};
  qw::RegisterDialogTemplate(469, dialog);

  RegisterEventPane();
  RegisterAlarmDealWindow();
  RegisterAlarmPictureWindow();
  RegisterAlarmShieldPage();
  RegisterAdasPane();
  RegisterLinkageAlarmPage();
  RegisterAlarmSetupWindow();
}
