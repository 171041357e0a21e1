#include "XEdit.h"

#include <cwctype>

#include "Language.h"
#include "MsgTip.h"
#include "XListMessages.h"

namespace {

const int kInvalidInputText = 81013;

// The leading decimal number of the text; 0 when there is none.
int LeadingNumber(const CString& text) {
  long long value = 0;
  for (int i = 0; i < text.GetLength() && std::iswdigit(text[i]) && value <= INT_MAX; ++i) {
    value = value * 10 + (text[i] - L'0');
  }
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace

IMPLEMENT_DYNAMIC(CXEdit, CEdit)

BEGIN_MESSAGE_MAP(CXEdit, CEdit)
ON_WM_CREATE()
ON_WM_CHAR()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONDOWN()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CXEdit::CXEdit(CWnd* owner, LPCTSTR initialText)
    : m_hOwner(CWnd::SafeHwndOf(owner)), m_strInitial(initialText ? initialText : L"") {}

void CXEdit::SetRange(int minimum, int maximum, int rangeCheck) {
  m_nMin = minimum;
  m_nMax = maximum;
  m_bRangeCheck = rangeCheck;
}

BOOL CXEdit::IsDigits(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') return FALSE;
  }
  return TRUE;
}

CString CXEdit::RangeMessage(int minimum, int maximum) {
  CString text, range;
  CLanguage::GetInstance()->GetText(text, kInvalidInputText);
  range.Format(L"%d~%d", minimum, maximum);
  return text + range;
}

void CXEdit::Report(UINT message) {
  if (m_bReported || !OwnerIsWindow()) return;
  m_bReported = 1;
  ::SendMessageW(m_hOwner, message, 0, 0);
}

int CXEdit::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  if (!m_hOwner) m_hOwner = ::GetParent(m_hWnd);
  if (OwnerIsWindow()) {
    SendMessage(WM_SETFONT, ::SendMessageW(m_hOwner, WM_GETFONT, 0, 0), TRUE);
  } else {
    m_hOwner = nullptr;
  }
  SetWindowText(m_strInitial);
  SetSel(0, -1);
  SendMessage(EM_SCROLLCARET);
  SetFocus();
  SetCapture();
  return 0;
}

BOOL CXEdit::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    Report(msg->wParam == VK_RETURN ? WM_XEDIT_KILL_FOCUS : WM_XEDIT_VK_ESCAPE);
    return TRUE;
  }
  return CEdit::PreTranslateMessage(msg);
}

void CXEdit::OnChar(UINT ch, UINT repeat, UINT flags) {
  if (m_hOwner && (ch == VK_ESCAPE || ch == VK_RETURN)) {
    Report(ch == VK_RETURN ? WM_XEDIT_KILL_FOCUS : WM_XEDIT_VK_ESCAPE);
    return;
  }
  CEdit::OnChar(ch, repeat, flags);
}

void CXEdit::RejectText(const CString& message) {
  ShowMsgTip(message, L"", 0);
  if (m_hWnd) SetWindowText(L"");
}

void CXEdit::OnKillFocus(CWnd* newWnd) {
  CEdit::OnKillFocus(newWnd);
  CString text;
  GetWindowText(text);
  CString invalid;
  CLanguage::GetInstance()->GetText(invalid, kInvalidInputText);
  if ((m_bDigitOnly == 1 || m_bRangeCheck) && !text.IsEmpty() && !IsDigits(text)) RejectText(invalid);
  if (m_bRangeCheck) {
    const int value = LeadingNumber(text);
    if (value < m_nMin || value > m_nMax) RejectText(RangeMessage(m_nMin, m_nMax));
  }
  Report(WM_XEDIT_KILL_FOCUS);
}

// The edit holds the mouse capture; a press outside it ends the editing as
// a focus change would.
void CXEdit::OnLButtonDown(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(point)) {
    ::ReleaseCapture();
    if (CWnd* parent = GetParent()) parent->SetFocus();
    return;
  }
  CEdit::OnLButtonDown(flags, point);
}

void CXEdit::OnPaint() {
  CRect client;
  GetClientRect(&client);
  {
    CClientDC dc(this);
    CRect fill = client;
    fill.right += 2;
    dc.FillSolidRect(&fill, ::GetSysColor(COLOR_WINDOW));
  }
  Default();
  CWindowDC dc(this);
  CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_INACTIVECAPTION));
  CPen* oldPen = dc.SelectObject(&pen);
  HGDIOBJ oldBrush = dc.SelectObject(::GetStockObject(NULL_BRUSH));
  dc.Rectangle(client.left - 1, client.top - 1, client.right + 2, client.bottom - 1);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

void CXEdit::OnDestroy() {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  CEdit::OnDestroy();
}
