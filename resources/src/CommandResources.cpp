// Dialogs of the device commands: the text and port-data window, the
// dispatch and SMS windows, the control password
// and business period prompts, the transparent data window, the preset text list with its editor,
// the SMS command windows, the task event window and the windows that send files and upgrades to devices.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

constexpr DWORD kPopupStyle = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT | DS_CENTER;
constexpr DWORD kTab = WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kMultiLine = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER;

qw::DialogTemplate PopupDialog(qw::DialogUnitRect rect) {
  qw::DialogTemplate dialog;
  dialog.style = kPopupStyle;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

qw::DialogControl Text(int id, qw::DialogUnitRect rect) { return {L"STATIC", id, SS_LEFT | WS_VISIBLE, 0, rect, L""}; }

qw::DialogControl PictureButton(int id, qw::DialogUnitRect rect, DWORD extra = kTab) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW) | extra, 0, rect, L""};
}

void RegisterCmdSend() {
  qw::DialogTemplate dialog = PopupDialog({0, 0, 320, 230});
  dialog.controls = {
      Text(1106, {8, 24, 200, 8}),
      {L"EDIT", 1001, kMultiLine | ES_READONLY | WS_VISIBLE, 0, {8, 34, 206, 104}, L""},
      Text(1105, {8, 144, 200, 8}),
      {L"EDIT", 1000, kMultiLine | kTab, 0, {8, 154, 206, 48}, L""},
      {WC_LISTVIEWW, 1104, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | kTab, 0, {220, 24, 92, 178}, L""},
      PictureButton(IDOK, {148, 208, 50, 14}),
      PictureButton(1004, {198, 208, 12, 14}, WS_TABSTOP),
      PictureButton(IDCANCEL, {262, 208, 50, 14}),
  };
  qw::RegisterDialogTemplate(180, dialog);
}

void RegisterDispatch() {
  qw::DialogTemplate dialog = PopupDialog({0, 0, 300, 220});
  dialog.controls = {
      Text(1106, {8, 24, 150, 8}),
      {L"EDIT", 1001, kMultiLine | ES_READONLY | WS_VISIBLE, 0, {8, 34, 150, 100}, L""},
      Text(1105, {8, 140, 150, 8}),
      {L"EDIT", 1000, kMultiLine | kTab, 0, {8, 150, 150, 44}, L""},
      {WC_LISTVIEWW, 1104, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | kTab, 0, {164, 24, 128, 170}, L""},
      PictureButton(IDOK, {188, 200, 50, 14}),
      PictureButton(IDCANCEL, {242, 200, 50, 14}),
  };
  qw::RegisterDialogTemplate(311, dialog);
}

void RegisterSms() {
  qw::DialogTemplate dialog = PopupDialog({0, 0, 336, 220});
  dialog.controls = {
      {L"STATIC", 1106, SS_LEFT | WS_VISIBLE, 0, {8, 24, 120, 8}, L"记录窗口:"},
      {L"EDIT", 1001, kMultiLine | ES_READONLY | WS_VISIBLE, 0, {8, 34, 136, 100}, L""},
      {L"STATIC", 1105, SS_LEFT | WS_VISIBLE, 0, {8, 140, 120, 8}, L"发送窗口:"},
      {L"EDIT", 1000, kMultiLine | kTab, 0, {8, 150, 136, 44}, L""},
      {WC_LISTVIEWW, 1104, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | kTab, 0, {150, 24, 178, 170}, L""},
      PictureButton(IDOK, {224, 200, 50, 14}),
      PictureButton(IDCANCEL, {278, 200, 50, 14}),
  };
  qw::RegisterDialogTemplate(314, dialog);
}

void RegisterPrompts() {
  qw::DialogTemplate password = PopupDialog({0, 0, 202, 88});
  password.controls = {
      {L"STATIC", 1109, SS_RIGHT | WS_VISIBLE, 0, {8, 32, 46, 8}, L""},
      {L"EDIT", 1013, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | kTab, 0, {58, 30, 132, 12}, L""},
      Text(1019, {12, 50, 180, 8}),
      PictureButton(IDOK, {84, 68, 50, 14}),
      PictureButton(IDCANCEL, {140, 68, 50, 14}),
  };
  qw::RegisterDialogTemplate(250, password);

  constexpr DWORD kPicker = DTS_SHORTDATEFORMAT | kTab;
  qw::DialogTemplate period = PopupDialog({0, 0, 220, 100});
  period.controls = {
      {L"STATIC", -1, SS_LEFT | WS_VISIBLE, 0, {8, 31, 40, 8}, L"开始时间"},
      {DATETIMEPICK_CLASSW, 1222, kPicker, 0, {50, 28, 80, 13}, L""},
      {DATETIMEPICK_CLASSW, 1224, DTS_TIMEFORMAT | kTab, 0, {134, 28, 78, 13}, L""},
      {L"STATIC", -1, SS_LEFT | WS_VISIBLE, 0, {8, 51, 40, 8}, L"结束时间"},
      {DATETIMEPICK_CLASSW, 1223, kPicker, 0, {50, 48, 80, 13}, L""},
      {DATETIMEPICK_CLASSW, 1225, DTS_TIMEFORMAT | kTab, 0, {134, 48, 78, 13}, L""},
      {L"BUTTON", 1199, BS_DEFPUSHBUTTON | kTab, 0, {106, 76, 50, 14}, L"确认"},
      {L"BUTTON", 1554, BS_PUSHBUTTON | kTab, 0, {162, 76, 50, 14}, L"取消"},
  };
  qw::RegisterDialogTemplate(459, period);
}

void RegisterDataTrans() {
  qw::DialogTemplate dialog = PopupDialog({0, 0, 280, 200});
  dialog.controls = {
      {L"EDIT", 1664, kMultiLine | ES_READONLY | WS_VISIBLE, 0, {8, 24, 264, 120}, L""},
      {L"STATIC", 1561, SS_LEFT | WS_VISIBLE, 0, {8, 150, 100, 8}, L"发送窗口"},
      {L"EDIT", 1678, ES_AUTOHSCROLL | WS_BORDER | kTab, 0, {8, 160, 264, 13}, L""},
      {L"BUTTON", 1661, static_cast<DWORD>(BS_OWNERDRAW) | kTab, 0, {168, 180, 50, 14}, L"发送"},
      {L"BUTTON", 1004, static_cast<DWORD>(BS_OWNERDRAW) | kTab, 0, {222, 180, 50, 14}, L"关闭"},
  };
  qw::RegisterDialogTemplate(482, dialog);
}

void RegisterPresetTexts() {
  qw::DialogTemplate list = PopupDialog({0, 0, 230, 178});
  list.controls = {
      Text(1252, {8, 24, 214, 8}),
      {WC_LISTVIEWW, 1257, LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | kTab, 0,
       {8, 36, 214, 112}, L""},
      PictureButton(1451, {64, 154, 50, 14}),
      PictureButton(1452, {118, 154, 50, 14}),
      PictureButton(1004, {172, 154, 50, 14}),
  };
  qw::RegisterDialogTemplate(349, list);

  qw::DialogTemplate editor = PopupDialog({0, 0, 220, 112});
  editor.controls = {
      {L"EDIT", 1432, kMultiLine | kTab, 0, {8, 24, 204, 60}, L""},
      PictureButton(IDOK, {108, 90, 50, 14}),
      PictureButton(IDCANCEL, {162, 90, 50, 14}),
  };
  qw::RegisterDialogTemplate(350, editor);
}

constexpr DWORD kReport = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | kTab;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | kTab;
constexpr DWORD kDigits = ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | kTab;

qw::DialogControl Group(int id, qw::DialogUnitRect rect) {
  return {L"BUTTON", id, BS_GROUPBOX | WS_VISIBLE, 0, rect, L""};
}

qw::DialogControl Edit(int id, qw::DialogUnitRect rect, DWORD style = ES_AUTOHSCROLL | WS_BORDER | kTab) {
  return {L"EDIT", id, style, 0, rect, L""};
}

void RegisterEquipmentPromote() {
  qw::DialogTemplate dialog = PopupDialog({0, 0, 400, 262});
  dialog.controls = {
      Text(1049, {8, 25, 40, 8}),
      Edit(1000, {50, 23, 272, 12}, ES_AUTOHSCROLL | WS_BORDER | WS_DISABLED | WS_VISIBLE),
      PictureButton(1004, {328, 22, 64, 14}),
      Text(1606, {8, 43, 40, 8}),
      {L"COMBOBOX", 1597, kDropList, 0, {50, 41, 100, 60}, L""},
      Text(1162, {158, 43, 234, 8}),
      {WC_LISTVIEWW, 1157, kReport, 0, {8, 58, 384, 156}, L""},
      Text(1163, {8, 220, 260, 8}),
      Text(1539, {8, 232, 260, 8}),
      PictureButton(1014, {280, 238, 54, 14}),
      PictureButton(IDCANCEL, {338, 238, 54, 14}),
  };
  qw::RegisterDialogTemplate(212, dialog);
}

void RegisterSendFileToDev() {
  qw::DialogTemplate dialog = PopupDialog({0, 0, 360, 244});
  dialog.controls = {
      Text(1477, {8, 25, 50, 8}),
      {L"COMBOBOX", 1478, kDropList, 0, {60, 23, 100, 60}, L""},
      Edit(1000, {8, 41, 276, 12}, ES_AUTOHSCROLL | WS_BORDER | WS_DISABLED | WS_VISIBLE),
      PictureButton(1004, {290, 40, 62, 14}),
      {WC_LISTVIEWW, 1041, kReport, 0, {8, 58, 344, 132}, L""},
      Text(1163, {8, 194, 344, 8}),
      Text(1506, {8, 206, 344, 8}),
      PictureButton(IDOK, {244, 220, 52, 14}),
      PictureButton(IDCANCEL, {300, 220, 52, 14}),
  };
  qw::RegisterDialogTemplate(373, dialog);
}

void RegisterDevUpgrade() {
  qw::DialogTemplate dialog = PopupDialog({0, 0, 360, 262});
  dialog.controls = {
      Edit(1000, {8, 24, 276, 12}, ES_AUTOHSCROLL | WS_BORDER | WS_DISABLED | WS_VISIBLE),
      PictureButton(1004, {290, 23, 62, 14}),
      {WC_LISTVIEWW, 1414, kReport | LVS_SINGLESEL, 0, {8, 42, 344, 64}, L""},
      {WC_LISTVIEWW, 1041, kReport, 0, {8, 112, 344, 104}, L""},
      Text(1163, {8, 222, 344, 8}),
      {L"STATIC", 1477, SS_LEFT, 0, {8, 236, 50, 8}, L""},
      {L"COMBOBOX", 1478, CBS_DROPDOWNLIST | WS_VSCROLL, 0, {60, 234, 80, 60}, L""},
      {L"STATIC", 1506, SS_LEFT, 0, {8, 248, 200, 8}, L""},
      PictureButton(IDOK, {244, 238, 52, 14}),
      PictureButton(IDCANCEL, {300, 238, 52, 14}),
  };
  qw::RegisterDialogTemplate(392, dialog);
}

// The parameters of the three commands share one place; only the chosen
// command's show.
void RegisterDevSendMessage() {
  qw::DialogTemplate dialog = PopupDialog({0, 0, 300, 240});
  dialog.controls = {
      {WC_LISTVIEWW, 1104, kReport, 0, {8, 24, 110, 190}, L""},
      Group(1228, {124, 22, 168, 30}),
      Text(1214, {132, 35, 40, 8}),
      {L"COMBOBOX", 1216, kDropList, 0, {176, 33, 108, 60}, L""},
      Group(1266, {124, 56, 168, 50}),
      Text(1217, {132, 70, 62, 8}),
      Edit(1000, {196, 68, 88, 12}, kDigits),
      Text(1218, {132, 86, 62, 8}),
      Edit(1001, {196, 84, 88, 12}, kDigits),
      Text(1219, {132, 70, 62, 8}),
      Edit(1002, {196, 68, 88, 12}),
      Text(1220, {132, 86, 62, 8}),
      Edit(1003, {196, 84, 88, 12}, kDigits),
      Text(1221, {132, 70, 62, 8}),
      {L"COMBOBOX", 1222, kDropList, 0, {196, 68, 88, 60}, L""},
      Group(1229, {124, 110, 168, 50}),
      {L"BUTTON", 1212, BS_AUTOCHECKBOX | kTab, 0, {132, 123, 150, 10}, L""},
      Text(1213, {132, 141, 62, 8}),
      Edit(1005, {196, 139, 88, 12}, kDigits),
      Text(1265, {124, 166, 168, 20}),
      PictureButton(3, {124, 196, 52, 14}),
      PictureButton(IDOK, {182, 196, 52, 14}),
      PictureButton(IDCANCEL, {240, 196, 52, 14}),
  };
  qw::RegisterDialogTemplate(217, dialog);

  qw::DialogTemplate one = PopupDialog({0, 0, 190, 214});
  one.controls = {
      Group(1228, {8, 22, 174, 30}),
      Text(1214, {16, 35, 40, 8}),
      {L"COMBOBOX", 1216, kDropList, 0, {70, 33, 104, 60}, L""},
      Group(1266, {8, 56, 174, 32}),
      Text(1211, {16, 70, 52, 8}),
      Edit(1014, {70, 68, 104, 12}),
      Text(1221, {16, 70, 52, 8}),
      {L"COMBOBOX", 1215, kDropList, 0, {70, 68, 104, 60}, L""},
      Group(1229, {8, 92, 174, 50}),
      {L"BUTTON", 1212, BS_AUTOCHECKBOX | kTab, 0, {16, 105, 150, 10}, L""},
      Text(1213, {16, 123, 52, 8}),
      Edit(1001, {70, 121, 104, 12}, kDigits),
      Text(1265, {8, 148, 174, 20}),
      PictureButton(3, {8, 172, 54, 14}),
      PictureButton(IDOK, {68, 172, 54, 14}),
      PictureButton(IDCANCEL, {128, 172, 54, 14}),
  };
  qw::RegisterDialogTemplate(218, one);
}

void RegisterTaskEventInfo() {
  qw::DialogTemplate dialog = PopupDialog({0, 0, 240, 196});
  dialog.controls = {
      {L"STATIC", 1558, SS_RIGHT | WS_VISIBLE, 0, {8, 26, 54, 8}, L""},
      Text(1005, {66, 26, 166, 8}),
      {L"STATIC", 1559, SS_RIGHT | WS_VISIBLE, 0, {8, 40, 54, 8}, L""},
      Text(1004, {66, 40, 166, 16}),
      {L"STATIC", 1253, SS_RIGHT | WS_VISIBLE, 0, {8, 60, 54, 8}, L""},
      Text(1000, {66, 60, 166, 8}),
      {L"STATIC", 1254, SS_RIGHT | WS_VISIBLE, 0, {8, 74, 54, 8}, L""},
      Text(1007, {66, 74, 166, 8}),
      {L"STATIC", 1560, SS_RIGHT | WS_VISIBLE, 0, {8, 88, 54, 8}, L""},
      Text(1006, {66, 88, 166, 8}),
      {L"STATIC", 1561, SS_RIGHT | WS_VISIBLE, 0, {8, 104, 54, 8}, L""},
      Edit(1557, {66, 102, 166, 52}, kMultiLine | kTab),
      PictureButton(1563, {124, 166, 52, 14}),
      PictureButton(1562, {180, 166, 52, 14}),
  };
  qw::RegisterDialogTemplate(499, dialog);
}

}  // namespace

void RegisterCommandResources() {
  RegisterEquipmentPromote();
  RegisterSendFileToDev();
  RegisterDevUpgrade();
  RegisterDevSendMessage();
  RegisterTaskEventInfo();
  RegisterCmdSend();
  RegisterDispatch();
  RegisterSms();
  RegisterPrompts();
  RegisterDataTrans();
  RegisterPresetTexts();
}
