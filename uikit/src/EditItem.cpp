#include "EditItem.h"

#include <afxcmn.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CEditItem, CEdit)

BEGIN_MESSAGE_MAP(CEditItem, CEdit)
ON_WM_CREATE()
ON_WM_CHAR()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CEditItem::CEditItem(int row, int column, const CString& initialText)
    : m_nRow(row), m_nColumn(column), m_strInitial(initialText) {}

void CEditItem::PostNcDestroy() { delete this; }

int CEditItem::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  if (CWnd* list = GetParent()) SetFont(list->GetFont());
  SetWindowText(m_strInitial);
  SetFocus();
  SetSel(0, -1);
  SendMessage(EM_SCROLLCARET);
  return 0;
}

BOOL CEditItem::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    const bool control = ::GetKeyState(VK_CONTROL) != 0;
    if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE || msg->wParam == VK_DELETE || control) {
      ::TranslateMessage(msg);
      ::DispatchMessageW(msg);
      return TRUE;
    }
  }
  return CEdit::PreTranslateMessage(msg);
}

void CEditItem::OnChar(UINT ch, UINT repeat, UINT flags) {
  if (ch == VK_ESCAPE || ch == VK_RETURN) {
    if (ch == VK_ESCAPE) m_bCancelled = 1;
    if (CWnd* list = GetParent()) list->SetFocus();
    return;
  }
  CEdit::OnChar(ch, repeat, flags);
  WidenToText();
}

void CEditItem::WidenToText() {
  CWnd* list = GetParent();
  if (!list) return;
  CString text;
  GetWindowText(text);
  CClientDC dc(list);
  CFont* oldFont = dc.SelectObject(list->GetFont());
  const int wanted = dc.GetTextExtent(text).cx + 5;
  dc.SelectObject(oldFont);
  CRect client, listClient, rect;
  GetClientRect(&client);
  if (client.Width() >= wanted) return;
  list->GetClientRect(&listClient);
  GetWindowRect(&rect);
  list->ScreenToClient(&rect);
  rect.right = std::min(rect.left + wanted, static_cast<int>(listClient.right));
  MoveWindow(&rect);
}

void CEditItem::OnKillFocus(CWnd* newWnd) {
  CEdit::OnKillFocus(newWnd);
  CString text;
  GetWindowText(text);
  CWnd* list = GetParent();
  if (list) {
    NMLVDISPINFOW info{};
    info.hdr.hwndFrom = list->m_hWnd;
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    info.hdr.code = LVN_ENDLABELEDITW;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = m_nRow;
    info.item.iSubItem = m_nColumn;
    info.item.pszText = m_bCancelled ? nullptr : text.GetBuffer();
    info.item.cchTextMax = m_bCancelled ? 0 : text.GetLength();
    if (CWnd* owner = list->GetParent()) {
      owner->SendMessage(WM_NOTIFY, static_cast<WPARAM>(list->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info));
    }
    if (!m_bCancelled) text.ReleaseBuffer();
  }
  DestroyWindow();
}
