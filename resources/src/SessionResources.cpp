// Dialogs of the server session: the login window and its settings, the
// password change and prompt, and the countdown notice.
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

constexpr DWORD kPopupStyle = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
constexpr DWORD kTab = WS_TABSTOP | WS_VISIBLE;

qw::DialogControl Label(int id, DWORD align, qw::DialogUnitRect rect, DWORD extra = WS_VISIBLE) {
  return {L"STATIC", id, align | extra, 0, rect, L""};
}

qw::DialogControl Edit(int id, DWORD style, qw::DialogUnitRect rect, DWORD extra = kTab) {
  return {L"EDIT", id, static_cast<DWORD>(ES_AUTOHSCROLL | WS_BORDER) | style | extra, 0, rect, L""};
}

qw::DialogControl TextButton(int id, qw::DialogUnitRect rect, DWORD extra = kTab) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW) | extra, 0, rect, L""};
}

qw::DialogTemplate Dialog(DWORD style, qw::DialogUnitRect rect) {
  qw::DialogTemplate dialog;
  dialog.style = style;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

void RegisterLogin() {
  // Without clipping of the children: the labels draw transparently over the picture.
  qw::DialogTemplate login = Dialog(WS_POPUP | DS_SETFONT | WS_SYSMENU | WS_MINIMIZEBOX, {0, 0, 250, 174});
  login.controls = {
      {L"COMBOBOX", 1384, CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | CBS_AUTOHSCROLL | WS_VSCROLL | kTab, 0,
       {74, 87, 131, 60}, L""},
      Edit(1013, ES_PASSWORD, {74, 103, 131, 12}),
      {L"COMBOBOX", 1096, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | kTab, 0, {74, 119, 131, 60}, L""},
      {L"COMBOBOX", 1440, CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, {6, 64, 237, 179}, L""},
      Label(1018, SS_RIGHT, {11, 89, 58, 8}),
      Label(1019, SS_RIGHT, {11, 105, 58, 8}),
      Label(1020, SS_RIGHT, {11, 122, 58, 8}),
      {L"BUTTON", 1410, BS_AUTOCHECKBOX | kTab, 0, {74, 136, 80, 10}, L""},
      {L"BUTTON", 1411, BS_AUTOCHECKBOX | kTab, 0, {154, 136, 89, 10}, L""},
      TextButton(IDOK, {126, 156, 50, 14}),
      TextButton(1003, {189, 156, 42, 14}),
      TextButton(1005, {202, 1, 8, 8}, WS_VISIBLE),
      TextButton(1092, {216, 1, 8, 8}, WS_VISIBLE),
      TextButton(1004, {231, 1, 8, 8}, WS_VISIBLE),
      Edit(1014, ES_NUMBER, {78, 26, 131, 14}, 0),
      Label(1220, SS_LEFT, {15, 30, 58, 8}, 0),
  };
  qw::RegisterDialogTemplate(142, login);
}

void RegisterLoginSettings() {
  qw::DialogTemplate settings = Dialog(kPopupStyle, {0, 0, 228, 140});
  settings.controls = {
      Label(1464, SS_RIGHT, {8, 32, 70, 8}),
      {L"COMBOBOX", 1578, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | kTab, 0, {84, 30, 128, 60}, L""},
      Label(1462, SS_RIGHT, {8, 50, 70, 8}),
      Edit(1001, ES_NUMBER, {84, 48, 128, 12}),
      Label(1465, SS_RIGHT, {8, 68, 70, 8}, 0),
      Edit(1002, ES_NUMBER, {84, 66, 128, 12}, 0),
      Label(1463, SS_RIGHT, {8, 84, 70, 8}, 0),
      Edit(1000, 0, {84, 82, 128, 12}, 0),
      {L"BUTTON", 1587, BS_AUTOCHECKBOX | WS_TABSTOP, 0, {84, 66, 128, 10}, L""},
      Label(1467, SS_RIGHT, {8, 82, 70, 8}, 0),
      Edit(1003, 0, {84, 80, 128, 12}, WS_TABSTOP),
      Label(1468, SS_RIGHT, {8, 98, 70, 8}, 0),
      Edit(1004, ES_NUMBER, {84, 96, 128, 12}, WS_TABSTOP),
      TextButton(IDOK, {104, 118, 50, 14}),
      TextButton(IDCANCEL, {162, 118, 50, 14}),
  };
  qw::RegisterDialogTemplate(368, settings);
}

void RegisterPasswordWindows() {
  qw::DialogTemplate change = Dialog(WS_CHILD | DS_SETFONT, {0, 0, 224, 140});
  change.controls = {
      Label(1191, SS_RIGHT, {4, 14, 68, 8}),     Edit(1192, 0, {76, 12, 84, 12}, WS_VISIBLE | WS_DISABLED),
      Label(1188, SS_RIGHT, {4, 34, 68, 8}),     Edit(1000, ES_PASSWORD, {76, 32, 84, 12}),
      Label(1268, SS_LEFT, {164, 34, 58, 8}),    Label(1189, SS_RIGHT, {4, 54, 68, 8}),
      Edit(1001, ES_PASSWORD, {76, 52, 84, 12}), Label(1269, SS_LEFT, {164, 54, 58, 8}),
      Label(1190, SS_RIGHT, {4, 74, 68, 8}),     Edit(1002, ES_PASSWORD, {76, 72, 84, 12}),
      Label(1270, SS_LEFT, {164, 74, 58, 8}),    TextButton(IDOK, {76, 100, 50, 14}),
      TextButton(IDCANCEL, {132, 100, 50, 14}, WS_TABSTOP),
  };
  qw::RegisterDialogTemplate(213, change);

  qw::DialogTemplate prompt = Dialog(kPopupStyle, {0, 0, 202, 75});
  prompt.controls = {
      Label(1691, SS_LEFT, {12, 24, 178, 8}),  Label(1109, SS_RIGHT, {8, 38, 46, 8}),
      Edit(1013, ES_PASSWORD, {58, 36, 132, 12}), TextButton(IDOK, {84, 55, 50, 14}),
      TextButton(IDCANCEL, {140, 55, 50, 14}),
  };
  qw::RegisterDialogTemplate(478, prompt);
}

void RegisterCountdown() {
  qw::DialogTemplate notice = Dialog(kPopupStyle, {0, 0, 208, 88});
  notice.controls = {
      Label(1076, SS_CENTER, {10, 24, 188, 26}),
      Label(1077, SS_CENTER, {10, 52, 188, 8}),
      TextButton(IDOK, {46, 68, 50, 14}),
      TextButton(IDCANCEL, {112, 68, 50, 14}),
  };
  qw::RegisterDialogTemplate(160, notice);
}

}  // namespace

void RegisterSessionResources() {
  RegisterLogin();
  RegisterLoginSettings();
  RegisterPasswordWindows();
  RegisterCountdown();
}
