#include <windows.h>

#include "MessageBox.h"
#include "qw/ModalAnswers.h"

using namespace qw::dialogs;

namespace {

int ScriptedResult(const qw::ModalAnswer& answer, const MessageBoxStyle& spec) {
  return answer.cancel ? spec.CancelAnswer() : answer.result;
}

int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style) {
  const std::wstring body = text ? text : L"";
  const std::wstring title = caption ? caption : L"Error";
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
