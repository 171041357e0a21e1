#include "XTPTipWindow.h"

#include <algorithm>

namespace {

constexpr COLORREF kTipBack = RGB(255, 255, 225);
constexpr COLORREF kTipFrame = RGB(118, 118, 118);
constexpr COLORREF kTipText = RGB(0, 0, 0);
constexpr int kMargin = 4;
constexpr int kMaxTextWidth = 400;
constexpr int kCursorGap = 20;

}  // namespace

IMPLEMENT_DYNAMIC(CXTPTipWindow, CWnd)

BEGIN_MESSAGE_MAP(CXTPTipWindow, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

CXTPTipWindow::~CXTPTipWindow() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CXTPTipWindow::Create(CWnd* parent) {
  m_pParent = parent;
  if (GetSafeHwnd()) return TRUE;
  const LPCTSTR windowClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW));
  if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, windowClass, L"", WS_POPUP, 0, 0, 10, 10,
                parent != nullptr ? parent->GetSafeHwnd() : nullptr, nullptr)) {
    return FALSE;
  }
  LOGFONTW font = {};
  font.lfHeight = -11;
  font.lfWeight = FW_BOLD;
  wcscpy(font.lfFaceName, L"Tahoma");
  m_fontTitle.CreateFontIndirect(&font);
  return TRUE;
}

void CXTPTipWindow::SetTipText(LPCTSTR title, LPCTSTR text) {
  m_strTitle = title != nullptr ? title : L"";
  m_strText = text != nullptr ? text : L"";
}

BOOL CXTPTipWindow::ShowTipWindow(const CRect& hover, CPoint point, DWORD style, UINT delay, UINT elapse,
                                  BOOL centerHorz) {
  if (!GetSafeHwnd() || m_strText.IsEmpty()) return FALSE;
  m_rcHover = hover;
  m_ptShow = point;
  m_dwStyle = style;
  m_uDelay = delay;
  m_uElapse = elapse;
  m_bCenterHorz = centerHorz;
  m_bPending = TRUE;
  if (delay == 0) {
    Appear();
  } else {
    SetTimer(TIMER_DELAY, delay, nullptr);
  }
  return TRUE;
}

void CXTPTipWindow::HideTipWindow() {
  if (!GetSafeHwnd()) return;
  m_bPending = FALSE;
  KillTimer(TIMER_DELAY);
  KillTimer(TIMER_WATCH);
  KillTimer(TIMER_ELAPSE);
  ShowWindow(SW_HIDE);
}

bool CXTPTipWindow::IsCursorInside() const {
  if (m_pParent == nullptr || !m_pParent->GetSafeHwnd()) return false;
  POINT cursor;
  ::GetCursorPos(&cursor);
  m_pParent->ScreenToClient(&cursor);
  return m_rcHover.PtInRect(cursor) != FALSE;
}

CSize CXTPTipWindow::MeasureTip() {
  CClientDC dc(this);
  CRect text(0, 0, kMaxTextWidth, 0);
  dc.SelectStockObject(DEFAULT_GUI_FONT);
  dc.DrawText(m_strText, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  CSize size(text.Width(), text.Height());
  if (!m_strTitle.IsEmpty()) {
    CRect title(0, 0, kMaxTextWidth, 0);
    CFont* old = dc.SelectObject(&m_fontTitle);
    dc.DrawText(m_strTitle, &title, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    dc.SelectObject(old);
    size.cx = std::max<LONG>(size.cx, title.Width());
    size.cy += title.Height() + 2;
  }
  return CSize(size.cx + 2 * kMargin, size.cy + 2 * kMargin);
}

void CXTPTipWindow::Appear() {
  KillTimer(TIMER_DELAY);
  m_bPending = FALSE;
  const CSize size = MeasureTip();
  CPoint origin = m_ptShow;
  if (m_pParent != nullptr) m_pParent->ClientToScreen(&origin);
  origin.y += kCursorGap;
  if (m_bCenterHorz) origin.x -= size.cx / 2;
  SetWindowPos(nullptr, origin.x, origin.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
  Invalidate(FALSE);
  SetTimer(TIMER_WATCH, kWatchMs, nullptr);
  if (m_uElapse != 0) SetTimer(TIMER_ELAPSE, m_uElapse, nullptr);
}

void CXTPTipWindow::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case TIMER_DELAY:
      if (IsCursorInside()) {
        Appear();
      } else {
        HideTipWindow();
      }
      return;
    case TIMER_WATCH:
      if (!IsCursorInside()) HideTipWindow();
      return;
    case TIMER_ELAPSE:
      HideTipWindow();
      return;
    default:
      CWnd::OnTimer(nIDEvent);
  }
}

void CXTPTipWindow::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kTipBack);
  CBrush frame(kTipFrame);
  dc.FrameRect(&client, &frame);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kTipText);
  CRect text = client;
  text.DeflateRect(kMargin, kMargin);
  if (!m_strTitle.IsEmpty()) {
    CFont* old = dc.SelectObject(&m_fontTitle);
    CRect title = text;
    dc.DrawText(m_strTitle, &title, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    dc.DrawText(m_strTitle, &title, DT_SINGLELINE | DT_NOPREFIX);
    dc.SelectObject(old);
    text.top = title.bottom + 2;
  }
  dc.SelectStockObject(DEFAULT_GUI_FONT);
  dc.DrawText(m_strText, &text, DT_WORDBREAK | DT_NOPREFIX);
}
