// The snapshot viewer and its description editor.
#include <richedit.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

// There is no WS_CAPTION here, so the captions passed to SnapshotPopup become window text only and
// no title bar is drawn.
constexpr DWORD kPopupStyle = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
constexpr DWORD kTab = WS_TABSTOP | WS_VISIBLE;

qw::DialogTemplate SnapshotPopup(const wchar_t* caption, qw::DialogUnitRect rect) {
  qw::DialogTemplate dialog;
  dialog.caption = caption;
  dialog.style = kPopupStyle;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

qw::DialogControl SnapshotButton(int id, qw::DialogUnitRect rect, const wchar_t* text) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW) | kTab, 0, rect, text};
}

// The picture takes the top 330 pixels; the notes, the two check boxes and
// the buttons lie below it, the description row at the bottom.
void RegisterSnapshotViewer() {
  // Sizes here are dialog units, so the 330 pixels of picture must end above y = 194, where the
  // first control starts.
  qw::DialogTemplate viewer = SnapshotPopup(L"抓拍图片", {0, 0, 280, 270});
  constexpr DWORD kCheck = BS_AUTOCHECKBOX | kTab;
  // The rich edit class comes from a system library that has to be loaded before this dialog is
  // created, or creation fails. 1003 and 1051 lack WS_VISIBLE and stay hidden.
  viewer.controls = {
      {RICHEDIT_CLASSW, 1584, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | kTab, 0,
       {6, 194, 171, 49}, L""},
      {L"BUTTON", 1410, kCheck, 0, {183, 195, 91, 11}, L"打印备注"},
      {L"BUTTON", 1411, kCheck, 0, {183, 208, 91, 11}, L"显示控制按钮"},
      SnapshotButton(1097, {183, 227, 43, 15}, L"浏览..."),
      SnapshotButton(1052, {231, 227, 43, 15}, L"打印"),
      {L"STATIC", 1640, SS_LEFT | WS_VISIBLE, 0, {6, 251, 42, 9}, L"描述:"},
      {L"EDIT", 1639, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | kTab, 0, {50, 248, 176, 14}, L""},
      SnapshotButton(1098, {231, 247, 43, 15}, L"修改"),
      {L"STATIC", 1003, SS_LEFT, 0, {6, 262, 10, 8}, L""},
      {L"BUTTON", 1051, BS_PUSHBUTTON, 0, {20, 262, 10, 8}, L""},
  };
  qw::RegisterDialogTemplate(176, viewer);
}

void RegisterDescriptionEditor() {
  qw::DialogTemplate editor = SnapshotPopup(L"图片描述", {0, 0, 206, 140});
  // ES_WANTRETURN lets Enter start a new line in the text. The buttons use 1644 and 1645, not IDOK
  // and IDCANCEL, so Esc, which the dialog manager reports as IDCANCEL, does not arrive as a click
  // on either.
  editor.controls = {
      {L"EDIT", 1642, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | kTab, 0,
       {6, 22, 194, 90}, L""},
      {L"STATIC", 1643, SS_LEFT | WS_VISIBLE, 0, {6, 118, 80, 9}, L""},
      SnapshotButton(1644, {100, 116, 46, 14}, L"确定"),
      SnapshotButton(1645, {152, 116, 46, 14}, L"取消"),
  };
  qw::RegisterDialogTemplate(476, editor);
}

}  // namespace

// The two templates do not depend on each other, so their order is free.
void RegisterSnapshotResources() {
  RegisterSnapshotViewer();
  RegisterDescriptionEditor();
}
