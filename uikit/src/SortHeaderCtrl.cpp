#include "SortHeaderCtrl.h"

#include "DrawHelpers.h"
#include "GlobalFont.h"
#include "MemDCEx.h"

IMPLEMENT_DYNAMIC(CSortHeaderCtrl, CHeaderCtrl)

BEGIN_MESSAGE_MAP(CSortHeaderCtrl, CHeaderCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSortHeaderCtrl::CSortHeaderCtrl() {
  m_brushArrow.CreateSolidBrush(0x4E4C4A);
  m_brushFrame.CreateSolidBrush(0xA6A6A6);
}

void CSortHeaderCtrl::SetSortArrow(int item, BOOL ascending) {
  m_nSortItem = item;
  m_bSortAscending = ascending;
  HDITEMW header{};
  header.mask = HDI_FORMAT;
  if (GetItem(item, &header)) {
    header.fmt |= HDF_OWNERDRAW;
    SetItem(item, &header);
  }
  if (m_hWnd) Invalidate(FALSE);
}

void CSortHeaderCtrl::SetItemColors(COLORREF top, COLORREF bottom) {
  m_crTop = top;
  m_crBottom = bottom;
  if (m_hWnd) Invalidate(FALSE);
}

void CSortHeaderCtrl::SetSortedItemColors(COLORREF top, COLORREF bottom) {
  m_crSortedTop = top;
  m_crSortedBottom = bottom;
  if (m_hWnd) Invalidate(FALSE);
}

LRESULT CSortHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != HDM_LAYOUT) return CHeaderCtrl::WindowProc(message, wParam, lParam);
  const LRESULT result = CHeaderCtrl::WindowProc(message, wParam, lParam);
  auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
  if (layout && layout->pwpos && layout->prc) {
    const int height = static_cast<int>(layout->pwpos->cy * m_fHeightFactor);
    layout->pwpos->cy = height;
    layout->prc->top = height;
  }
  return result;
}

BOOL CSortHeaderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

CRect CSortHeaderCtrl::ImageRect(int index, const CRect& rect) const {
  HIMAGELIST list = reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST));
  HDITEMW item{};
  item.mask = HDI_IMAGE | HDI_FORMAT;
  if (!list || !GetItem(index, &item) || !(item.fmt & HDF_IMAGE)) return CRect();
  int cx = 0, cy = 0;
  ImageList_GetIconSize(list, &cx, &cy);
  const int top = rect.top + (rect.Height() - cy) / 2;
  return CRect(rect.left + 6, top, rect.left + 6 + cx, top + cy);
}

void CSortHeaderCtrl::DrawHeaderItem(CDC* pDC, int index, const CRect& rect, int count) {
  const bool sorted = index == m_nSortItem;
  DrawGradientV(pDC, rect, sorted ? m_crSortedTop : m_crTop, sorted ? m_crSortedBottom : m_crBottom);
  if (sorted) {
    const int y1 = m_bSortAscending ? rect.top + 11 : rect.top + 6;
    const int y2 = m_bSortAscending ? rect.top + 6 : rect.top + 11;
    const POINT triangle[] = {{rect.right - 10, y1}, {rect.right - 4, y1}, {rect.right - 7, y2}};
    CBrush* oldBrush = pDC->SelectObject(&m_brushArrow);
    HGDIOBJ oldPen = pDC->SelectObject(::GetStockObject(NULL_PEN));
    pDC->Polygon(triangle, 3);
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldBrush);
  }
  CRect frame = rect;
  frame.InflateRect(0, 1);
  if (index == 0) frame.InflateRect(1, 0);
  if (index > 0 && index < count - 1) frame.right += 2;
  pDC->FrameRect(&frame, &m_brushFrame);

  wchar_t text[260] = {};
  HDITEMW item{};
  item.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
  item.pszText = text;
  item.cchTextMax = 259;
  GetItem(index, &item);
  int textLeft = rect.left;
  const CRect image = ImageRect(index, rect);
  if (!image.IsRectEmpty()) {
    HIMAGELIST list = reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST));
    ImageList_Draw(list, item.iImage, pDC->GetSafeHdc(), image.left, image.top, ILD_TRANSPARENT);
    textLeft = image.right;
  }
  CRect textRect(textLeft + 6, rect.top, rect.right - 6, rect.bottom);
  const int justify = item.fmt & HDF_JUSTIFYMASK;
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  format |= justify == HDF_CENTER ? DT_CENTER : justify == HDF_RIGHT ? DT_RIGHT : DT_LEFT;
  HGDIOBJ oldFont = pDC->SelectObject(CGlobalFont::Instance().GetNormalFont());
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(m_crText);
  pDC->DrawText(text, &textRect, format);
  pDC->SelectObject(oldFont);
}

void CSortHeaderCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CMemDCEx memory(&dc, client);
  const int count = GetItemCount();
  int right = client.left;
  for (int order = 0; order < count; ++order) {
    const int index = OrderToIndex(order);
    CRect rect;
    if (!GetItemRect(index, &rect)) continue;
    DrawHeaderItem(&memory, index, rect, count);
    right = std::max(right, static_cast<int>(rect.right));
  }
  if (right < client.right) DrawGradientV(&memory, CRect(right, client.top, client.right, client.bottom), 0xE1E1E1, 0xFFFFFF);
}

void CSortHeaderCtrl::OnLButtonUp(UINT flags, CPoint point) {
  for (int index = 0; index < GetItemCount(); ++index) {
    CRect rect;
    if (!GetItemRect(index, &rect)) continue;
    if (!ImageRect(index, rect).PtInRect(point)) continue;
    NMHEADERW header{};
    header.hdr.hwndFrom = m_hWnd;
    header.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    header.hdr.code = HDN_IMAGE_CLICK;
    header.iItem = index;
    if (CWnd* list = GetParent()) list->SendMessage(WM_NOTIFY, header.hdr.idFrom, reinterpret_cast<LPARAM>(&header));
    return;
  }
  CHeaderCtrl::OnLButtonUp(flags, point);
}
