/*
 * Funnels the message box entry points into one path. Text and caption are made non-null, then a
 * registered provider may answer the request; only without an answer is a window shown.
 */
#include <windows.h>

#include "MessageBox.h"
#include "qw/ModalAnswers.h"

using namespace qw::dialogs;

namespace {

int ScriptedResult(const qw::ModalAnswer& answer, const MessageBoxStyle& spec) {
  // A cancel is translated through the style, so it becomes a button the box has; any other
  // scripted result is passed on unchecked.
  return answer.cancel ? spec.CancelAnswer() : answer.result;
}

// A box the caller gave no title is titled with the program's name, so the
// task bar and the window list tell whose box it is.
std::wstring ProgramName() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path);
  // Without a separator, npos + 1 is 0 and nothing is erased.
  name.erase(0, name.find_last_of(L"\\/") + 1);
  const size_t dot = name.rfind(L'.');
  // Only the last extension goes, so "tool.v2.exe" becomes "tool.v2". A name that starts with its
  // only dot is kept whole.
  if (dot != std::wstring::npos && dot > 0) name.erase(dot);
  return name;
}

int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style) {
  const std::wstring body = text ? text : L"";
  const std::wstring title = caption && *caption ? caption : ProgramName();
  const MessageBoxStyle spec(style);
  const auto answer = qw::TakeModalAnswer(qw::ModalRequest{qw::ModalKind::MessageBox, owner, body, title, style});
  if (answer) return ScriptedResult(*answer, spec);
  return RunMessageBox(owner, body, title, spec);
}

}  // namespace

WIN_EXTERN_C_BEGIN

int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  return ShowMessageBox(hWnd, lpText, lpCaption, uType);
}

int WINAPI MessageBoxExW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD) {
  return ShowMessageBox(hWnd, lpText, lpCaption, uType);
}

int WINAPI MessageBoxIndirectW(const MSGBOXPARAMSW* lpmbp) {
  if (!lpmbp) return 0;
  return ShowMessageBox(lpmbp->hwndOwner, lpmbp->lpszText, lpmbp->lpszCaption, lpmbp->dwStyle);
}

WIN_EXTERN_C_END
