#include "CxButton.h"

#include "GlobalFont.h"
#include "ImgBase.h"
#include "PathManager.h"

IMPLEMENT_DYNAMIC(CCxButton, CButton)

BEGIN_MESSAGE_MAP(CCxButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSEHOVER()
ON_WM_MOUSELEAVE()
ON_WM_SETCURSOR()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
ON_WM_GETDLGCODE()
ON_WM_SETFOCUS()
ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
END_MESSAGE_MAP()

namespace {

HCURSOR HandCursor() {
  static const HCURSOR cursor = LoadCursor(nullptr, IDC_HAND);
  return cursor;
}

}  // namespace

CCxButton::CCxButton() {
  for (CImgBase*& image : m_images) image = CreateImage(IMAGE_KIND_GDIPLUS);
}

CCxButton::~CCxButton() {
  for (CImgBase*& image : m_images) {
    ReleaseImage(image);
    image = nullptr;
  }
}

int CCxButton::StateIndex(UINT itemState, BOOL latched, BOOL hover) {
  const bool selected = (itemState & ODS_SELECTED) != 0;
  if (latched) return (!selected && hover) ? kHover : kPressed;
  if (selected) return kPressed;
  if (hover) return kHover;
  if (itemState & ODS_DISABLED) return kDisabled;
  return kNormal;
}

void CCxButton::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

// A push button to the dialog manager: Enter presses it while it has the focus.
UINT CCxButton::OnGetDlgCode() { return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON; }

// Only a focus the keyboard moved here shows its rectangle: a click leaves the
// picture as it is, as desktops hide focus cues from the mouse.
void CCxButton::OnSetFocus(CWnd* pOldWnd) {
  m_bFocusCue = FALSE;
  for (int key : {VK_TAB, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) {
    if (GetKeyState(key) < 0) m_bFocusCue = TRUE;
  }
  CButton::OnSetFocus(pOldWnd);
}

// Made or unmade the default button, it stays owner-drawn.
LRESULT CCxButton::OnSetStyle(WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(BM_SETSTYLE, (wParam & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_OWNERDRAW, lParam);
}

CString CCxButton::GetCaption(int state) {
  if (!m_strCaption2.IsEmpty() && (m_bLatched || state == kHover || state == kPressed)) return m_strCaption2;
  return m_strCaption;
}

void CCxButton::SetImages(LPCTSTR normal, LPCTSTR pressed, LPCTSTR hover, LPCTSTR disabled) {
  if (normal && pressed) {
    m_images[kNormal]->LoadFromFile(normal);
    m_images[kPressed]->LoadFromFile(pressed);
    m_images[kHover]->LoadFromFile(hover ? hover : pressed);
    m_images[kDisabled]->LoadFromFile(disabled ? disabled : normal);
  } else {
    LoadDefaultImages(L"btn_bk.jpg", L"btn_bk_over.jpg", L"btn_bk_unenable.jpg");
  }
  FitToNormalImage();
}

void CCxButton::FitToNormalImage() {
  if (!GetSafeHwnd()) return;
  CRect rect;
  GetWindowRect(&rect);
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&rect);
  MoveWindow(rect.left, rect.top, static_cast<int>(m_images[kNormal]->GetWidth()),
             static_cast<int>(m_images[kNormal]->GetHeight()), TRUE);
  Invalidate();
}

void CCxButton::LoadDefaultImages(LPCTSTR normal, LPCTSTR hover, LPCTSTR disabled) {
  const CString folder = GetCurThemeFolder();
  m_images[kNormal]->LoadFromFile(folder + normal);
  m_images[kDisabled]->LoadFromFile(folder + disabled);
  m_images[kHover]->LoadFromFile(folder + hover);
  m_images[kPressed]->LoadFromFile(folder + hover);
}

void CCxButton::SetText(LPCTSTR text) {
  m_strCaption = (text && *text) ? text : L" ";
  SetWindowText(m_strCaption == L" " ? L"" : m_strCaption.GetString());
  Invalidate();
}

void CCxButton::SetLatched(BOOL latched) {
  m_bLatched = latched;
  if (GetSafeHwnd()) Invalidate();
}

void CCxButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  CDC* target = CDC::FromHandle(lpDrawItemStruct->hDC);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(target);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(target, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(&bitmap);
  memory.SetBkMode(TRANSPARENT);
  DrawButton(&memory, client, StateIndex(lpDrawItemStruct->itemState, m_bLatched, m_bHover));
  if (m_bFocusCue && (lpDrawItemStruct->itemState & (ODS_FOCUS | ODS_NOFOCUSRECT)) == ODS_FOCUS) {
    CRect focus = client;
    focus.DeflateRect(2, 2);
    memory.DrawFocusRect(&focus);
  }
  target->BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}

// A state without a picture shows a plain push-button face under its
// caption, so the caption stays readable on any window.
void CCxButton::DrawButton(CDC* pDC, const CRect& rect, int state) {
  if (m_bParentBk) CopyParentBackground(pDC);
  if (!m_bParentBk && !m_images[state]->IsValid()) {
    pDC->FillSolidRect(rect, ::GetSysColor(COLOR_BTNFACE));
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    pDC->Draw3dRect(rect, state == kPressed ? shadow : light, state == kPressed ? light : shadow);
  }
  m_images[state]->Draw(pDC->GetSafeHdc(), 0, 0, rect.Width(), rect.Height());
  COLORREF color = m_clrHover;
  if (state == kNormal) color = m_clrNormal;
  if (state == kDisabled) color = m_clrDisabled;
  DrawCaption(pDC, rect, GetCaption(state), color);
}

void CCxButton::DrawCaption(CDC* pDC, const CRect& rect, const CString& text, COLORREF color) {
  if (text.IsEmpty()) return;
  HGDIOBJ oldFont = pDC->SelectObject(CGlobalFont::Instance().GetNormalFont());
  const COLORREF oldColor = pDC->SetTextColor(color);
  const CSize size = pDC->GetTextExtent(text);
  const int x = m_nCaptionX == -1 ? rect.Width() / 2 - size.cx / 2 : m_nCaptionX;
  const int y = m_nCaptionY == -1 ? rect.Height() / 2 - size.cy / 2 : m_nCaptionY;
  pDC->TextOut(x, y - 1, text);
  pDC->SetTextColor(oldColor);
  pDC->SelectObject(oldFont);
}

void CCxButton::CopyParentBackground(CDC* pDC) {
  CWnd* parent = GetParent();
  if (!parent) return;
  CClientDC parentDC(parent);
  CRect parentClient;
  parent->GetClientRect(&parentClient);
  CDC memory;
  memory.CreateCompatibleDC(&parentDC);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&parentDC, parentClient.Width(), parentClient.Height());
  CBitmap* old = memory.SelectObject(&bitmap);
  parent->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory.GetSafeHdc()));
  CRect mine;
  GetWindowRect(&mine);
  parent->ScreenToClient(&mine);
  pDC->BitBlt(0, 0, mine.Width(), mine.Height(), &memory, mine.left, mine.top, SRCCOPY);
  memory.SelectObject(old);
}

void CCxButton::OnMouseMove(UINT nFlags, CPoint point) {
  CButton::OnMouseMove(nFlags, point);
  if (nFlags & MK_LBUTTON) return;
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd, 10};
  TrackMouseEvent(&track);
}

void CCxButton::OnMouseHover(UINT, CPoint) {
  if (m_bHover) return;
  m_bHover = TRUE;
  Invalidate();
  OnHoverStart();
}

void CCxButton::OnMouseLeave() {
  if (!m_bHover) return;
  OnHoverEnd();
  m_bHover = FALSE;
  Invalidate();
}

BOOL CCxButton::OnSetCursor(CWnd*, UINT, UINT) {
  SetCursor(HandCursor());
  return TRUE;
}

BOOL CCxButton::OnEraseBkgnd(CDC*) { return TRUE; }

void CCxButton::OnDestroy() {
  CButton::OnDestroy();
  for (CImgBase*& image : m_images) {
    ReleaseImage(image);
    image = CreateImage(IMAGE_KIND_GDIPLUS);
  }
}
