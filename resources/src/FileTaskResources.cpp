// Dialogs of the file tasks: the JT/T 1078 FTP upload task editor, its alarm
// type chooser and the FTP upload task list; the WiFi download tasks, the
// offline-task senders, the offline files and a device's offline task.
#include <commctrl.h>
#include <windows.h>

#include <vector>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

// Registers ten popup dialogs for creating, listing and sending file tasks. The factories fix the
// style of each kind of control, and controls that must start hidden, disabled or without a tab
// stop are written out in full instead. The two sender dialogs share one block of controls, which
// OflSenderControls builds at a given height. The same control id can name different kinds of
// control in different dialogs, so an id means something only together with its dialog.
constexpr DWORD kFileTaskTab = WS_TABSTOP | WS_VISIBLE;

// The popups have no caption style, and in each of them the controls start at y 22 or lower, which
// leaves a strip free along the top edge.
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

// Right alignment makes the text end beside its field. In dialog 479, for instance, labels run
// from 6 to 60 and the fields start at 64.
qw::DialogControl FileTaskLabel(int id, qw::DialogUnitRect rect) {
  return {L"STATIC", id, SS_RIGHT | WS_VISIBLE, 0, rect, L""};
}

// BS_AUTOCHECKBOX toggles its own mark on a click, so a handler should read the state rather than
// flip it again.
qw::DialogControl FileTaskCheck(int id, qw::DialogUnitRect rect) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_AUTOCHECKBOX) | kFileTaskTab, 0, rect, L""};
}

// With style 0 the picker shows a short date. DTS_TIMEFORMAT turns it into a time field with an
// up-down control. Either kind holds a full date and time, so where two pickers form one moment,
// take the date from one and the time from the other.
qw::DialogControl FileTaskPicker(int id, qw::DialogUnitRect rect, DWORD style = 0) {
  return {DATETIMEPICK_CLASSW, id, style | kFileTaskTab, 0, rect, L""};
}

// For a drop-down box the rectangle's height covers the opened list, not just the closed field. A
// small height would leave no room to show the items, hence values such as 80 or 160. The user can
// pick but not type.
qw::DialogControl FileTaskDrop(int id, qw::DialogUnitRect rect) {
  return {WC_COMBOBOXW, id, CBS_DROPDOWNLIST | WS_VSCROLL | kFileTaskTab, 0, rect, L""};
}

// LVS_SINGLESEL is absent, so several rows can be selected at once and handlers have to walk the
// whole selection.
qw::DialogControl FileTaskList(int id, qw::DialogUnitRect rect) {
  return {WC_LISTVIEWW, id, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | kFileTaskTab, 0, rect, L""};
}

// Each of the first two rows pairs a date with a time, and the time ids run backwards: 1222 goes
// with 1325, and 1223 with 1324.
void RegisterFtpTaskEditor() {
  qw::DialogTemplate dialog = FileTaskDialog({0, 0, 280, 204});
  // DTS_TIMEFORMAT (9) already contains the DTS_UPDOWN bit (1), so the combination is still 9.
  constexpr DWORD kTime = DTS_TIMEFORMAT | DTS_UPDOWN;
  // Rows follow at a pitch of 18 units. Edit 1664 is written out because it has no tab stop, which
  // FileTaskEdit would add; the keyboard goes from 1663 straight to button 1668. Drop-down 1663
  // reaches y 224 in a dialog 204 high, which does no harm because the opened list is a window of
  // its own.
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

// The list ends at y 214 (24 + 190), and the check box and button share the line below it.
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
  // Button 1017 lacks WS_VISIBLE, so its place at x 280 stays empty until it is shown. It keeps
  // WS_TABSTOP and joins the tab order as soon as it is visible. Ids 1663 to 1666 are buttons here
  // but drop-down lists in dialog 479, so the two dialogs cannot share a command handler that goes
  // by id alone.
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


// The left-aligned counterpart of FileTaskLabel, for text that stands alone rather than in front
// of a field.
qw::DialogControl FileTaskText(int id, qw::DialogUnitRect rect) {
  return {L"STATIC", id, SS_LEFT | WS_VISIBLE, 0, rect, L""};
}

// style is added to the base bits, so ES_AUTOHSCROLL is always set. This makes the function
// unsuitable for a multi-line field that should wrap.
qw::DialogControl FileTaskEdit(int id, qw::DialogUnitRect rect, DWORD style = 0) {
  return {L"EDIT", id, static_cast<DWORD>(ES_AUTOHSCROLL | WS_BORDER) | style | kFileTaskTab, 0, rect, L""};
}

qw::DialogControl FileTaskGroup(int id, qw::DialogUnitRect rect) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_GROUPBOX) | WS_VISIBLE, 0, rect, L""};
}

// No WS_GROUP is set here, so a radio made by this function joins whichever group is already open
// at its place in the template.
qw::DialogControl FileTaskRadio(int id, qw::DialogUnitRect rect) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_AUTORADIOBUTTON) | kFileTaskTab, 0, rect, L""};
}

// The WiFi download task list and its editor.
void RegisterDloadTaskWindows() {
  // Frame 1572 spans y 22 to 68 around the filter rows, and frame 1573 spans 72 to 302 around the
  // list, which ends at 296. If a row is moved or added, resize its frame too.
  qw::DialogTemplate list = FileTaskDialog({0, 0, 560, 330});
  list.controls = {
      FileTaskLabel(1228, {12, 36, 50, 8}),
      FileTaskPicker(1222, {66, 34, 80, 13}),
      FileTaskLabel(1229, {150, 36, 50, 8}),
      FileTaskPicker(1223, {204, 34, 80, 13}),
      FileTaskLabel(1569, {288, 36, 44, 8}),
      FileTaskDrop(1571, {336, 34, 80, 80}),
      FileTaskLabel(1570, {12, 52, 50, 8}),
      FileTaskEdit(1000, {66, 50, 218, 13}),
      FileTaskButton(1226, {420, 34, 60, 14}),
      FileTaskList(1257, {12, 84, 536, 212}),
      FileTaskButton(1004, {6, 308, 56, 14}),
      FileTaskButton(1005, {66, 308, 56, 14}),
      FileTaskButton(1014, {434, 308, 56, 14}),
      FileTaskButton(1217, {494, 308, 56, 14}),
      // The frames lie below what they frame.
      FileTaskGroup(1572, {6, 22, 548, 46}),
      FileTaskGroup(1573, {6, 72, 548, 230}),
  };
  qw::RegisterDialogTemplate(424, list);

  // Ids 1222 and 1223 are time pickers here, with the dates in 1224 and 1225, whereas in dialog
  // 424 the same two ids are date pickers.
  qw::DialogTemplate editor = FileTaskDialog({0, 0, 300, 250});
  constexpr DWORD kTime = DTS_TIMEFORMAT | DTS_UPDOWN;
  // Label 1575 and drop-down 1576 start hidden as a pair, and so does label 1370. List 1232 is
  // both hidden and disabled, so showing it does not yet let the user work with it. Edit 1003 is
  // written out so that it does not get ES_AUTOHSCROLL, which would turn off word wrap in a
  // multi-line field.
  editor.controls = {
      FileTaskLabel(1570, {6, 30, 60, 8}),
      FileTaskEdit(1000, {70, 28, 222, 13}),
      FileTaskLabel(1230, {6, 48, 60, 8}),
      FileTaskPicker(1224, {70, 46, 110, 13}),
      FileTaskLabel(1228, {6, 66, 60, 8}),
      FileTaskPicker(1222, {70, 64, 110, 13}, kTime),
      FileTaskLabel(1231, {6, 84, 60, 8}),
      FileTaskPicker(1225, {70, 82, 110, 13}),
      FileTaskLabel(1229, {6, 102, 60, 8}),
      FileTaskPicker(1223, {70, 100, 110, 13}, kTime),
      FileTaskLabel(1033, {6, 120, 60, 8}),
      FileTaskDrop(1574, {70, 118, 110, 80}),
      {L"STATIC", 1575, SS_RIGHT, 0, {184, 120, 30, 8}, L""},
      {WC_COMBOBOXW, 1576, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, {218, 118, 74, 160}, L""},
      FileTaskLabel(1577, {6, 138, 60, 8}),
      {L"EDIT", 1003, ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | kFileTaskTab, 0, {70, 136, 222, 50}, L""},
      {L"STATIC", 1370, SS_RIGHT, 0, {6, 192, 60, 8}, L""},
      {WC_LISTVIEWW, 1232, LVS_REPORT | LVS_NOCOLUMNHEADER | WS_BORDER | WS_DISABLED, 0, {70, 190, 222, 24}, L""},
      FileTaskButton(1590, {6, 228, 120, 14}),
      FileTaskButton(1199, {176, 228, 56, 14}),
      FileTaskButton(1554, {236, 228, 56, 14}),
  };
  qw::RegisterDialogTemplate(425, editor);
}

// What the two offline-task senders share: the vehicle list, the stage
// labels, the progress bar and the buttons below them; `top` is where the
// vehicle part starts.
std::vector<qw::DialogControl> OflSenderControls(int top) {
  // Every y value is an offset from top, and the last row ends at top + 200. With top 134 that is
  // 334 in a dialog 340 high; with top 62 it is 262 in one 276 high. A caller therefore needs at
  // least 200 units below top. The four stage labels stand 104 units apart and together span the
  // width of the progress bar.
  return {
      FileTaskText(1582, {6, top, 200, 8}),
      {WC_LISTVIEWW, 1579, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | kFileTaskTab, 0, {6, top + 10, 408, 120}, L""},
      FileTaskButton(1451, {6, top + 134, 90, 14}),
      FileTaskButton(1090, {100, top + 134, 90, 14}),
      FileTaskButton(1014, {194, top + 134, 64, 14}),
      {L"STATIC", 1583, SS_CENTER | WS_VISIBLE, 0, {6, top + 156, 96, 8}, L""},
      {L"STATIC", 1584, SS_CENTER | WS_VISIBLE, 0, {110, top + 156, 96, 8}, L""},
      {L"STATIC", 1585, SS_CENTER | WS_VISIBLE, 0, {214, top + 156, 96, 8}, L""},
      {L"STATIC", 1586, SS_CENTER | WS_VISIBLE, 0, {318, top + 156, 96, 8}, L""},
      {PROGRESS_CLASSW, 1580, WS_BORDER | WS_VISIBLE, 0, {6, top + 168, 408, 10}, L""},
      FileTaskButton(1089, {6, top + 186, 80, 14}),
      FileTaskButton(IDOK, {282, top + 186, 64, 14}),
      FileTaskButton(IDCANCEL, {350, top + 186, 64, 14}),
  };
}

// The WiFi area sender and the parameter-file sender.
void RegisterOflSenders() {
  // The dialog's own controls end at y 128 (114 + 14), just above the shared block at 134.
  qw::DialogTemplate areas = FileTaskDialog({0, 0, 420, 340});
  areas.controls = {
      FileTaskText(1581, {6, 26, 200, 8}),
      {WC_LISTVIEWW, 1257, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | kFileTaskTab, 0, {6, 36, 408, 74}, L""},
      FileTaskButton(1004, {6, 114, 64, 14}),
  };
  // The shared controls are appended after the assignment above, because assigning controls
  // replaces the whole list. This order also puts them last in the tab order. The returned vector
  // is a temporary that lives until the loop ends.
  for (const qw::DialogControl& control : OflSenderControls(134)) areas.controls.push_back(control);
  // 33161 is above 32767, so a signed 16-bit variable would turn this id into -32375.
  qw::RegisterDialogTemplate(33161, areas);

  // The radios come first in the template and so form a group without WS_GROUP. A radio added
  // further down without that style would join them.
  qw::DialogTemplate params = FileTaskDialog({0, 0, 420, 276});
  params.controls = {
      FileTaskRadio(1202, {14, 37, 180, 10}),
      FileTaskRadio(1203, {210, 37, 180, 10}),
      FileTaskGroup(1204, {6, 24, 408, 30}),
  };
  for (const qw::DialogControl& control : OflSenderControls(62)) params.controls.push_back(control);
  qw::RegisterDialogTemplate(453, params);
}

// The offline files of a device, the upload of one, and a device's offline task.
void RegisterOflFileWindows() {
  // Both pickers use the default style, so this filter works with whole dates. Id 1571 is a static
  // text here but a drop-down list in dialog 424.
  qw::DialogTemplate files = FileTaskDialog({0, 0, 520, 300});
  files.controls = {
      FileTaskPicker(1222, {6, 28, 90, 13}),
      FileTaskPicker(1223, {100, 28, 90, 13}),
      FileTaskLabel(1570, {194, 30, 50, 8}),
      FileTaskEdit(1000, {248, 28, 80, 13}),
      FileTaskLabel(1552, {332, 30, 44, 8}),
      FileTaskDrop(1597, {380, 28, 70, 60}),
      FileTaskButton(1089, {454, 27, 60, 14}),
      FileTaskList(1414, {6, 46, 508, 214}),
      FileTaskText(1571, {6, 264, 508, 8}),
      FileTaskButton(1014, {386, 278, 62, 14}),
      FileTaskButton(1004, {452, 278, 62, 14}),
  };
  qw::RegisterDialogTemplate(417, files);

  // The three edits accept input, unlike those of dialog 413 below, which show their values
  // read-only.
  qw::DialogTemplate upload = FileTaskDialog({0, 0, 300, 134});
  upload.controls = {
      FileTaskLabel(1549, {6, 30, 70, 8}),
      FileTaskEdit(1000, {80, 28, 212, 13}),
      FileTaskLabel(1550, {6, 48, 70, 8}),
      FileTaskEdit(1001, {80, 46, 212, 13}),
      FileTaskLabel(1553, {6, 66, 70, 8}),
      FileTaskEdit(1547, {80, 64, 212, 13}),
      FileTaskLabel(1607, {6, 84, 70, 8}),
      FileTaskDrop(1597, {80, 82, 110, 60}),
      FileTaskButton(1199, {176, 110, 56, 14}),
      FileTaskButton(1554, {236, 110, 56, 14}),
  };
  qw::RegisterDialogTemplate(419, upload);

  qw::DialogTemplate task = FileTaskDialog({0, 0, 430, 150});
  constexpr DWORD kReadOnly = ES_READONLY;
  // Buttons 1543 and 1554 occupy the same rectangle, {346, 126, 76, 14}. Only 1543 starts visible;
  // 1554 has neither WS_VISIBLE nor WS_TABSTOP. Code that shows 1554 has to hide 1543, or the two
  // would paint over each other, and must add the tab stop if the keyboard is to reach it.
  // Drop-down 1597 stays selectable although the edits are read-only.
  task.controls = {
      FileTaskLabel(1548, {6, 30, 70, 8}),
      FileTaskEdit(1000, {80, 28, 342, 13}, kReadOnly),
      FileTaskLabel(1549, {6, 48, 70, 8}),
      FileTaskEdit(1001, {80, 46, 342, 13}, kReadOnly),
      FileTaskLabel(1550, {6, 66, 70, 8}),
      FileTaskEdit(1002, {80, 64, 342, 13}, kReadOnly),
      FileTaskLabel(1551, {6, 84, 70, 8}),
      FileTaskEdit(1004, {80, 82, 342, 13}, kReadOnly),
      FileTaskLabel(1552, {6, 102, 70, 8}),
      FileTaskDrop(1597, {80, 100, 110, 60}),
      FileTaskButton(1014, {6, 126, 96, 14}),
      FileTaskButton(3, {106, 126, 76, 14}),
      FileTaskButton(1089, {186, 126, 76, 14}),
      FileTaskButton(1090, {266, 126, 76, 14}),
      FileTaskButton(1543, {346, 126, 76, 14}),
      {L"BUTTON", 1554, static_cast<DWORD>(BS_OWNERDRAW), 0, {346, 126, 76, 14}, L""},
  };
  qw::RegisterDialogTemplate(413, task);
}

}  // namespace

// The ten dialogs have distinct ids and no call uses the result of another, so the order of these
// calls carries no meaning.
void RegisterFileTaskResources() {
  RegisterFtpTaskEditor();
  RegisterFtpTaskAlarmType();
  RegisterFtpTaskList();
  RegisterDloadTaskWindows();
  RegisterOflSenders();
  RegisterOflFileWindows();
}
