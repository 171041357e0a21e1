// The media list with its two tab buttons and lists, and the download
// progress window.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

// Registers popup 456 with its two buttons, the child dialogs 457 and 458, and the progress popup
// 177. MediaDialog builds all four frames, and the popup and child styles differ only in the
// window kind.
constexpr DWORD kMediaPopupStyle = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
constexpr DWORD kMediaChildStyle = WS_CHILD | WS_CLIPCHILDREN | DS_SETFONT;
constexpr DWORD kMediaButton = static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP;

qw::DialogTemplate MediaDialog(DWORD style, const wchar_t* caption, qw::DialogUnitRect rect) {
  qw::DialogTemplate dialog;
  dialog.caption = caption;
  dialog.style = style;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

// A child filled by its report list 1414.
void RegisterMediaListChild(int id) {
  // Both children carry list id 1414, so look the list up through the right child window.
  qw::DialogTemplate child = MediaDialog(kMediaChildStyle, L"", {0, 0, 400, 220});
  constexpr DWORD kList = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
  child.controls = {{WC_LISTVIEWW, 1414, kList, 0, {0, 0, 400, 220}, L""}};
  qw::RegisterDialogTemplate(id, child);
}

}  // namespace

void RegisterMediaListResources() {
  // The wide literals hold Chinese text, so the compiler must read this source in its actual
  // encoding.
  qw::DialogTemplate list = MediaDialog(kMediaPopupStyle, L"媒体列表", {0, 0, 520, 260});
  list.controls = {
      {L"BUTTON", 1005, kMediaButton, 0, {1, 16, 54, 16}, L"文件"},
      {L"BUTTON", 1004, kMediaButton, 0, {1, 32, 54, 16}, L"下载"},
  };
  qw::RegisterDialogTemplate(456, list);
  RegisterMediaListChild(457);
  RegisterMediaListChild(458);

  qw::DialogTemplate progress = MediaDialog(kMediaPopupStyle, L"下载", {0, 0, 260, 90});
  // The button uses IDCANCEL, the command that Escape sends too, so both arrive at the same
  // handler.
  progress.controls = {
      {L"STATIC", 1110, SS_CENTER | WS_VISIBLE, 0, {10, 30, 240, 10}, L"正在下载,请稍候..."},
      {L"BUTTON", IDCANCEL, kMediaButton, 0, {100, 62, 60, 16}, L"停止"},
  };
  qw::RegisterDialogTemplate(177, progress);
}
