#include "DropListBox.h"

#include <afxcontrolbars.h>

#include <algorithm>

#include "AdvComboBox.h"
#include "DropWnd.h"

IMPLEMENT_DYNAMIC(CDropListBox, CWnd)

BEGIN_MESSAGE_MAP(CDropListBox, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

BOOL CDropListBox::Create(CWnd* parent) {
  const LPCTSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
  return CWnd::Create(windowClass, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, 1);
}

int CDropListBox::GetItemHeight() const {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, m_pCombo->GetComboFont());
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return std::max(16, static_cast<int>(metrics.tmHeight) + 4);
}

int CDropListBox::RowCount() const { return m_pCombo->GetCount(); }

int CDropListBox::ShownRows() const {
  CRect client;
  GetClientRect(&client);
  return std::max(1, client.Height() / GetItemHeight());
}

void CDropListBox::SetTopIndex(int top) {
  const int last = std::max(0, RowCount() - ShownRows());
  m_nTop = std::clamp(top, 0, last);
  Invalidate(FALSE);
}

void CDropListBox::SetCurSel(int index) {
  m_nSel = index >= 0 && index < RowCount() ? index : -1;
  if (m_nSel >= 0 && m_nSel < m_nTop) SetTopIndex(m_nSel);
  if (m_nSel >= m_nTop + ShownRows()) SetTopIndex(m_nSel - ShownRows() + 1);
  if (auto* drop = dynamic_cast<CDropWnd*>(GetParent())) drop->SyncScrollBar();
  Invalidate(FALSE);
}

int CDropListBox::RowAt(CPoint point) const {
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(point)) return -1;
  const int row = m_nTop + (point.y - 1) / GetItemHeight();
  return row < RowCount() ? row : -1;
}

BOOL CDropListBox::OnEraseBkgnd(CDC*) { return TRUE; }

void CDropListBox::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CMemDC offscreen(dc, this);
  CDC& memory = offscreen.GetDC();
  memory.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
  HGDIOBJ oldFont = memory.SelectObject(m_pCombo->GetComboFont());
  memory.SetBkMode(TRANSPARENT);
  const int height = GetItemHeight();
  for (int row = m_nTop, y = 0; row < RowCount() && y < client.bottom; ++row, y += height) {
    CRect rect(1, y + 1, client.right - 1, y + 1 + height);
    const bool selected = row == m_nSel;
    if (selected) memory.FillSolidRect(&rect, ::GetSysColor(COLOR_HIGHLIGHT));
    memory.SetTextColor(::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    rect.DeflateRect(4, 0);
    memory.DrawText(m_pCombo->GetLBText(row), &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  memory.SelectObject(oldFont);
  memory.Draw3dRect(&client, ::GetSysColor(COLOR_WINDOWFRAME), ::GetSysColor(COLOR_WINDOWFRAME));
}

void CDropListBox::OnMouseMove(UINT, CPoint point) {
  const int row = RowAt(point);
  if (row >= 0 && row != m_nSel) {
    m_nSel = row;
    Invalidate(FALSE);
  }
}

void CDropListBox::OnLButtonUp(UINT, CPoint point) {
  const int row = RowAt(point);
  if (row >= 0) m_pCombo->SelectFromDrop(row);
}

BOOL CDropListBox::OnMouseWheel(UINT, short delta, CPoint) {
  SetTopIndex(m_nTop + (delta < 0 ? 1 : -1));
  if (auto* drop = dynamic_cast<CDropWnd*>(GetParent())) drop->SyncScrollBar();
  return TRUE;
}
