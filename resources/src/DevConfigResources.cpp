// Dialogs of the device configuration: the device login prompt, the GPS
// report interval and the deviation time.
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

}  // namespace

void RegisterDevConfigResources() {
  RegisterDevUserPrompt();
  RegisterIntervalAndDeviation();
}
