#include "ManageRecDialog.h"

#include <windows.h>

#include "Settings.h"
#include "qw/Paths.h"
#include "qw/Resources.h"

namespace tapeli {
namespace {

struct Texts {
  const wchar_t* caption;
  const wchar_t* folder;
  const wchar_t* minutes;
  const wchar_t* megabytes;
  const wchar_t* ok;
  const wchar_t* cancel;
  const wchar_t* range;
};

const Texts kEnglish{L"Record Settings", L"Folder:",  L"New file after (minutes, 0 = never):",
                     L"New file after (MB, 0 = never):", L"OK", L"Cancel",
                     L"Enter whole numbers from 0 to 1440 minutes and 0 to 4096 MB."};
const Texts kChinese{L"录像设置", L"录像目录：", L"分割时长（分钟，0 = 不分割）：", L"分割大小（MB，0 = 不分割）：",
                     L"确定", L"取消", L"请输入 0 到 1440 分钟、0 到 4096 MB 的整数。"};

constexpr UINT kMaxMinutes = 1440;
constexpr UINT kMaxMegabytes = 4096;

qw::DialogTemplate Template(const Texts& t) {
  qw::DialogTemplate dialog;
  dialog.caption = t.caption;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  dialog.rect = {0, 0, 260, 96};
  dialog.fontFace = L"Tahoma";
  dialog.controls = {
      {L"STATIC", -1, WS_VISIBLE, 0, {8, 10, 60, 10}, t.folder},
      {L"STATIC", kFolderId, WS_VISIBLE | SS_PATHELLIPSIS, 0, {70, 10, 182, 10}, L""},
      {L"STATIC", -1, WS_VISIBLE, 0, {8, 30, 180, 10}, t.minutes},
      {L"EDIT", kSplitMinutesId, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER, 0, {192, 28, 60, 13}, L""},
      {L"STATIC", -1, WS_VISIBLE, 0, {8, 50, 180, 10}, t.megabytes},
      {L"EDIT", kSplitMegabytesId, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER, 0, {192, 48, 60, 13}, L""},
      {L"BUTTON", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, {148, 74, 50, 14}, t.ok},
      {L"BUTTON", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 0, {202, 74, 50, 14}, t.cancel},
  };
  return dialog;
}

const Texts* TextsOf(HWND dialog) { return reinterpret_cast<const Texts*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void Accept(HWND dialog) {
  BOOL minutesOk = FALSE, megabytesOk = FALSE;
  const UINT minutes = GetDlgItemInt(dialog, kSplitMinutesId, &minutesOk, FALSE);
  const UINT megabytes = GetDlgItemInt(dialog, kSplitMegabytesId, &megabytesOk, FALSE);
  if (!minutesOk || !megabytesOk || minutes > kMaxMinutes || megabytes > kMaxMegabytes) {
    MessageBoxW(dialog, TextsOf(dialog)->range, TextsOf(dialog)->caption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  Settings settings = CurrentSettings();
  settings.splitMinutes = static_cast<int>(minutes);
  settings.splitMegabytes = static_cast<int>(megabytes);
  SetSettings(settings);
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK ManageRecProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    const Settings settings = CurrentSettings();
    SetDlgItemTextW(dialog, kFolderId, qw::Utf8ToWide(settings.rootFolder).c_str());
    SetDlgItemInt(dialog, kSplitMinutesId, static_cast<UINT>(settings.splitMinutes), FALSE);
    SetDlgItemInt(dialog, kSplitMegabytesId, static_cast<UINT>(settings.splitMegabytes), FALSE);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) Accept(dialog);
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
  return message == WM_COMMAND;
}

}  // namespace

bool RunManageRecDialog(HWND parent, bool english) {
  const Texts& texts = english ? kEnglish : kChinese;
  const qw::DialogTemplate dialog = Template(texts);
  return DialogBoxIndirectParamW(nullptr, &dialog, parent, ManageRecProc, reinterpret_cast<LPARAM>(&texts)) == IDOK;
}

}  // namespace tapeli
