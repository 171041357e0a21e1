#include "NumEdit.h"

IMPLEMENT_DYNAMIC(CNumEdit, CEdit)
IMPLEMENT_DYNAMIC(CDoubleEdit, CEdit)

BEGIN_MESSAGE_MAP(CNumEdit, CEdit)
ON_WM_CHAR()
ON_WM_KILLFOCUS()
ON_MESSAGE(WM_PASTE, OnPaste)
ON_CONTROL_REFLECT_EX(EN_CHANGE, OnChangeReflect)
ON_CONTROL_REFLECT_EX(EN_UPDATE, OnUpdateReflect)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDoubleEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

namespace {

bool IsDigit(UINT ch) { return ch >= L'0' && ch <= L'9'; }

CString ClipboardText(HWND owner) {
  CString text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace

BOOL CNumEdit::AcceptsChar(UINT ch, const CString& current, BOOL decimal) {
  if (IsDigit(ch) || ch == VK_BACK) return TRUE;
  return ch == L'.' && decimal && current.Find(L'.') < 0;
}

CString CNumEdit::FilterPaste(const CString& pasted, const CString& current, BOOL decimal) {
  BOOL pointAllowed = decimal && current.Find(L'.') < 0;
  CString kept;
  for (int i = 0; i < pasted.GetLength(); ++i) {
    const wchar_t ch = pasted[i];
    if (IsDigit(ch)) {
      kept += ch;
    } else if (ch == L'.' && pointAllowed) {
      kept += ch;
      pointAllowed = FALSE;
    }
  }
  return kept;
}

CString CNumEdit::Normalize(const CString& text) {
  if (text.IsEmpty()) return text;
  if (text.Find(L'0') == 0 && CString(text).TrimLeft(L'0').IsEmpty()) return L"0";
  CString result = text;
  result.TrimLeft(L'0');
  if (result.Find(L'.') >= 0) {
    const bool pointFirst = result.Find(L'.') == 0;
    result.TrimRight(L'0');
    if (!result.IsEmpty() && result[result.GetLength() - 1] == L'.') result.Delete(result.GetLength() - 1);
    if (pointFirst) result.Insert(0, L'0');
  }
  return result;
}

void CNumEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  GetWindowText(m_strText);
  if (AcceptsChar(nChar, m_strText, m_bDecimal)) CEdit::OnChar(nChar, nRepCnt, nFlags);
}

LRESULT CNumEdit::OnPaste(WPARAM, LPARAM) {
  GetWindowText(m_strText);
  int start = 0, end = 0;
  GetSel(start, end);
  // The selection is replaced, so a point inside it does not count.
  const CString remaining = m_strText.Left(start) + m_strText.Mid(end);
  const CString kept = FilterPaste(ClipboardText(m_hWnd), remaining, m_bDecimal);
  if (!kept.IsEmpty()) ReplaceSel(kept, TRUE);
  return 0;
}

void CNumEdit::OnKillFocus(CWnd* pNewWnd) {
  CEdit::OnKillFocus(pNewWnd);
  GetWindowText(m_strText);
  if (m_strText.IsEmpty()) return;
  const CString normal = Normalize(m_strText);
  SetSel(0, -1);
  SendMessage(EM_SCROLLCARET);
  ReplaceSel(normal, FALSE);
  m_strText = normal;
}

BOOL CDoubleEdit::AcceptsChar(UINT ch, const CString& current) {
  if (ch == VK_BACK) return TRUE;
  if (!IsDigit(ch) && ch != L'.') return FALSE;
  const int point = current.Find(L'.');
  if (point < 0) return TRUE;
  return ch != L'.' && current.GetLength() - point <= 2;
}

void CDoubleEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  CString current;
  GetWindowText(current);
  if (AcceptsChar(nChar, current)) CEdit::OnChar(nChar, nRepCnt, nFlags);
}
