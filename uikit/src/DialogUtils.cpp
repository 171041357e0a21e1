#include "DialogUtils.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "xSocket.h"

namespace {

constexpr size_t kAddressBufferSize = 260;

BOOL Fail(CWnd* pDlg, int nID) {
  SelectAndFocusEdit(pDlg, nID);
  return FALSE;
}

// The decimal value of an integer text, reading past the signs and spaces and
// stopping at the first other character.
long long IntegerValue(const CString& text) {
  int i = 0;
  bool negative = false;
  while (i < text.GetLength() && (text[i] == L'+' || text[i] == L'-' || text[i] == L' ')) {
    if (text[i] == L'-') negative = !negative;
    ++i;
  }
  long long value = 0;
  for (; i < text.GetLength() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    if (value < 100000000000LL) value = value * 10 + (text[i] - L'0');
  }
  return negative ? -value : value;
}

BOOL CALLBACK CollectDialog(HWND hwnd, LPARAM param) {
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  if (process == GetCurrentProcessId() && wcscmp(name, L"#32770") == 0) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  }
  return TRUE;
}

std::vector<HWND> OwnDialogs() {
  std::vector<HWND> dialogs;
  EnumWindows(&CollectDialog, reinterpret_cast<LPARAM>(&dialogs));
  return dialogs;
}

bool ReachesThroughModalFrames(HWND dialog, HWND target) {
  for (HWND walk = dialog; walk; walk = GetParent(walk)) {
    if (!(GetWindowLongPtrW(walk, GWL_STYLE) & DS_MODALFRAME)) return false;
    if (walk == target) return true;
  }
  return false;
}

UINT ShowMessageThread(LPVOID param) {
  auto* text = static_cast<CString*>(param);
  AfxMessageBox(*text, MB_OK);
  delete text;
  return 0;
}

}  // namespace

CString GetDlgItemTextTrimmed(CWnd* pDlg, int nID) {
  CString text;
  if (!pDlg || !pDlg->GetSafeHwnd()) return text;
  HWND item = ::GetDlgItem(pDlg->GetSafeHwnd(), nID);
  if (!item) return text;
  const int length = ::GetWindowTextLengthW(item);
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
  ::GetWindowTextW(item, buffer.data(), length + 1);
  text = buffer.data();
  text.Trim();
  return text;
}

void SelectAndFocusEdit(CWnd* pDlg, int nID) {
  if (!pDlg || !pDlg->GetSafeHwnd()) return;
  HWND item = ::GetDlgItem(pDlg->GetSafeHwnd(), nID);
  if (!item) return;
  ::SendMessageW(item, EM_SETSEL, ::GetWindowTextLengthW(item), 0);
  ::SendMessageW(item, EM_SCROLLCARET, 0, 0);
  ::SetFocus(item);
}

bool IsIntegerText(LPCTSTR text) {
  if (!text || !*text) return false;
  while (*text == L'+' || *text == L'-' || *text == L' ') ++text;
  for (; *text; ++text) {
    if (*text < L'0' || *text > L'9') return false;
  }
  return true;
}

bool IsIPv4Text(const char* text) {
  if (!IsDottedIPv4Text(text)) return false;
  int part = 0;
  for (const char* p = text;; ++p) {
    if (*p == '.' || *p == '\0') {
      if (part > 255) return false;
      if (*p == '\0') return true;
      part = 0;
    } else {
      part = std::min(part * 10 + (*p - '0'), 1000);
    }
  }
}

bool IsEmailText(LPCTSTR text) {
  if (!text || !*text || !std::iswalnum(static_cast<wint_t>(text[0])) || text[0] > 0x7F) return false;
  const CString all(text);
  int at = -1;
  for (int i = 0; i < all.GetLength(); ++i) {
    const wchar_t ch = all[i];
    const bool letterOrDigit = (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9');
    if (!letterOrDigit && ch != L'-' && ch != L'.' && ch != L'_' && ch != L'@') return false;
    if (ch == L'@') {
      if (at >= 0) return false;
      at = i;
    }
  }
  if (at < 0) return false;
  int dotsAfter = 0;
  for (int i = at + 1; i < all.GetLength(); ++i) dotsAfter += all[i] == L'.';
  if (dotsAfter < 1 || dotsAfter > 3) return false;
  const wchar_t last = all[all.GetLength() - 1];
  if (last == L'@' || last == L'.') return false;
  return all.Find(L"@.") < 0 && all.Find(L".@") < 0;
}

BOOL ValidateEditNumber(CWnd* pDlg, int nID) {
  const CString text = GetDlgItemTextTrimmed(pDlg, nID);
  return IsIntegerText(text) ? TRUE : Fail(pDlg, nID);
}

BOOL ValidateEditIntRange(CWnd* pDlg, int nID, int nMin, int nMax) {
  const CString text = GetDlgItemTextTrimmed(pDlg, nID);
  if (!IsIntegerText(text)) return Fail(pDlg, nID);
  const long long value = IntegerValue(text);
  return (value >= nMin && value <= nMax) ? TRUE : Fail(pDlg, nID);
}

BOOL ValidateEditPort(CWnd* pDlg, int nID) { return ValidateEditIntRange(pDlg, nID, 1, 65535); }

BOOL ValidateEditAddress(CWnd* pDlg, int nID) {
  const CString text = GetDlgItemTextTrimmed(pDlg, nID);
  if (text.IsEmpty()) return Fail(pDlg, nID);
  const CStringA narrow(text);
  if (static_cast<size_t>(narrow.GetLength()) >= kAddressBufferSize) return Fail(pDlg, nID);
  // A dotted text is an address, never a host name: it is valid only when every part fits a byte.
  if (IsDottedIPv4Text(narrow)) return IsIPv4Text(narrow) ? TRUE : Fail(pDlg, nID);
  IN_ADDR address{};
  return ResolveHostIPv4(narrow, &address) == 0 ? TRUE : Fail(pDlg, nID);
}

BOOL ValidateEditEmail(CWnd* pDlg, int nID) {
  return IsEmailText(GetDlgItemTextTrimmed(pDlg, nID)) ? TRUE : Fail(pDlg, nID);
}

BOOL CheckEditEmpty(CWnd* pDlg, int nID) {
  if (!GetDlgItemTextTrimmed(pDlg, nID).IsEmpty()) return FALSE;
  SelectAndFocusEdit(pDlg, nID);
  return TRUE;
}

void PumpWindowMessages(HWND hWnd) {
  MSG msg;
  while (PeekMessageW(&msg, hWnd, 0, 0, PM_NOREMOVE)) {
    const BOOL got = GetMessageW(&msg, hWnd, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (got == -1) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void CloseOwnProcessDialogs() {
  for (HWND dialog : OwnDialogs()) ::SendMessageW(dialog, WM_CLOSE, 0, 0);
}

void CloseDialogsOf(HWND hWnd) {
  for (HWND dialog : OwnDialogs()) {
    if (ReachesThroughModalFrames(dialog, hWnd)) ::SendMessageW(dialog, WM_CLOSE, 0, 0);
  }
}

void BringWindowToFront(HWND hWnd) {
  if (!hWnd) return;
  ::SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetWindowPos(hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

int SelectComboByItemData(CComboBox* pCombo, DWORD_PTR value) {
  for (int i = 0; i < pCombo->GetCount(); ++i) {
    if (pCombo->GetItemData(i) == value) {
      pCombo->SetCurSel(i);
      return 1;
    }
  }
  return 0;
}

char* WideToMultiByteAlloc(LPCWSTR text, size_t size) {
  char* block = new char[size];
  size_t converted = 0;
  wcstombs_s(&converted, block, size, text, size);
  return block;
}

void ShowMessageBoxAsync(LPCTSTR text) {
  AfxBeginThread(&ShowMessageThread, new CString(text ? text : L""), THREAD_PRIORITY_NORMAL);
}
