// Dialogs the program carries without opening them: the group-change notice,
// the download path, the picture viewer, the playback window, the re-login
// window and three device dialogs.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

// Registers eight dialog templates that fix geometry, styles and control ids but leave the control
// texts empty. Small factories build the frame, labels, edits and owner-drawn buttons, and each
// Register function assembles one or more dialogs from them. Control ids such as 1004 recur,
// because an id need only be unique within its own dialog. The order of controls in a template is
// also the tab order.
constexpr DWORD kTabStop = WS_TABSTOP | WS_VISIBLE;

// DS_SETFONT has to accompany fontFace, since a Win32 dialog template carries a font only when
// that style is set. Callers choose the window kind and frame through style.
qw::DialogTemplate DormantDialog(DWORD style, qw::DialogUnitRect rect) {
  qw::DialogTemplate dialog;
  dialog.style = style | WS_CLIPCHILDREN | DS_SETFONT;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

// Pass a single alignment: these are values, not flags. SS_CENTER (1) or-ed with SS_RIGHT (2)
// gives 3, which is SS_ICON.
qw::DialogControl DormantLabel(int id, qw::DialogUnitRect rect, DWORD align = SS_LEFT) {
  return {L"STATIC", id, static_cast<DWORD>(align | WS_VISIBLE), 0, rect, L""};
}

// extra is added to the base style, so a field given ES_READONLY keeps its tab stop and its text
// can still be selected and copied.
qw::DialogControl DormantEdit(int id, qw::DialogUnitRect rect, DWORD extra = 0) {
  return {L"EDIT", id, static_cast<DWORD>(ES_AUTOHSCROLL | WS_BORDER) | kTabStop | extra, 0, rect, L""};
}

// BS_OWNERDRAW fills the button type bits, so BS_DEFPUSHBUTTON cannot be combined with it: 0xB | 1
// is still 0xB. The parent paints the button on WM_DRAWITEM.
qw::DialogControl DormantButton(int id, qw::DialogUnitRect rect) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW) | kTabStop, 0, rect, L""};
}

// IDOK is written out here because it is a system-drawn default button, which Enter presses. It is
// centred: 85 + 50 / 2 = 110, half of 220.
void RegisterGroupChangeNotice() {
  qw::DialogTemplate notice = DormantDialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, {0, 0, 220, 76});
  notice.caption = L"Notice";
  notice.controls = {
      DormantLabel(1593, {12, 12, 196, 30}),
      {L"BUTTON", IDOK, static_cast<DWORD>(BS_DEFPUSHBUTTON) | kTabStop, 0, {85, 52, 50, 14}, L""},
  };
  qw::RegisterDialogTemplate(463, notice);
}

void RegisterPathSet() {
  qw::DialogTemplate path = DormantDialog(WS_POPUP, {0, 0, 260, 96});
  path.controls = {
      DormantLabel(1049, {10, 30, 46, 10}),  DormantEdit(1001, {58, 28, 192, 12}),
      DormantLabel(1125, {10, 50, 46, 10}),  DormantEdit(1126, {58, 48, 142, 12}, ES_READONLY),
      DormantButton(1004, {204, 47, 46, 14}), DormantButton(1014, {74, 70, 50, 14}),
      DormantButton(IDCANCEL, {136, 70, 50, 14}),
  };
  qw::RegisterDialogTemplate(206, path);
}

// SS_NOTIFY makes the picture area 1119 report clicks to the dialog; a plain static control
// ignores the mouse. ES_NUMBER filters typing only, so pasted text can still hold other
// characters.
void RegisterPicPreview() {
  qw::DialogTemplate preview = DormantDialog(WS_POPUP, {0, 0, 330, 262});
  preview.controls = {
      {L"STATIC", 1119, SS_NOTIFY | WS_BORDER | WS_VISIBLE, 0, {8, 22, 314, 206}, L""},
      DormantButton(1216, {8, 236, 46, 14}),   DormantButton(1217, {58, 236, 46, 14}),
      DormantButton(1097, {108, 236, 46, 14}), DormantEdit(1000, {176, 237, 34, 12}, ES_NUMBER),
      DormantButton(1004, {214, 236, 46, 14}), DormantLabel(1120, {266, 238, 56, 10}, SS_RIGHT),
  };
  qw::RegisterDialogTemplate(191, preview);
}

void RegisterRelogin() {
  qw::DialogTemplate relogin = DormantDialog(WS_POPUP, {0, 0, 220, 84});
  relogin.controls = {
      DormantLabel(1002, {10, 32, 200, 20}, SS_CENTER),
      DormantButton(1213, {42, 60, 60, 14}),
      DormantButton(IDCANCEL, {118, 60, 60, 14}),
  };
  qw::RegisterDialogTemplate(192, relogin);
}

void RegisterPlaybackWindow() {
  // WS_THICKFRAME lets the user resize the window, but a dialog does not move its controls along,
  // so the list position holds for the initial size only.
  qw::DialogTemplate playback = DormantDialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, {0, 0, 520, 320});
  constexpr DWORD kReport = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | kTabStop;
  playback.controls = {{WC_LISTVIEWW, 1414, kReport, 0, {4, 240, 512, 76}, L""}};
  qw::RegisterDialogTemplate(196, playback);
}

void RegisterDeviceDialogs() {
  qw::DialogTemplate search = DormantDialog(WS_POPUP, {0, 0, 150, 200});
  constexpr DWORD kFound = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | kTabStop;
  search.controls = {
      {WC_LISTVIEWW, 1104, kFound, 0, {8, 22, 134, 146}, L""},
      DormantButton(IDOK, {20, 176, 50, 14}),
      DormantButton(IDCANCEL, {80, 176, 50, 14}),
  };
  qw::RegisterDialogTemplate(193, search);

  // WS_GROUP on 1556 opens the radio group, and 1238 must follow without it so that choosing one
  // clears the other.
  qw::DialogTemplate select = DormantDialog(WS_POPUP, {0, 0, 200, 122});
  select.controls = {
      {L"BUTTON", 1555, static_cast<DWORD>(BS_GROUPBOX) | WS_VISIBLE, 0, {8, 22, 184, 46}, L""},
      {L"BUTTON", 1556, static_cast<DWORD>(BS_AUTORADIOBUTTON | WS_GROUP) | kTabStop, 0, {18, 34, 160, 12}, L""},
      {L"BUTTON", 1238, static_cast<DWORD>(BS_AUTORADIOBUTTON) | kTabStop, 0, {18, 50, 160, 12}, L""},
      DormantLabel(1110, {8, 74, 184, 18}),
      DormantButton(IDOK, {40, 98, 50, 14}),
      DormantButton(IDCANCEL, {110, 98, 50, 14}),
  };
  qw::RegisterDialogTemplate(194, select);

  qw::DialogTemplate fix = DormantDialog(WS_POPUP, {0, 0, 220, 118});
  fix.controls = {
      DormantLabel(1453, {10, 30, 56, 10}),  DormantEdit(1000, {68, 28, 80, 12}, ES_READONLY),
      DormantButton(1004, {152, 27, 58, 14}), DormantLabel(1454, {10, 48, 56, 10}),
      DormantEdit(1001, {68, 46, 142, 12}),  DormantLabel(1455, {10, 66, 56, 10}),
      DormantEdit(1002, {68, 64, 142, 12}),  DormantButton(IDOK, {50, 92, 50, 14}),
      DormantButton(IDCANCEL, {120, 92, 50, 14}),
  };
  qw::RegisterDialogTemplate(195, fix);
}

}  // namespace

void RegisterDormantDialogResources() {
  RegisterGroupChangeNotice();
  RegisterPathSet();
  RegisterPicPreview();
  RegisterRelogin();
  RegisterPlaybackWindow();
  RegisterDeviceDialogs();
}
