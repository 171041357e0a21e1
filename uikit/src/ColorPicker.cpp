#include "ColorPicker.h"

#include <afxdlgs.h>

#include <vector>

#include "ColorPalette.h"

IMPLEMENT_DYNAMIC(CColorPicker, CButton)

BEGIN_MESSAGE_MAP(CColorPicker, CButton)
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

namespace {

// Rows of the pipette's top-left 16 by 16 pixels, most significant bit leftmost.
constexpr BYTE kPipetteAnd[32] = {0xFF, 0xF1, 0xFF, 0xE0, 0xFF, 0xC0, 0xFF, 0x00, 0xFF, 0x81, 0xFF,
                                  0x03, 0xFE, 0x07, 0xFC, 0x17, 0xF8, 0x3F, 0xF0, 0x7F, 0xE0, 0xFF,
                                  0xC1, 0xFF, 0x83, 0xFF, 0x87, 0xFF, 0x0F, 0xFF, 0x3F, 0xFF};
constexpr BYTE kPipetteXor[32] = {0x00, 0x00, 0x00, 0x0C, 0x00, 0x08, 0x00, 0x10, 0x00, 0x00, 0x00,
                                  0x40, 0x00, 0xE0, 0x01, 0xC0, 0x03, 0x80, 0x07, 0x00, 0x0E, 0x00,
                                  0x1C, 0x00, 0x38, 0x00, 0x30, 0x00, 0x40, 0x00, 0x00, 0x00};

HCURSOR MakePipetteCursor() {
  const int width = GetSystemMetrics(SM_CXCURSOR), height = GetSystemMetrics(SM_CYCURSOR);
  if (width < 16 || width >= 100 || height < 16 || height >= 100) return nullptr;
  const int rowBytes = (width + 15) / 16 * 2;
  std::vector<BYTE> andPlane(rowBytes * height, 0xFF), xorPlane(rowBytes * height, 0x00);
  for (int row = 0; row < 16; ++row) {
    for (int b = 0; b < 2; ++b) {
      andPlane[row * rowBytes + b] = kPipetteAnd[row * 2 + b];
      xorPlane[row * rowBytes + b] = kPipetteXor[row * 2 + b];
    }
  }
  return CreateCursor(AfxGetInstanceHandle(), 0, 15, width, height, andPlane.data(), xorPlane.data());
}

}  // namespace

CColorPicker::CColorPicker() : m_hPipette(MakePipetteCursor()) {}

CColorPicker::~CColorPicker() {
  if (m_hPipette) DestroyCursor(m_hPipette);
}

void CColorPicker::GetColorHex(CString& hex) const {
  hex.Format(L"%02X%02X%02X", GetRValue(m_crColor), GetGValue(m_crColor), GetBValue(m_crColor));
}

void CColorPicker::SetColor(COLORREF color) {
  m_crColor = color;
  if (!GetSafeHwnd()) return;
  if (CWnd* parent = GetParent()) {
    parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), reinterpret_cast<LPARAM>(m_hWnd));
  }
  Invalidate();
}

void CColorPicker::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CColorPicker::OnEraseBkgnd(CDC* pDC) {
  using namespace colorpalette;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  if (!m_bPaletteOpen) {
    pDC->Draw3dRect(&client, RGB(255, 255, 255), GetSysColor(COLOR_3DDKSHADOW));
    CRect inner = client;
    inner.DeflateRect(1, 1);
    pDC->Draw3dRect(&inner, face, face);
  }
  pDC->FillSolidRect(CRect(3, 3, w - 3, h - 3), m_crColor);
  HGDIOBJ oldPen = pDC->SelectObject(DarkShadowPen());
  pDC->MoveTo(w - 4, 2);
  pDC->LineTo(2, 2);
  pDC->LineTo(2, h - 3);
  pDC->SelectObject(WhitePen());
  pDC->LineTo(w - 9, h - 3);
  pDC->LineTo(w - 9, h - 7);
  pDC->LineTo(w - 3, h - 7);
  pDC->MoveTo(w - 3, 2);
  pDC->LineTo(w - 3, h - 6);
  pDC->FillSolidRect(CRect(w - 8, h - 6, w - 2, h - 2), face);
  pDC->SelectObject(BlackPen());
  for (int i = 0; i < 3; ++i) {
    pDC->MoveTo(w - 7 + i, h - 5 + i);
    pDC->LineTo(w - 2 - i, h - 5 + i);
  }
  pDC->SelectObject(oldPen);
  return TRUE;
}

CPoint CColorPicker::PalettePosition(const CRect& button, CSize screen) {
  using namespace colorpalette;
  int top = button.bottom - 1;
  int left = screen.cx - kWidth < button.left ? screen.cx - kWidth : button.left;
  if (left < 0) left = 0;
  if (screen.cy - kHeight < top) top = button.bottom - 151;
  return CPoint(left, top);
}

void CColorPicker::OpenPalette(CPoint screenPoint) {
  using namespace colorpalette;
  // A class that cannot be registered (another palette is open) opens nothing.
  if (!RegisterPaletteClass()) return;
  CDC* dc = GetDC();
  const CSize screen(dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
  ReleaseDC(dc);
  CRect button;
  GetWindowRect(&button);
  const CPoint at = PalettePosition(button, screen);
  m_hPalette = ::CreateWindowExW(WS_EX_TOPMOST, kClassName, L"Palatte", WS_POPUP | WS_VISIBLE | WS_BORDER, at.x, at.y,
                                 kWidth, kHeight, m_hWnd, nullptr, AfxGetInstanceHandle(), m_hWnd);
  if (!m_hPalette) {
    UnregisterPaletteClass();
    return;
  }
  ::PostMessageW(m_hPalette, WM_PALETTE_SETCOLOR, m_crColor, 0);
  ::ShowWindow(m_hPalette, SW_SHOW);
  ::SetCapture(m_hPalette);
  m_bPaletteOpen = TRUE;
  ::PostMessageW(m_hPalette, WM_LBUTTONDOWN, m_crColor, MAKELPARAM(screenPoint.x, screenPoint.y));
}

void CColorPicker::ClosePalette() {
  if (m_hPalette) ::DestroyWindow(m_hPalette);
  colorpalette::UnregisterPaletteClass();
  m_bPaletteOpen = FALSE;
  m_hPalette = nullptr;
}

void CColorPicker::RedrawInParent() {
  CWnd* parent = GetParent();
  if (!parent) return;
  CRect place;
  GetWindowRect(&place);
  parent->ScreenToClient(&place);
  parent->InvalidateRect(&place);
  Invalidate();
}

void CColorPicker::OnLButtonDown(UINT nFlags, CPoint point) {
  CButton::OnLButtonDown(nFlags, point);
  ClientToScreen(&point);
  if (!m_bPaletteOpen) OpenPalette(point);
  RedrawInParent();
}

LRESULT CColorPicker::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The palette hands its colour over in the wParam of a release; a plain
  // release without a palette is the button's own.
  if (message == WM_LBUTTONUP && m_bPaletteOpen) {
    TakePaletteColor(static_cast<COLORREF>(wParam));
    return 0;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

void CColorPicker::TakePaletteColor(COLORREF picked) {
  ClosePalette();
  if (picked == m_crColor) {
    RedrawInParent();
  } else {
    SetColor(picked);
  }
}

BOOL CColorPicker::OnSetCursor(CWnd*, UINT nHitTest, UINT) {
  const bool pipette = m_bPaletteOpen && m_hPipette && nHitTest != HTCLIENT;
  ::SetCursor(pipette ? m_hPipette : ::LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}

LRESULT CColorPicker::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PICKER_MORECOLORS) return CButton::DefWindowProc(message, wParam, lParam);
  ClosePalette();
  CColorDialog dialog(0, CC_FULLOPEN, nullptr);
  if (dialog.DoModal() == IDOK) SetColor(dialog.GetColor());
  return 1;
}
