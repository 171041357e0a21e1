#include "XTPExcelTabCtrl.h"

#include <commctrl.h>

IMPLEMENT_DYNAMIC(CXTPExcelTabCtrl, CWnd)

BEGIN_MESSAGE_MAP(CXTPExcelTabCtrl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr int kMinTabWidth = 40;
constexpr int kTabPadding = 12;
constexpr COLORREF kStripColor = RGB(214, 219, 226);
constexpr COLORREF kTabColor = RGB(232, 235, 239);
constexpr COLORREF kCurrentTabColor = RGB(255, 255, 255);
constexpr COLORREF kTabEdgeColor = RGB(138, 148, 160);
constexpr COLORREF kTabTextColor = RGB(40, 44, 52);

}  // namespace

BOOL CXTPExcelTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), L"", style | WS_CHILD,
                      CRect(rect), parent, id);
}

int CXTPExcelTabCtrl::InsertItem(int index, LPCTSTR caption, HWND page) {
  if (index < 0 || index > GetItemCount()) index = GetItemCount();
  m_items.insert(m_items.begin() + index, Item{caption, page, kTabTextColor});
  if (m_nCurSel >= index) ++m_nCurSel;
  if (m_nCurSel < 0) m_nCurSel = 0;
  PlacePages();
  if (GetSafeHwnd()) Invalidate(FALSE);
  return index;
}

void CXTPExcelTabCtrl::SetItemColor(int index, COLORREF color) {
  if (index < 0 || index >= GetItemCount() || m_items[static_cast<size_t>(index)].color == color) return;
  m_items[static_cast<size_t>(index)].color = color;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

COLORREF CXTPExcelTabCtrl::GetItemColor(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)].color : kTabTextColor;
}

COLORREF CXTPExcelTabCtrl::GetDefaultColor() { return kTabTextColor; }

int CXTPExcelTabCtrl::SetCurSel(int index) {
  if (index < 0 || index >= GetItemCount()) return -1;
  const int old = m_nCurSel;
  m_nCurSel = index;
  PlacePages();
  if (GetSafeHwnd()) Invalidate(FALSE);
  return old;
}

HWND CXTPExcelTabCtrl::GetItemHwnd(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)].page : nullptr;
}

CString CXTPExcelTabCtrl::GetItemCaption(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)].caption : CString();
}

CRect CXTPExcelTabCtrl::GetPageRect() const {
  CRect rect;
  if (!GetSafeHwnd()) return rect;
  GetWindowRect(&rect);
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&rect);
  rect.bottom = std::max(rect.top, rect.bottom - kTabHeight);
  return rect;
}

int CXTPExcelTabCtrl::TabWidth(int index) const {
  CClientDC dc(const_cast<CXTPExcelTabCtrl*>(this));
  CFont* old = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
  const CSize extent = dc.GetTextExtent(m_items[static_cast<size_t>(index)].caption);
  dc.SelectObject(old);
  return std::max(kMinTabWidth, static_cast<int>(extent.cx) + 2 * kTabPadding);
}

CRect CXTPExcelTabCtrl::GetTabRect(int index) const {
  CRect client;
  GetClientRect(&client);
  int x = client.left + 2;
  for (int i = 0; i < index; ++i) x += TabWidth(i) - kSlant;
  return CRect(x, client.bottom - kTabHeight, x + TabWidth(index), client.bottom - 1);
}

int CXTPExcelTabCtrl::HitTestTab(CPoint point) const {
  // The current tab lies over its neighbours; it is tested first.
  if (m_nCurSel >= 0 && GetTabRect(m_nCurSel).PtInRect(point)) return m_nCurSel;
  for (int i = 0; i < GetItemCount(); ++i) {
    if (GetTabRect(i).PtInRect(point)) return i;
  }
  return -1;
}

void CXTPExcelTabCtrl::PlacePages() {
  if (!GetSafeHwnd()) return;
  const CRect page = GetPageRect();
  for (int i = 0; i < GetItemCount(); ++i) {
    HWND window = m_items[static_cast<size_t>(i)].page;
    if (!::IsWindow(window)) continue;
    if (i == m_nCurSel) {
      ::SetWindowPos(window, HWND_TOP, page.left, page.top, page.Width(), page.Height(), SWP_SHOWWINDOW);
    } else {
      ::ShowWindow(window, SW_HIDE);
    }
  }
}

void CXTPExcelTabCtrl::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  PlacePages();
  Invalidate(FALSE);
}

BOOL CXTPExcelTabCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CXTPExcelTabCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CRect strip(client.left, client.bottom - kTabHeight, client.right, client.bottom);
  dc.FillSolidRect(&strip, kStripColor);
  CPen edge(PS_SOLID, 1, kTabEdgeColor);
  CPen* oldPen = dc.SelectObject(&edge);
  dc.MoveTo(strip.left, strip.top);
  dc.LineTo(strip.right, strip.top);
  dc.SelectObject(oldPen);
  CFont* oldFont = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
  for (int i = GetItemCount() - 1; i >= 0; --i) {
    if (i != m_nCurSel) DrawTab(&dc, i);
  }
  if (m_nCurSel >= 0) DrawTab(&dc, m_nCurSel);
  dc.SelectObject(oldFont);
}

// A trapezoid that hangs from the strip's top edge, narrower at the bottom.
void CXTPExcelTabCtrl::DrawTab(CDC* pDC, int index) {
  const CRect tab = GetTabRect(index);
  const bool current = index == m_nCurSel;
  const POINT shape[4] = {{tab.left, tab.top}, {tab.right, tab.top}, {tab.right - kSlant, tab.bottom},
                          {tab.left + kSlant, tab.bottom}};
  CBrush fill(current ? kCurrentTabColor : kTabColor);
  CPen edge(PS_SOLID, 1, kTabEdgeColor);
  CBrush* oldBrush = pDC->SelectObject(&fill);
  CPen* oldPen = pDC->SelectObject(&edge);
  pDC->Polygon(shape, 4);
  if (current) {
    CPen cover(PS_SOLID, 1, kCurrentTabColor);
    pDC->SelectObject(&cover);
    pDC->MoveTo(tab.left + 1, tab.top);
    pDC->LineTo(tab.right, tab.top);
    pDC->SelectObject(&edge);
  }
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(m_items[static_cast<size_t>(index)].color);
  CRect text = tab;
  pDC->DrawText(m_items[static_cast<size_t>(index)].caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CXTPExcelTabCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  CWnd::OnLButtonDown(nFlags, point);
  const int hit = HitTestTab(point);
  if (hit < 0 || hit == m_nCurSel) return;
  SetCurSel(hit);
  NMHDR notify{GetSafeHwnd(), static_cast<UINT_PTR>(GetDlgCtrlID()), static_cast<UINT>(TCN_SELCHANGE)};
  if (CWnd* parent = GetParent()) {
    parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(notify.idFrom), reinterpret_cast<LPARAM>(&notify));
  }
}
