#include "AdvComboBox.h"

#include <algorithm>
#include <mutex>

#include "DropWnd.h"

IMPLEMENT_DYNAMIC(CAdvComboBox, CWnd)

BEGIN_MESSAGE_MAP(CAdvComboBox, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
ON_WM_KILLFOCUS()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CAdvComboBox::CAdvComboBox() { RegisterWindowClass(); }

CAdvComboBox::~CAdvComboBox() {
  if (m_pDropWnd && m_pDropWnd->GetSafeHwnd()) m_pDropWnd->DestroyWindow();
  delete m_pDropWnd;
}

BOOL CAdvComboBox::RegisterWindowClass() {
  static std::once_flag registered;
  static BOOL result = FALSE;
  std::call_once(registered, [] {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = WindowClassName();
    result = ::RegisterClassW(&wc) != 0;
  });
  return result;
}

BOOL CAdvComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WindowClassName(), L"", style, rect, parent, id);
}

void CAdvComboBox::PostNcDestroy() {
  if (m_pDropWnd && m_pDropWnd->GetSafeHwnd()) m_pDropWnd->DestroyWindow();
}

int CAdvComboBox::AddString(LPCTSTR text) {
  m_entries.emplace_back(text ? text : L"");
  if (GetDroppedState()) m_pDropWnd->ShowBelowCombo();
  return GetCount() - 1;
}

int CAdvComboBox::GetLBText(int index, CString& text) const {
  if (index < 0 || index >= GetCount()) return CB_ERR;
  text = m_entries[index];
  return text.GetLength();
}

CString CAdvComboBox::GetLBText(int index) const {
  CString text;
  GetLBText(index, text);
  return text;
}

int CAdvComboBox::FindStringExact(int startAfter, LPCTSTR text) const {
  const CString wanted = text ? text : L"";
  for (int i = std::max(0, startAfter + 1); i < GetCount(); ++i) {
    if (m_entries[i] == wanted) return i;
  }
  return CB_ERR;
}

void CAdvComboBox::ResetContent() {
  m_entries.clear();
  m_strText.Empty();
  if (m_hWnd) Invalidate(FALSE);
}

int CAdvComboBox::GetCurSel() const { return FindStringExact(-1, m_strText); }

int CAdvComboBox::SetCurSel(int index) {
  if (index < 0 || index >= GetCount()) {
    m_strText.Empty();
    index = CB_ERR;
  } else {
    m_strText = m_entries[index];
  }
  if (GetDroppedState()) m_pDropWnd->GetListBox().SetCurSel(index);
  if (m_hWnd) Invalidate(FALSE);
  return index;
}

void CAdvComboBox::SetVisibleItems(int count) { m_nVisibleItems = std::max(1, count); }

HFONT CAdvComboBox::GetComboFont() const {
  return m_hFont ? m_hFont : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

BOOL CAdvComboBox::GetDroppedState() const {
  return m_pDropWnd && m_pDropWnd->GetSafeHwnd() && m_pDropWnd->IsWindowVisible();
}

BOOL CAdvComboBox::IsDropWindow(HWND hwnd) const {
  if (!hwnd || !m_pDropWnd || !m_pDropWnd->GetSafeHwnd()) return FALSE;
  return hwnd == m_pDropWnd->m_hWnd || ::IsChild(m_pDropWnd->m_hWnd, hwnd);
}

void CAdvComboBox::ShowDropDown(BOOL show) {
  if (!m_hWnd || show == GetDroppedState()) return;
  if (!show) {
    m_pDropWnd->ShowWindow(SW_HIDE);
    return;
  }
  if (!m_pDropWnd) m_pDropWnd = new CDropWnd(this);
  if (!m_pDropWnd->GetSafeHwnd() && !m_pDropWnd->Create()) return;
  m_pDropWnd->ShowBelowCombo();
  m_pDropWnd->GetListBox().SetCurSel(GetCurSel());
}

void CAdvComboBox::SelectFromDrop(int index) {
  SetCurSel(index);
  ShowDropDown(FALSE);
  OnComboComplete();
}

void CAdvComboBox::MoveSelection(int delta) {
  if (GetCount() == 0) return;
  const int current = GetDroppedState() ? m_pDropWnd->GetListBox().GetCurSel() : GetCurSel();
  const int next = std::clamp(current < 0 ? 0 : current + delta, 0, GetCount() - 1);
  SetCurSel(next);
}

void CAdvComboBox::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  switch (key) {
    case VK_ESCAPE:
      ShowDropDown(FALSE);
      OnComboCancel();
      return;
    case VK_RETURN:
      ShowDropDown(FALSE);
      OnComboComplete();
      return;
    case VK_UP:
      MoveSelection(-1);
      return;
    case VK_DOWN:
      MoveSelection(1);
      return;
    case VK_F4:
      ShowDropDown(!GetDroppedState());
      return;
    default:
      CWnd::OnKeyDown(key, repeat, flags);
  }
}

UINT CAdvComboBox::OnGetDlgCode() { return DLGC_WANTALLKEYS | DLGC_WANTARROWS; }

void CAdvComboBox::OnLButtonDown(UINT, CPoint) {
  if (::GetFocus() != m_hWnd) SetFocus();
  ShowDropDown(!GetDroppedState());
}

void CAdvComboBox::OnKillFocus(CWnd* newWnd) {
  CWnd::OnKillFocus(newWnd);
  if (!IsDropWindow(CWnd::SafeHwndOf(newWnd))) ShowDropDown(FALSE);
  Invalidate(FALSE);
}

void CAdvComboBox::OnSetFocus(CWnd* oldWnd) {
  CWnd::OnSetFocus(oldWnd);
  Invalidate(FALSE);
}

BOOL CAdvComboBox::OnEraseBkgnd(CDC*) { return TRUE; }

void CAdvComboBox::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  const bool enabled = IsWindowEnabled() != FALSE;
  dc.FillSolidRect(&client, ::GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  dc.Draw3dRect(&client, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNSHADOW));
  const int button = std::min(client.Height(), ::GetSystemMetrics(SM_CXVSCROLL));
  CRect arrow(client.right - button, client.top + 1, client.right - 1, client.bottom - 1);
  dc.DrawFrameControl(&arrow, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_FLAT | (enabled ? 0 : DFCS_INACTIVE));
  CRect text(client.left + 4, client.top + 1, arrow.left - 2, client.bottom - 1);
  const bool focused = ::GetFocus() == m_hWnd && !GetDroppedState();
  if (focused) {
    CRect highlight(client.left + 2, client.top + 2, arrow.left - 1, client.bottom - 2);
    dc.FillSolidRect(&highlight, ::GetSysColor(COLOR_HIGHLIGHT));
  }
  HGDIOBJ oldFont = dc.SelectObject(GetComboFont());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(::GetSysColor(!enabled ? COLOR_GRAYTEXT : focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  dc.DrawText(m_strText, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  dc.SelectObject(oldFont);
}

LRESULT CAdvComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFONT:
      m_hFont = reinterpret_cast<HFONT>(wParam);
      if (lParam && m_hWnd) Invalidate(FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(m_hFont);
    case CB_GETCOUNT:
      return GetCount();
    case CB_GETCURSEL:
      return GetCurSel();
    case CB_SETCURSEL:
      return SetCurSel(static_cast<int>(wParam));
    case CB_FINDSTRINGEXACT:
      return FindStringExact(static_cast<int>(wParam), reinterpret_cast<LPCTSTR>(lParam));
    case CB_SHOWDROPDOWN:
      ShowDropDown(static_cast<BOOL>(wParam));
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return GetDroppedState();
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
