#include "DC.h"

#include <memory>
#include <unordered_map>

#include "Wnd.h"

namespace {

thread_local std::unordered_map<HDC, std::unique_ptr<CDC>> t_temporaryDCs;

}  // namespace

CDC::~CDC() {
  if (m_hDC) ::DeleteDC(Detach());
}

HDC CDC::GetSafeHdc() const { return m_hDC; }

HDC CDC::SafeHdcOf(const CDC* dc) { return dc ? dc->m_hDC : nullptr; }

BOOL CDC::Attach(HDC dc) {
  if (dc == nullptr || m_hDC != nullptr) return FALSE;
  m_hDC = m_hAttribDC = dc;
  return TRUE;
}

HDC CDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  return dc;
}

BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr) return FALSE;
  return ::DeleteDC(Detach());
}

CDC* PASCAL CDC::FromHandle(HDC dc) {
  if (dc == nullptr) return nullptr;
  std::unique_ptr<CDC>& wrapper = t_temporaryDCs[dc];
  if (!wrapper) {
    wrapper = std::make_unique<CDC>();
    wrapper->Attach(dc);
  }
  return wrapper.get();
}

void PASCAL CDC::DeleteTempMap() {
  // The wrapped DCs belong to others.
  for (auto& entry : t_temporaryDCs) entry.second->Detach();
  t_temporaryDCs.clear();
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

int CDC::StartDoc(LPCTSTR docName) {
  DOCINFOW info{};
  info.cbSize = sizeof(info);
  info.lpszDocName = docName;
  return StartDoc(&info);
}

CPoint CDC::SetViewportOrg(int x, int y) {
  CPoint old;
  ::SetViewportOrgEx(m_hDC, x, y, &old);
  return old;
}

CPoint CDC::GetViewportOrg() const {
  CPoint origin;
  ::GetViewportOrgEx(m_hDC, &origin);
  return origin;
}

CPoint CDC::OffsetViewportOrg(int x, int y) {
  CPoint old;
  ::OffsetViewportOrgEx(m_hDC, x, y, &old);
  return old;
}

CPoint CDC::SetWindowOrg(int x, int y) {
  CPoint old;
  ::SetWindowOrgEx(m_hDC, x, y, &old);
  return old;
}

CPoint CDC::GetWindowOrg() const {
  CPoint origin;
  ::GetWindowOrgEx(m_hDC, &origin);
  return origin;
}

CPoint CDC::SetBrushOrg(int x, int y) {
  CPoint old;
  ::SetBrushOrgEx(m_hDC, x, y, &old);
  return old;
}

CPoint CDC::MoveTo(int x, int y) {
  CPoint old;
  ::MoveToEx(m_hDC, x, y, &old);
  return old;
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  // Drawn as an opaque text background, so the DC's background colour changes as well.
  ::SetBkColor(m_hDC, color);
  ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
  CRect rect(x, y, x + width, y + height);
  FillSolidRect(&rect, color);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
  Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight) {
  FillSolidRect(x, y, width - 1, 1, topLeft);
  FillSolidRect(x, y, 1, height - 1, topLeft);
  FillSolidRect(x + width - 1, y, 1, height, bottomRight);
  FillSolidRect(x, y + height - 1, width, 1, bottomRight);
}

BOOL CDC::DrawState(CPoint point, CSize size, HICON icon, UINT flags, CBrush* brush) {
  return ::DrawStateW(m_hDC, brush ? static_cast<HBRUSH>(*brush) : nullptr, nullptr, reinterpret_cast<LPARAM>(icon),
                      0, point.x, point.y, size.cx, size.cy, flags | DST_ICON);
}

BOOL CDC::DrawState(CPoint point, CSize size, CBitmap* bitmap, UINT flags, CBrush* brush) {
  return ::DrawStateW(m_hDC, brush ? static_cast<HBRUSH>(*brush) : nullptr, nullptr,
                      reinterpret_cast<LPARAM>(static_cast<HBITMAP>(*bitmap)), 0, point.x, point.y, size.cx, size.cy,
                      flags | DST_BITMAP);
}

BOOL CDC::DrawState(CPoint point, CSize size, LPCTSTR text, UINT flags, BOOL prefixText, int textLength,
                    CBrush* brush) {
  return ::DrawStateW(m_hDC, brush ? static_cast<HBRUSH>(*brush) : nullptr, nullptr, reinterpret_cast<LPARAM>(text),
                      static_cast<WPARAM>(textLength), point.x, point.y, size.cx, size.cy,
                      flags | (prefixText ? DST_PREFIXTEXT : DST_TEXT));
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) const {
  CSize size;
  ::GetTextExtentPoint32W(m_hDC, text, count, &size);
  return size;
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  Detach();
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(CWnd::SafeHwndOf(wnd)) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(CWnd::SafeHwndOf(wnd)) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
