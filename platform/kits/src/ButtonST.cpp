#include "ButtonST.h"

#ifndef PRF_CLIENT
#define PRF_ERASEBKGND 0x00000008L
#define PRF_CLIENT 0x00000004L
#endif

IMPLEMENT_DYNAMIC(CButtonST, CButton)

BEGIN_MESSAGE_MAP(CButtonST, CButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

enum { kIn = 0, kOut = 1 };

CSize BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (bitmap == nullptr || ::GetObject(bitmap, sizeof(info), &info) == 0) return CSize(0, 0);
  return CSize(info.bmWidth, info.bmHeight);
}

CSize IconSize(HICON icon) {
  ICONINFO info{};
  if (icon == nullptr || !::GetIconInfo(icon, &info)) return CSize(0, 0);
  const CSize size = BitmapSize(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask);
  if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) ::DeleteObject(info.hbmMask);
  return size;
}

HANDLE LoadPicture(int id, UINT type) {
  return ::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(id), type, 0, 0, 0);
}

}  // namespace

CButtonST::~CButtonST() { FreePictures(); }

void CButtonST::FreePictures() {
  // The "out" picture may be the "in" one: free each handle once.
  for (Picture& picture : m_pictures) {
    if (picture.icon != nullptr && (&picture == &m_pictures[kIn] || picture.icon != m_pictures[kIn].icon)) {
      ::DestroyIcon(picture.icon);
    }
    if (picture.bitmap != nullptr && (&picture == &m_pictures[kIn] || picture.bitmap != m_pictures[kIn].bitmap)) {
      ::DeleteObject(picture.bitmap);
    }
  }
  for (Picture& picture : m_pictures) picture = Picture();
}

DWORD CButtonST::SetIcon(int nIconIn, int nIconOut) {
  FreePictures();
  const DWORD result = LoadIcons(nIconIn, nIconOut);
  Repaint(TRUE);
  return result;
}

DWORD CButtonST::SetBitmaps(int nBitmapIn, COLORREF crTransColorIn, int nBitmapOut, COLORREF crTransColorOut) {
  FreePictures();
  const DWORD result = LoadBitmaps(nBitmapIn, crTransColorIn, nBitmapOut, crTransColorOut);
  Repaint(TRUE);
  return result;
}

DWORD CButtonST::LoadIcons(int nIconIn, int nIconOut) {
  auto in = static_cast<HICON>(LoadPicture(nIconIn, IMAGE_ICON));
  if (in == nullptr) return BTNST_INVALIDRESOURCE;
  auto out = nIconOut != 0 ? static_cast<HICON>(LoadPicture(nIconOut, IMAGE_ICON)) : in;
  if (out == nullptr) {
    ::DestroyIcon(in);
    return BTNST_INVALIDRESOURCE;
  }
  m_pictures[kIn] = Picture{in, nullptr, 0, IconSize(in)};
  m_pictures[kOut] = Picture{out, nullptr, 0, IconSize(out)};
  return BTNST_OK;
}

DWORD CButtonST::LoadBitmaps(int nBitmapIn, COLORREF crTransColorIn, int nBitmapOut, COLORREF crTransColorOut) {
  auto in = static_cast<HBITMAP>(LoadPicture(nBitmapIn, IMAGE_BITMAP));
  if (in == nullptr) return BTNST_INVALIDRESOURCE;
  HBITMAP out = in;
  COLORREF outColour = crTransColorIn;
  if (nBitmapOut != 0) {
    out = static_cast<HBITMAP>(LoadPicture(nBitmapOut, IMAGE_BITMAP));
    outColour = crTransColorOut;
  }
  if (out == nullptr) {
    ::DeleteObject(in);
    return BTNST_INVALIDRESOURCE;
  }
  m_pictures[kIn] = Picture{nullptr, in, crTransColorIn, BitmapSize(in)};
  m_pictures[kOut] = Picture{nullptr, out, outColour, BitmapSize(out)};
  return BTNST_OK;
}

DWORD CButtonST::DrawBorder(BOOL bEnable, BOOL bRepaint) {
  m_bDrawBorder = bEnable;
  Repaint(bRepaint);
  return BTNST_OK;
}

DWORD CButtonST::DrawTransparent(BOOL bRepaint) {
  m_bDrawTransparent = TRUE;
  Repaint(bRepaint);
  return BTNST_OK;
}

void CButtonST::Repaint(BOOL bRepaint) {
  if (bRepaint && GetSafeHwnd()) Invalidate();
}

void CButtonST::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

void CButtonST::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  CDC* target = CDC::FromHandle(lpDrawItemStruct->hDC);
  const CRect client(lpDrawItemStruct->rcItem);
  const bool pressed = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
  CDC memory;
  memory.CreateCompatibleDC(target);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(target, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(&canvas);
  PaintBackground(&memory, client);
  DrawPicture(&memory, m_pictures[m_bMouseOver || pressed ? kIn : kOut], client, pressed);
  if (m_bDrawBorder && (m_bMouseOver || pressed)) {
    const COLORREF light = ::GetSysColor(COLOR_BTNHILIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
    memory.Draw3dRect(client, pressed ? shadow : light, pressed ? light : shadow);
  }
  target->BitBlt(client.left, client.top, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}

void CButtonST::PaintBackground(CDC* pDC, const CRect& client) {
  pDC->FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
  CWnd* parent = GetParent();
  if (!m_bDrawTransparent || parent == nullptr) return;
  CRect parentClient, mine;
  parent->GetClientRect(&parentClient);
  GetWindowRect(&mine);
  parent->ScreenToClient(&mine);
  CDC memory;
  memory.CreateCompatibleDC(pDC);
  CBitmap whole;
  whole.CreateCompatibleBitmap(pDC, parentClient.Width(), parentClient.Height());
  CBitmap* old = memory.SelectObject(&whole);
  memory.FillSolidRect(parentClient, ::GetSysColor(COLOR_BTNFACE));
  parent->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.GetSafeHdc()), PRF_CLIENT | PRF_ERASEBKGND);
  pDC->BitBlt(0, 0, client.Width(), client.Height(), &memory, mine.left, mine.top, SRCCOPY);
  memory.SelectObject(old);
}

// Centred; a pressed button shows its picture one pixel down and right.
void CButtonST::DrawPicture(CDC* pDC, const Picture& picture, const CRect& client, bool pressed) {
  const int shift = pressed ? 1 : 0;
  const int x = client.left + (client.Width() - picture.size.cx) / 2 + shift;
  const int y = client.top + (client.Height() - picture.size.cy) / 2 + shift;
  if (picture.icon != nullptr) {
    ::DrawIconEx(pDC->GetSafeHdc(), x, y, picture.icon, picture.size.cx, picture.size.cy, 0, nullptr, DI_NORMAL);
    return;
  }
  if (picture.bitmap == nullptr) return;
  CDC source;
  source.CreateCompatibleDC(pDC);
  HGDIOBJ old = ::SelectObject(source.GetSafeHdc(), picture.bitmap);
  ::TransparentBlt(pDC->GetSafeHdc(), x, y, picture.size.cx, picture.size.cy, source.GetSafeHdc(), 0, 0,
                   picture.size.cx, picture.size.cy, picture.transparent);
  ::SelectObject(source.GetSafeHdc(), old);
}

void CButtonST::OnMouseMove(UINT nFlags, CPoint point) {
  CButton::OnMouseMove(nFlags, point);
  if (m_bMouseOver) return;
  m_bMouseOver = TRUE;
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
  TrackMouseEvent(&track);
  Invalidate();
}

void CButtonST::OnMouseLeave() {
  if (!m_bMouseOver) return;
  m_bMouseOver = FALSE;
  Invalidate();
}

BOOL CButtonST::OnEraseBkgnd(CDC*) { return TRUE; }
