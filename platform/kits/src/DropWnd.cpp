#include "DropWnd.h"

#include <algorithm>

#include "AdvComboBox.h"

IMPLEMENT_DYNAMIC(CDropWnd, CWnd)

BEGIN_MESSAGE_MAP(CDropWnd, CWnd)
ON_WM_VSCROLL()
ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CDropWnd::CDropWnd(CAdvComboBox* combo) : m_pCombo(combo), m_listBox(combo) {}

BOOL CDropWnd::Create() {
  const LPCTSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
  if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, windowClass, L"", WS_POPUP | WS_BORDER, 0, 0, 10, 10,
                m_pCombo->GetSafeHwnd(), nullptr)) {
    return FALSE;
  }
  return m_listBox.Create(this) && m_scrollBar.Create(this);
}

void CDropWnd::ShowBelowCombo() {
  CRect combo;
  m_pCombo->GetWindowRect(&combo);
  const int rows = std::max(1, std::min(m_pCombo->GetCount(), m_pCombo->GetVisibleItems()));
  const int rowHeight = m_listBox.GetItemHeight();
  const int border = 2 * ::GetSystemMetrics(SM_CXBORDER) + 2;
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, combo.left, combo.bottom, combo.Width(), rows * rowHeight + border,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  CRect client;
  GetClientRect(&client);
  const bool scrolls = m_pCombo->GetCount() > m_pCombo->GetVisibleItems();
  const int barWidth = scrolls ? ::GetSystemMetrics(SM_CXVSCROLL) : 0;
  m_listBox.MoveWindow(0, 0, client.Width() - barWidth, client.Height());
  m_scrollBar.MoveWindow(client.Width() - barWidth, 0, barWidth, client.Height());
  m_scrollBar.ShowWindow(scrolls ? SW_SHOWNA : SW_HIDE);
  m_listBox.SetTopIndex(m_listBox.GetTopIndex());
  SyncScrollBar();
  m_listBox.Invalidate(FALSE);
}

void CDropWnd::SyncScrollBar() {
  m_scrollBar.Sync(m_listBox.GetTopIndex(), m_pCombo->GetCount(), m_listBox.ShownRows());
}

void CDropWnd::OnVScroll(UINT code, UINT pos, CScrollBar*) {
  m_listBox.SetTopIndex(m_scrollBar.Target(code, pos));
  SyncScrollBar();
}

int CDropWnd::OnMouseActivate(CWnd*, UINT, UINT) { return MA_NOACTIVATE; }
