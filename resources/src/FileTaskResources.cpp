// Dialogs of the file tasks: the JT/T 1078 FTP upload task editor, its alarm
// type chooser and the FTP upload task list.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

constexpr DWORD kFileTaskTab = WS_TABSTOP | WS_VISIBLE;

qw::DialogTemplate FileTaskDialog(qw::DialogUnitRect rect) {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

qw::DialogControl FileTaskButton(int id, qw::DialogUnitRect rect) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW) | kFileTaskTab, 0, rect, L""};
}

qw::DialogControl FileTaskLabel(int id, qw::DialogUnitRect rect) {
  return {L"STATIC", id, SS_RIGHT | WS_VISIBLE, 0, rect, L""};
}

qw::DialogControl FileTaskCheck(int id, qw::DialogUnitRect rect) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_AUTOCHECKBOX) | kFileTaskTab, 0, rect, L""};
}

qw::DialogControl FileTaskPicker(int id, qw::DialogUnitRect rect, DWORD style = 0) {
  return {DATETIMEPICK_CLASSW, id, style | kFileTaskTab, 0, rect, L""};
}

qw::DialogControl FileTaskDrop(int id, qw::DialogUnitRect rect) {
  return {WC_COMBOBOXW, id, CBS_DROPDOWNLIST | WS_VSCROLL | kFileTaskTab, 0, rect, L""};
}

qw::DialogControl FileTaskList(int id, qw::DialogUnitRect rect) {
  return {WC_LISTVIEWW, id, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | kFileTaskTab, 0, rect, L""};
}

void RegisterFtpTaskEditor() {
  qw::DialogTemplate dialog = FileTaskDialog({0, 0, 280, 204});
  constexpr DWORD kTime = DTS_TIMEFORMAT | DTS_UPDOWN;
  dialog.controls = {
      FileTaskLabel(1669, {6, 30, 54, 8}),
      FileTaskPicker(1222, {64, 28, 84, 13}),
      FileTaskPicker(1325, {152, 28, 70, 13}, kTime),
      FileTaskLabel(1679, {6, 48, 54, 8}),
      FileTaskPicker(1223, {64, 46, 84, 13}),
      FileTaskPicker(1324, {152, 46, 70, 13}, kTime),
      FileTaskLabel(1686, {6, 66, 54, 8}),
      FileTaskDrop(1663, {64, 64, 158, 160}),
      FileTaskLabel(1687, {6, 84, 54, 8}),
      {L"EDIT", 1664, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_VISIBLE, 0, {64, 82, 130, 13}, L""},
      FileTaskButton(1668, {198, 82, 24, 13}),
      FileTaskLabel(1688, {6, 102, 54, 8}),
      FileTaskDrop(1665, {64, 100, 158, 80}),
      FileTaskLabel(1689, {6, 120, 54, 8}),
      FileTaskDrop(1666, {64, 118, 158, 80}),
      FileTaskLabel(1690, {6, 138, 54, 8}),
      FileTaskDrop(1667, {64, 136, 158, 80}),
      FileTaskLabel(1691, {6, 156, 54, 8}),
      FileTaskCheck(1587, {64, 155, 68, 10}),
      FileTaskCheck(1588, {134, 155, 64, 10}),
      FileTaskCheck(1589, {200, 155, 76, 10}),
      FileTaskButton(1660, {214, 178, 56, 14}),
  };
  qw::RegisterDialogTemplate(479, dialog);
}

void RegisterFtpTaskAlarmType() {
  qw::DialogTemplate dialog = FileTaskDialog({0, 0, 240, 250});
  dialog.controls = {
      FileTaskList(1671, {8, 24, 224, 190}),
      FileTaskCheck(1670, {8, 222, 60, 10}),
      FileTaskButton(1672, {176, 220, 56, 14}),
  };
  qw::RegisterDialogTemplate(480, dialog);
}

void RegisterFtpTaskList() {
  qw::DialogTemplate dialog = FileTaskDialog({0, 0, 620, 334});
  constexpr DWORD kTime = DTS_TIMEFORMAT | DTS_UPDOWN;
  dialog.controls = {
      FileTaskLabel(1692, {6, 28, 38, 8}),
      FileTaskPicker(1673, {48, 26, 72, 13}),
      FileTaskPicker(1675, {124, 26, 62, 13}, kTime),
      FileTaskLabel(1693, {192, 28, 38, 8}),
      FileTaskPicker(1676, {234, 26, 72, 13}),
      FileTaskPicker(1677, {310, 26, 62, 13}, kTime),
      FileTaskButton(1015, {8, 44, 50, 14}),
      {L"EDIT", 1678, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_VISIBLE, 0, {62, 44, 100, 13}, L""},
      FileTaskCheck(1587, {168, 46, 56, 10}),
      FileTaskButton(1016, {230, 44, 46, 14}),
      {L"BUTTON", 1017, static_cast<DWORD>(BS_OWNERDRAW) | WS_TABSTOP, 0, {280, 44, 46, 14}, L""},
      FileTaskButton(1662, {330, 44, 46, 14}),
      FileTaskButton(1089, {380, 44, 46, 14}),
      FileTaskList(1674, {8, 64, 604, 238}),
      FileTaskCheck(1588, {8, 310, 50, 10}),
      FileTaskButton(1663, {408, 308, 46, 14}),
      FileTaskButton(1664, {458, 308, 46, 14}),
      FileTaskButton(1665, {508, 308, 46, 14}),
      FileTaskButton(1666, {558, 308, 46, 14}),
  };
  qw::RegisterDialogTemplate(484, dialog);
}

}  // namespace

void RegisterFileTaskResources() {
  RegisterFtpTaskEditor();
  RegisterFtpTaskAlarmType();
  RegisterFtpTaskList();
}
