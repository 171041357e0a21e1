// Dialogs of the alarms: the recent vehicle alarms pop-up and the alarm
// handling window.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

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
// and the row of five buttons (the window lays them out).
void RegisterAlarmDealWindow() {
  qw::DialogTemplate dialog = AlarmPopup({0, 0, 260, 190});
  constexpr DWORD kDetail = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | kAlarmTab;
  dialog.controls = {
      {L"BUTTON", 1580, BS_GROUPBOX | WS_VISIBLE, 0, {6, 22, 248, 134}, L""},
      {L"EDIT", 1000, kDetail, 0, {12, 34, 236, 116}, L""},
      {L"STATIC", 1055, SS_LEFT | WS_VISIBLE, 0, {8, 174, 70, 8}, L""},
      AlarmTextButton(1082, {0, 166, 44, 14}),
      AlarmTextButton(1217, {0, 166, 44, 14}),
      AlarmTextButton(1231, {0, 166, 44, 14}),
      AlarmTextButton(1007, {0, 166, 44, 14}),
      AlarmTextButton(1111, {0, 166, 44, 14}),
  };
  qw::RegisterDialogTemplate(455, dialog);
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

  RegisterAlarmDealWindow();
}
