#include "XGroupBox.h"

#include <cstdlib>

#include "MemDCEx.h"
#include "ThemeAccess.h"

namespace {

const int kGroupBoxPart = 4;
const int kNormalState = 1;
const int kTextColorProperty = 3803;
const int kCaptionPadding = 3;
// Below this difference in brightness (0..255) a caption cannot be read on its band.
const int kLeastCaptionContrast = 96;

int Brightness(COLORREF color) {
  return (299 * GetRValue(color) + 587 * GetGValue(color) + 114 * GetBValue(color)) / 1000;
}

// A skin's text colour is chosen for its dark header strips; on a light band
// the caption takes the system's text colour instead, and on a dark band white.
COLORREF ReadableOn(COLORREF text, COLORREF band) {
  const int bandBrightness = Brightness(band);
  if (std::abs(Brightness(text) - bandBrightness) >= kLeastCaptionContrast) return text;
  return bandBrightness >= 128 ? ::GetSysColor(COLOR_BTNTEXT) : RGB(255, 255, 255);
}

// Shared by every group box; closed when the process ends.
struct ButtonTheme {
  HTHEME handle = nullptr;
  ~ButtonTheme() {
    if (handle) CThemeAccess::Instance().CloseThemeData(handle);
  }
};
ButtonTheme g_theme;
bool g_painting = false;

}  // namespace

IMPLEMENT_DYNAMIC(CXGroupBox, CStatic)

BEGIN_MESSAGE_MAP(CXGroupBox, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CXGroupBox::CXGroupBox() : m_crText(::GetSysColor(COLOR_BTNTEXT)), m_crBackground(::GetSysColor(COLOR_BTNFACE)) {}

CXGroupBox::~CXGroupBox() = default;

void CXGroupBox::PreSubclassWindow() {
  CStatic::PreSubclassWindow();
  ModifyStyle(WS_BORDER | SS_SUNKEN, 0);
  ModifyStyleEx(WS_EX_STATICEDGE | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME, 0, SWP_FRAMECHANGED);
  CThemeAccess& theme = CThemeAccess::Instance();
  m_bThemed = FALSE;
  if (theme.IsThemeActive() && theme.IsAppThemed()) {
    if (!g_theme.handle) g_theme.handle = theme.OpenThemeData(m_hWnd, L"BUTTON");
    m_bThemed = g_theme.handle != nullptr;
  }
  if (m_bThemed) {
    COLORREF color = CLR_INVALID;
    const bool read = SUCCEEDED(theme.GetThemeColor(g_theme.handle, kGroupBoxPart, kNormalState, kTextColorProperty,
                                                    &color));
    m_crText = read && color != CLR_INVALID ? color : ::GetSysColor(COLOR_HIGHLIGHT);
  } else {
    m_crText = ::GetSysColor(COLOR_BTNTEXT);
  }
  HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  if (!font && GetParent()) font = reinterpret_cast<HFONT>(GetParent()->SendMessage(WM_GETFONT));
  for (int stock : {DEFAULT_GUI_FONT, SYSTEM_FONT, ANSI_VAR_FONT}) {
    if (!font) font = static_cast<HFONT>(::GetStockObject(stock));
  }
  LOGFONTW logFont{};
  ::GetObjectW(font, sizeof(logFont), &logFont);
  logFont.lfCharSet = DEFAULT_CHARSET;
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&logFont);
}

void CXGroupBox::RedrawNow() {
  if (!m_hWnd) return;
  RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void CXGroupBox::SetCaption(UINT resourceId) {
  CString text;
  text.LoadString(resourceId);
  SetCaption(text.GetString());
}

void CXGroupBox::SetCaption(LPCTSTR text) {
  m_sizeCaption = CSize(0, 0);
  SetWindowText(text ? text : L"");
  RedrawNow();
}

void CXGroupBox::SetCaptionColor(COLORREF color, BOOL redraw) {
  m_crText = color;
  if (redraw) RedrawNow();
}

void CXGroupBox::SetBorderColor(COLORREF color) {
  m_crBorder = color;
  RedrawNow();
}

BOOL CXGroupBox::OnEraseBkgnd(CDC*) { return TRUE; }

void CXGroupBox::OnPaint() {
  CPaintDC dc(this);
  if (g_painting) return;
  g_painting = true;
  CRect window;
  GetWindowRect(&window);
  const CRect bounds(0, 0, window.Width(), window.Height());
  {
    CMemDCEx memory(&dc, bounds);
    Draw(&memory, bounds);
  }
  g_painting = false;
}

void CXGroupBox::CopyParentBackground(CDC* pDC, int fromY) {
  CWnd* parent = GetParent();
  if (!parent) return;
  CRect window;
  GetWindowRect(&window);
  parent->ScreenToClient(&window);
  CClientDC parentDC(parent);
  pDC->BitBlt(0, fromY, window.Width(), window.Height() - fromY, &parentDC, window.left, window.top + fromY, SRCCOPY);
}

void CXGroupBox::Draw(CDC* pDC, const CRect& bounds) {
  pDC->FillSolidRect(&bounds, m_crBackground);
  CFont* oldFont = pDC->SelectObject(&m_font);
  CString caption;
  GetWindowText(caption);
  if (m_sizeCaption.cx == 0 && !caption.IsEmpty()) m_sizeCaption = pDC->GetTextExtent(caption);
  const int captionHeight = m_sizeCaption.cy + 1;
  m_nHalfCaption = captionHeight / 2;
  CRect frame = bounds;
  frame.top += m_nHalfCaption;

  CopyParentBackground(pDC, 2 * m_nHalfCaption);
  if (!m_rectLastFrame.IsRectEmpty()) {
    CRect old = m_rectLastFrame;
    old.DeflateRect(2, 2);
    CPen eraser(PS_SOLID, 5, m_crBackground);
    CPen* oldPen = pDC->SelectObject(&eraser);
    HGDIOBJ oldBrush = pDC->SelectObject(::GetStockObject(NULL_BRUSH));
    pDC->Rectangle(&old);
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
  }
  m_rectLastFrame = frame;
  DrawFrame(pDC, frame);

  if (!caption.IsEmpty()) {
    CRect captionRect(bounds.left + m_nMargin, bounds.top + m_nVerticalOffset,
                      bounds.left + m_nMargin + m_sizeCaption.cx + 2 * kCaptionPadding,
                      bounds.top + m_nVerticalOffset + captionHeight);
    pDC->FillSolidRect(&captionRect, m_crBackground);
    const bool grey = !IsWindowEnabled() && m_bGreyWhenDisabled;
    pDC->SetTextColor(grey ? ::GetSysColor(COLOR_GRAYTEXT) : ReadableOn(m_crText, m_crBackground));
    pDC->SetBkColor(m_crBackground);
    pDC->SetBkMode(OPAQUE);
    CRect text(captionRect.left + kCaptionPadding, captionRect.top, captionRect.left + kCaptionPadding + m_sizeCaption.cx,
               captionRect.bottom);
    pDC->DrawText(caption, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  pDC->SelectObject(oldFont);
}

void CXGroupBox::DrawFrame(CDC* pDC, CRect frame) {
  const bool enabled = IsWindowEnabled() != FALSE;
  if (enabled && m_crBorder == CLR_INVALID && m_bThemed && m_bUseVisualStyle) {
    CThemeAccess::Instance().DrawThemeBackground(g_theme.handle, pDC->GetSafeHdc(), kGroupBoxPart, kNormalState, &frame);
    return;
  }
  const COLORREF color = !enabled || m_crBorder == CLR_INVALID ? ::GetSysColor(COLOR_BTNSHADOW) : m_crBorder;
  if (m_bEtched) {
    frame.right -= 1;
    frame.bottom -= 1;
    CRect highlight = frame;
    highlight.OffsetRect(1, 1);
    CBrush light(::GetSysColor(COLOR_BTNHIGHLIGHT));
    pDC->FrameRect(&highlight, &light);
  }
  CBrush border(color);
  pDC->FrameRect(&frame, &border);
}
