#include "XHeaderCtrl.h"

#include <algorithm>

#include "CheckMark.h"
#include "MemDCEx.h"

namespace {

const COLORREF kBoxFrame = RGB(51, 102, 153);
const COLORREF kCheckMark = RGB(51, 153, 51);
const int kBoxSide = 13;

}  // namespace

IMPLEMENT_DYNCREATE(CXHeaderCtrl, CHeaderCtrl)

BEGIN_MESSAGE_MAP(CXHeaderCtrl, CHeaderCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CXHeaderCtrl::CXHeaderCtrl() : m_crText(::GetSysColor(COLOR_BTNTEXT)) { LoadColors(); }

void CXHeaderCtrl::LoadColors() {
  m_crHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  m_crShadow = ::GetSysColor(COLOR_BTNSHADOW);
  m_crFace = ::GetSysColor(COLOR_BTNFACE);
  m_crBtnText = ::GetSysColor(COLOR_BTNTEXT);
}

LRESULT CXHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSCOLORCHANGE:
      LoadColors();
      break;
    case HDM_SETIMAGELIST: {
      int cx = 0, cy = 0;
      if (lParam && ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(lParam), &cx, &cy)) {
        m_nImageWidth = cx;
        m_nImageHeight = cy;
      }
      break;
    }
    case HDM_LAYOUT: {
      const LRESULT result = CHeaderCtrl::WindowProc(message, wParam, lParam);
      auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
      if (m_bWiden && layout && layout->pwpos) layout->pwpos->cx += 2 * ::GetSystemMetrics(SM_CXBORDER);
      return result;
    }
    default:
      break;
  }
  return CHeaderCtrl::WindowProc(message, wParam, lParam);
}

BOOL CXHeaderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CXHeaderCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
  SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

void CXHeaderCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect clip;
  if (dc.GetClipBox(&clip) == NULLREGION || clip.IsRectEmpty()) return;
  if (m_bDoubleBuffer) {
    CMemDCEx memory(&dc, clip);
    PaintItems(&memory, clip);
  } else {
    PaintItems(&dc, clip);
  }
}

void CXHeaderCtrl::PaintItems(CDC* pDC, const CRect& clip) {
  pDC->FillSolidRect(&clip, m_crFace);
  HGDIOBJ oldFont = pDC->SelectObject(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
  pDC->SetBkColor(m_crFace);
  pDC->SetTextColor(m_crText);
  const int count = GetItemCount();
  int totalWidth = 0;
  for (int order = 0; order < count; ++order) {
    const int index = OrderToIndex(order);
    wchar_t text[161] = {};
    HDITEMW item{};
    item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_BITMAP | HDI_IMAGE;
    item.pszText = text;
    item.cchTextMax = 160;
    GetItem(index, &item);
    CRect rect;
    GetItemRect(index, &rect);
    totalWidth += item.cxy;
    if (item.fmt & HDF_OWNERDRAW) {
      DRAWITEMSTRUCT draw{};
      draw.CtlType = ODT_HEADER;
      draw.CtlID = static_cast<UINT>(GetDlgCtrlID());
      draw.itemID = static_cast<UINT>(index);
      draw.itemAction = ODA_DRAWENTIRE;
      draw.hwndItem = m_hWnd;
      draw.hDC = pDC->GetSafeHdc();
      draw.rcItem = rect;
      DrawItem(&draw);
    } else {
      DrawContent(pDC, rect.left + m_nSpace, rect.top, rect.right - m_nSpace, rect.bottom, item);
    }
    if (m_bDividerLines && order < count - 1) {
      CPen shadow(PS_SOLID, 1, m_crShadow), highlight(PS_SOLID, 1, m_crHighlight);
      CPen* oldPen = pDC->SelectObject(&shadow);
      pDC->MoveTo(rect.right - 1, rect.top + 2);
      pDC->LineTo(rect.right - 1, rect.bottom - 2);
      pDC->SelectObject(&highlight);
      pDC->MoveTo(rect.right, rect.top + 2);
      pDC->LineTo(rect.right, rect.bottom - 2);
      pDC->SelectObject(oldPen);
    }
  }
  if (totalWidth > 0) {
    CRect client;
    GetClientRect(&client);
    client.right = client.left + totalWidth;
    pDC->Draw3dRect(&client, m_crHighlight, m_crShadow);
  }
  pDC->SelectObject(oldFont);
}

int CXHeaderCtrl::DrawFront(CDC* pDC, const CRect& rect, int image) {
  if (image == 0) return 0;
  const COLORREF oldBk = pDC->GetBkColor();
  HIMAGELIST list = reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST));
  int width = 0;
  if (list) {
    if (rect.Width() > 0) {
      const int top = (rect.top + rect.bottom) / 2 - (m_nImageHeight + 1) / 2;
      const COLORREF oldImageBk = ImageList_SetBkColor(list, pDC->GetBkColor());
      ImageList_DrawEx(list, image, pDC->GetSafeHdc(), rect.left, top, std::min(m_nImageWidth, rect.Width()),
                       m_nImageHeight, CLR_DEFAULT, CLR_DEFAULT, ILD_NORMAL);
      ImageList_SetBkColor(list, oldImageBk);
      width = m_nImageWidth;
    }
  } else {
    const int top = rect.top + (rect.Height() - kBoxSide) / 2;
    CRect box(rect.left, top, rect.left + kBoxSide, top + kBoxSide);
    pDC->FillSolidRect(&box, ::GetSysColor(COLOR_WINDOW));
    CBrush frame(kBoxFrame);
    pDC->FrameRect(&box, &frame);
    if (image == 2) DrawCheckMark(pDC, box, kCheckMark);
    width = kBoxSide;
  }
  pDC->SetBkColor(oldBk);
  return width;
}

void CXHeaderCtrl::DrawContent(CDC* pDC, int left, int top, int right, int bottom, HDITEMW& item) {
  CRect rect(left, top, right, bottom);
  const int front = (item.mask & HDI_IMAGE) ? DrawFront(pDC, rect, item.iImage) : 0;
  CRect title(front > 0 ? left + front + m_nSpace : left, top, right, bottom);
  BITMAP bitmap{};
  if ((item.fmt & HDF_BITMAP) && item.hbm && ::GetObjectW(item.hbm, sizeof(bitmap), &bitmap) &&
      title.Width() >= std::max(1, static_cast<int>(bitmap.bmWidth))) {
    CDC source;
    source.CreateCompatibleDC(pDC);
    HGDIOBJ old = ::SelectObject(source.GetSafeHdc(), item.hbm);
    const int y = top + (rect.Height() - bitmap.bmHeight) / 2;
    pDC->BitBlt(right - bitmap.bmWidth, y, bitmap.bmWidth, bitmap.bmHeight, &source, 0, 0, SRCCOPY);
    ::SelectObject(source.GetSafeHdc(), old);
    title.right -= bitmap.bmWidth + m_nSpace;
  }
  if (title.Width() <= 0 || !(item.fmt & HDF_STRING) || !item.pszText) return;
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
  const int align = m_nTextAlign >= 0 ? m_nTextAlign : (item.fmt & HDF_JUSTIFYMASK);
  format |= align == HDF_CENTER ? DT_CENTER : align == HDF_RIGHT ? DT_RIGHT : DT_LEFT;
  pDC->SetTextColor(m_crText);
  pDC->SetBkMode(TRANSPARENT);
  pDC->DrawText(item.pszText, &title, format);
}
