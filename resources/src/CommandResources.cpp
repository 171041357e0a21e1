// Dialogs of the device commands: the text and port-data window, the
// dispatch and SMS windows, the control password
// and business period prompts, the transparent data window, and the preset text list with its editor.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

constexpr DWORD kPopupStyle = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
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

}  // namespace

void RegisterCommandResources() {
  RegisterCmdSend();
  RegisterDispatch();
  RegisterSms();
  RegisterPrompts();
  RegisterDataTrans();
  RegisterPresetTexts();
}
