#include "XTPPopupControl.h"

#include <afxcontrolbars.h>

#include "Monitor.h"

namespace {

constexpr COLORREF kBackTop = RGB(255, 255, 255);
constexpr COLORREF kBackBottom = RGB(221, 230, 242);
constexpr COLORREF kBorder = RGB(118, 139, 168);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kCross = RGB(90, 90, 90);
// The gap between the notice and the corner of the work area.
constexpr int kCornerGap = 2;

void MakeFont(CFont* font, LONG weight) {
  LOGFONTW face{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(face), &face);
  face.lfWeight = weight;
  font->CreateFontIndirect(&face);
}

void DrawCross(CDC* pDC, const CRect& box) {
  CPen pen(PS_SOLID, 2, kCross);
  CPen* old = pDC->SelectObject(&pen);
  const CRect mark(box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
  pDC->MoveTo(mark.left, mark.top);
  pDC->LineTo(mark.right, mark.bottom);
  pDC->MoveTo(mark.right, mark.top);
  pDC->LineTo(mark.left, mark.bottom);
  pDC->SelectObject(old);
}

}  // namespace

BEGIN_MESSAGE_MAP(CXTPPopupControl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CXTPPopupControl::CXTPPopupControl() {
  MakeFont(&m_fontText, FW_NORMAL);
  MakeFont(&m_fontBold, FW_BOLD);
}

CXTPPopupControl::~CXTPPopupControl() {
  if (GetSafeHwnd()) {
    m_bAutoDelete = FALSE;
    DestroyWindow();
  }
}

CXTPPopupItem* CXTPPopupControl::AddItem(CXTPPopupItem* item) {
  item->m_pControl = this;
  m_items.emplace_back(item);
  return item;
}

CXTPPopupItem* CXTPPopupControl::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[index].get() : nullptr;
}

CRect CXTPPopupControl::PlaceOnMonitor(CWnd* pParent) const {
  const HWND anchor = pParent ? pParent->GetSafeHwnd() : nullptr;
  CRect work;
  CMonitor(MonitorFromWindow(anchor, MONITOR_DEFAULTTOPRIMARY)).GetWorkAreaRect(&work);
  const int right = work.right - kCornerGap;
  const int bottom = work.bottom - kCornerGap;
  return CRect(right - m_szPopup.cx, bottom - m_szPopup.cy, right, bottom);
}

BOOL CXTPPopupControl::Show(CWnd* pParent) {
  if (GetSafeHwnd()) return FALSE;
  const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE | (m_nTransparency < 255 ? WS_EX_LAYERED : 0);
  const CRect place = PlaceOnMonitor(pParent);
  if (!CreateEx(exStyle, AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW)), L"", WS_POPUP, place.left, place.top,
                place.Width(), place.Height(), pParent ? pParent->GetSafeHwnd() : nullptr, nullptr)) {
    return FALSE;
  }
  if (m_nTransparency < 255) SetLayeredWindowAttributes(GetSafeHwnd(), 0, m_nTransparency, LWA_ALPHA);
  ShowWindow(SW_SHOWNOACTIVATE);
  SetTimer(kCloseTimer, m_nShowDelay, nullptr);
  return TRUE;
}

void CXTPPopupControl::Close() {
  if (GetSafeHwnd()) DestroyWindow();
}

void CXTPPopupControl::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}

void CXTPPopupControl::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kCloseTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  KillTimer(kCloseTimer);
  Close();
}

void CXTPPopupControl::OnLButtonUp(UINT, CPoint point) {
  for (const auto& item : m_items) {
    if (item->IsButton() && item->GetID() == XTP_ID_POPUP_CLOSE && item->GetRect().PtInRect(point)) {
      Close();
      return;
    }
  }
}

BOOL CXTPPopupControl::OnEraseBkgnd(CDC*) { return TRUE; }

void CXTPPopupControl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CMemDC offscreen(dc, this);
  CDC& memory = offscreen.GetDC();
  TRIVERTEX corners[2] = {{0, 0, static_cast<COLOR16>(GetRValue(kBackTop) << 8),
                           static_cast<COLOR16>(GetGValue(kBackTop) << 8), static_cast<COLOR16>(GetBValue(kBackTop) << 8), 0},
                          {client.right, client.bottom, static_cast<COLOR16>(GetRValue(kBackBottom) << 8),
                           static_cast<COLOR16>(GetGValue(kBackBottom) << 8),
                           static_cast<COLOR16>(GetBValue(kBackBottom) << 8), 0}};
  GRADIENT_RECT span{0, 1};
  GradientFill(memory.GetSafeHdc(), corners, 2, &span, 1, GRADIENT_FILL_RECT_V);
  memory.Draw3dRect(&client, kBorder, kBorder);
  memory.SetBkMode(TRANSPARENT);
  memory.SetTextColor(kText);
  for (const auto& item : m_items) DrawItem(&memory, *item);
}

void CXTPPopupControl::DrawItem(CDC* pDC, const CXTPPopupItem& item) {
  CRect rect = item.GetRect();
  if (item.IsButton()) {
    if (item.GetIcon()) {
      DrawIconEx(pDC->GetSafeHdc(), rect.left, rect.top, item.GetIcon(), rect.Width(), rect.Height(), 0, nullptr,
                 DI_NORMAL);
    } else if (item.GetID() == XTP_ID_POPUP_CLOSE) {
      DrawCross(pDC, rect);
    }
    return;
  }
  CFont* old = pDC->SelectObject(item.IsBold() ? &m_fontBold : &m_fontText);
  const CString caption = item.GetCaption();
  pDC->DrawText(caption, caption.GetLength(), &rect,
                item.GetTextAlignment() | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_END_ELLIPSIS);
  pDC->SelectObject(old);
}
