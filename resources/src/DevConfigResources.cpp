// Dialogs of the device configuration: the device login prompt, the GPS
// report interval, the deviation time, the data traffic windows and the fuel
// table editor.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

constexpr DWORD kDevConfigPopup = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
constexpr DWORD kDevConfigTab = WS_TABSTOP | WS_VISIBLE;

qw::DialogTemplate DevConfigDialog(qw::DialogUnitRect rect) {
  qw::DialogTemplate dialog;
  dialog.style = kDevConfigPopup;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

qw::DialogControl DevConfigButton(int id, qw::DialogUnitRect rect) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW) | kDevConfigTab, 0, rect, L""};
}

void RegisterDevUserPrompt() {
  qw::DialogTemplate dialog = DevConfigDialog({0, 0, 210, 118});
  constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | kDevConfigTab;
  constexpr DWORD kCheck = BS_AUTOCHECKBOX | kDevConfigTab;
  dialog.controls = {
      {L"STATIC", 1110, SS_RIGHT | WS_VISIBLE, 0, {8, 30, 52, 8}, L""},
      {L"EDIT", 1012, kEdit, 0, {64, 28, 134, 12}, L""},
      {L"STATIC", 1109, SS_RIGHT | WS_VISIBLE, 0, {8, 48, 52, 8}, L""},
      {L"EDIT", 1013, kEdit | ES_PASSWORD, 0, {64, 46, 134, 12}, L""},
      {L"BUTTON", 1111, kCheck, 0, {64, 64, 134, 10}, L""},
      {L"BUTTON", 1112, kCheck, 0, {64, 78, 134, 10}, L""},
      DevConfigButton(IDOK, {92, 96, 50, 14}),
      DevConfigButton(IDCANCEL, {148, 96, 50, 14}),
  };
  qw::RegisterDialogTemplate(184, dialog);
}

void RegisterIntervalAndDeviation() {
  qw::DialogTemplate interval = DevConfigDialog({0, 0, 200, 84});
  interval.controls = {
      {L"STATIC", 1256, SS_RIGHT | WS_VISIBLE, 0, {6, 32, 70, 8}, L""},
      {L"EDIT", 1196, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | kDevConfigTab, 0, {80, 30, 50, 12}, L""},
      {L"STATIC", 1252, SS_LEFT | WS_VISIBLE, 0, {136, 32, 58, 8}, L""},
      DevConfigButton(IDOK, {84, 62, 50, 14}),
      DevConfigButton(IDCANCEL, {140, 62, 50, 14}),
  };
  qw::RegisterDialogTemplate(242, interval);

  qw::DialogTemplate deviation = DevConfigDialog({0, 0, 200, 84});
  deviation.controls = {
      {L"STATIC", 1555, SS_RIGHT | WS_VISIBLE, 0, {6, 32, 90, 8}, L""},
      {L"EDIT", 1000, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | kDevConfigTab, 0, {100, 30, 40, 12}, L""},
      DevConfigButton(1199, {84, 62, 50, 14}),
      DevConfigButton(1554, {140, 62, 50, 14}),
  };
  qw::RegisterDialogTemplate(416, deviation);
}

qw::DialogControl DevConfigText(int id, qw::DialogUnitRect rect, DWORD align = SS_LEFT) {
  return {L"STATIC", id, static_cast<DWORD>(align | WS_VISIBLE), 0, rect, L""};
}

qw::DialogControl DevConfigEdit(int id, qw::DialogUnitRect rect, DWORD extra = 0) {
  return {L"EDIT", id, static_cast<DWORD>(ES_AUTOHSCROLL | WS_BORDER | kDevConfigTab | extra), 0, rect, L""};
}

qw::DialogControl DevConfigGroup(int id, qw::DialogUnitRect rect) {
  return {L"BUTTON", id, BS_GROUPBOX | WS_VISIBLE, 0, rect, L""};
}

void RegisterTrafficWindows() {
  constexpr DWORD kReadOnly = ES_READONLY;
  constexpr DWORD kCheck = BS_AUTOCHECKBOX | kDevConfigTab;
  qw::DialogTemplate config = DevConfigDialog({0, 0, 340, 292});
  config.controls = {
      DevConfigGroup(1283, {8, 22, 324, 60}),
      DevConfigText(1273, {14, 36, 64, 8}, SS_RIGHT), DevConfigEdit(1000, {80, 34, 50, 12}, kReadOnly),
      DevConfigText(1288, {132, 36, 14, 8}),
      DevConfigText(1274, {148, 36, 100, 8}, SS_RIGHT), DevConfigEdit(1001, {250, 34, 50, 12}, kReadOnly),
      DevConfigText(1289, {302, 36, 24, 8}),
      DevConfigText(1275, {14, 56, 64, 8}, SS_RIGHT), DevConfigEdit(1002, {80, 54, 50, 12}, kReadOnly),
      DevConfigText(1290, {132, 56, 14, 8}),
      DevConfigText(1261, {148, 56, 100, 8}, SS_RIGHT), DevConfigEdit(1004, {250, 54, 50, 12}, kReadOnly),
      DevConfigText(1284, {302, 56, 24, 8}),
      DevConfigGroup(1286, {8, 88, 324, 80}),
      DevConfigText(1280, {14, 102, 64, 8}, SS_RIGHT),
      {L"COMBOBOX", 1281, CBS_DROPDOWNLIST | WS_VSCROLL | kDevConfigTab, 0, {80, 100, 60, 60}, L""},
      DevConfigText(1278, {148, 102, 100, 8}, SS_RIGHT), DevConfigEdit(1007, {250, 100, 50, 12}, ES_NUMBER),
      DevConfigText(1285, {302, 102, 24, 8}),
      DevConfigText(1276, {14, 122, 64, 8}, SS_RIGHT), DevConfigEdit(1005, {80, 120, 50, 12}, ES_NUMBER),
      DevConfigText(1294, {132, 122, 14, 8}),
      DevConfigText(1279, {148, 122, 100, 8}, SS_RIGHT), DevConfigEdit(1006, {250, 120, 50, 12}, ES_NUMBER),
      DevConfigText(1292, {302, 122, 24, 8}),
      DevConfigText(1282, {14, 146, 312, 16}),
      DevConfigGroup(1405, {8, 174, 324, 60}),
      {L"BUTTON", 1403, kCheck, 0, {14, 188, 120, 10}, L""},
      DevConfigText(1262, {138, 189, 120, 8}, SS_RIGHT), DevConfigEdit(1008, {262, 187, 30, 12}, ES_NUMBER),
      {L"BUTTON", 1404, kCheck, 0, {14, 210, 120, 10}, L""},
      DevConfigText(1277, {138, 211, 120, 8}, SS_RIGHT), DevConfigEdit(1009, {262, 209, 30, 12}, ES_NUMBER),
      DevConfigButton(1015, {8, 244, 60, 14}),
      DevConfigButton(1014, {72, 244, 60, 14}),
      DevConfigButton(IDOK, {168, 266, 50, 14}),
      DevConfigButton(3, {224, 266, 50, 14}),
      DevConfigButton(IDCANCEL, {280, 266, 50, 14}),
  };
  // The correct and clear buttons start hidden.
  for (auto& control : config.controls) {
    if (control.id == 1015 || control.id == 1014) control.style &= ~static_cast<DWORD>(WS_VISIBLE);
  }
  qw::RegisterDialogTemplate(237, config);

  qw::DialogTemplate adjust = DevConfigDialog({0, 0, 200, 84});
  adjust.controls = {
      DevConfigText(1304, {6, 32, 80, 8}, SS_RIGHT),
      DevConfigEdit(1000, {90, 30, 60, 12}),
      DevConfigText(1305, {154, 32, 30, 8}),
      DevConfigButton(IDOK, {84, 62, 50, 14}),
      DevConfigButton(IDCANCEL, {140, 62, 50, 14}),
  };
  qw::RegisterDialogTemplate(258, adjust);

  qw::DialogTemplate statistic = DevConfigDialog({0, 0, 400, 260});
  statistic.controls = {
      {WC_LISTVIEWW, 1104, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | kDevConfigTab, 0, {8, 24, 384, 200}, L""},
      DevConfigText(1287, {8, 232, 200, 8}),
      DevConfigButton(1089, {230, 238, 50, 14}),
      DevConfigButton(IDOK, {286, 238, 50, 14}),
      DevConfigButton(IDCANCEL, {342, 238, 50, 14}),
  };
  qw::RegisterDialogTemplate(253, statistic);
}

void RegisterFuelTableWindows() {
  qw::DialogTemplate page;
  page.style = WS_CHILD | WS_CLIPCHILDREN | DS_SETFONT | DS_CONTROL;
  page.rect = {0, 0, 300, 250};
  page.fontFace = L"Tahoma";
  page.controls = {
      {WC_LISTVIEWW, 1257, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | kDevConfigTab, 0,
       {0, 0, 300, 180}, L""},
      DevConfigText(1469, {6, 190, 60, 8}, SS_RIGHT),
      DevConfigEdit(1001, {70, 188, 40, 12}, ES_NUMBER),
      DevConfigText(1471, {114, 190, 30, 8}),
      DevConfigText(1256, {150, 190, 40, 8}, SS_RIGHT),
      DevConfigEdit(1196, {194, 188, 30, 12}, ES_NUMBER),
      DevConfigText(1472, {228, 190, 60, 8}),
      DevConfigText(1252, {6, 206, 288, 8}),
      DevConfigButton(1451, {4, 226, 50, 14}),
      DevConfigButton(1004, {58, 226, 50, 14}),
      DevConfigButton(1014, {112, 226, 76, 14}),
      DevConfigButton(IDOK, {192, 226, 50, 14}),
      DevConfigButton(IDCANCEL, {246, 226, 50, 14}),
  };
  qw::RegisterDialogTemplate(357, page);

  qw::RegisterDialogTemplate(359, DevConfigDialog({0, 0, 400, 300}));

  qw::DialogTemplate point = DevConfigDialog({0, 0, 190, 100});
  point.controls = {
      DevConfigText(1470, {6, 32, 70, 8}, SS_RIGHT),
      DevConfigEdit(1000, {80, 30, 90, 12}),
      DevConfigText(1469, {6, 52, 70, 8}, SS_RIGHT),
      DevConfigEdit(1001, {80, 50, 90, 12}),
      DevConfigButton(IDOK, {74, 76, 50, 14}),
      DevConfigButton(IDCANCEL, {130, 76, 50, 14}),
  };
  qw::RegisterDialogTemplate(360, point);
}

void RegisterParameterWindows() {
  qw::DialogTemplate parameters = DevConfigDialog({0, 0, 373, 289});
  parameters.controls = {
      {L"STATIC", 1198, SS_LEFT | WS_VISIBLE, 0, {6, 26, 361, 206}, L""},
      DevConfigText(1201, {6, 236, 361, 8}),
      DevConfigText(1170, {6, 250, 361, 8}),
      DevConfigButton(1089, {6, 266, 50, 14}),
      DevConfigButton(1090, {60, 266, 50, 14}),
      DevConfigButton(1004, {165, 266, 110, 14}),
      DevConfigButton(1005, {279, 266, 42, 14}),
      DevConfigButton(IDCANCEL, {325, 266, 42, 14}),
  };
  qw::RegisterDialogTemplate(214, parameters);

  qw::DialogTemplate picker = DevConfigDialog({0, 0, 212, 276});
  picker.controls = {
      DevConfigText(1592, {6, 26, 200, 12}),
      {WC_TREEVIEWW, 1001, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | kDevConfigTab,
       0, {6, 42, 200, 206}, L""},
      DevConfigButton(IDOK, {52, 254, 50, 14}),
      DevConfigButton(IDCANCEL, {110, 254, 50, 14}),
  };
  qw::RegisterDialogTemplate(216, picker);
}

void RegisterMotionDetectWindow() {
  constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | kDevConfigTab;
  qw::DialogTemplate motion = DevConfigDialog({0, 0, 340, 292});
  motion.controls = {
      DevConfigText(1278, {10, 24, 320, 8}),
      {L"STATIC", 1003, SS_NOTIFY | WS_VISIBLE, 0, {10, 36, 320, 200}, L""},
      DevConfigText(1274, {10, 250, 40, 8}, SS_RIGHT),
      {L"COMBOBOX", 1276, kList, 0, {54, 248, 70, 60}, L""},
      DevConfigText(1275, {130, 250, 50, 8}, SS_RIGHT),
      {L"COMBOBOX", 1053, kList, 0, {184, 248, 70, 60}, L""},
      DevConfigText(1277, {10, 276, 150, 8}),
      DevConfigButton(3, {166, 272, 50, 14}),
      DevConfigButton(IDOK, {222, 272, 50, 14}),
      DevConfigButton(IDCANCEL, {278, 272, 50, 14}),
  };
  qw::RegisterDialogTemplate(251, motion);
}


// The multi-device parameter window.
void RegisterMultiDeviceWindow() {
  qw::DialogTemplate dialog = DevConfigDialog({0, 0, 480, 280});
  dialog.controls = {
      {WC_LISTVIEWW, 1104, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | kDevConfigTab, 0, {6, 26, 468, 160}, L""},
      {L"BUTTON", 1202, static_cast<DWORD>(BS_AUTORADIOBUTTON) | kDevConfigTab, 0, {14, 202, 200, 10}, L""},
      {L"BUTTON", 1203, static_cast<DWORD>(BS_AUTORADIOBUTTON) | kDevConfigTab, 0, {230, 202, 200, 10}, L""},
      DevConfigGroup(1204, {6, 190, 468, 28}),
      DevConfigText(1170, {6, 224, 468, 8}),
      DevConfigButton(1092, {6, 256, 120, 14}),
      DevConfigButton(1161, {130, 256, 56, 14}),
      DevConfigButton(1090, {190, 256, 56, 14}),
      DevConfigButton(1199, {358, 256, 56, 14}),
      DevConfigButton(IDCANCEL, {418, 256, 56, 14}),
  };
  qw::RegisterDialogTemplate(215, dialog);
}

}  // namespace

void RegisterDevConfigResources() {
  RegisterParameterWindows();
  RegisterMotionDetectWindow();
  RegisterFuelTableWindows();
  RegisterDevUserPrompt();
  RegisterIntervalAndDeviation();
  RegisterTrafficWindows();
  RegisterMultiDeviceWindow();
}
