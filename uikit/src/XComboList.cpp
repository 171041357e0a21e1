#include "XComboList.h"

#include <algorithm>
#include <optional>

#include "XListMessages.h"

IMPLEMENT_DYNAMIC(CXComboList, CWnd)

BEGIN_MESSAGE_MAP(CXComboList, CWnd)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_VSCROLL()
ON_WM_TIMER()
ON_WM_KILLFOCUS()
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CXComboList::Report(UINT message) {
  if (m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->SendMessage(message, 0, 0);
}

int CXComboList::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  m_listBox.Create(WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 0, 0), this, 0);
  m_scrollBar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 0, 0), this, 0);
  if (CWnd* parent = GetParent()) {
    CFont* font = parent->GetFont();
    m_listBox.SetFont(font);
    m_scrollBar.SetFont(font);
  }
  return 0;
}

std::optional<int> CXComboList::KeyTarget(UINT key, int selection, const SCROLLINFO& info) const {
  const int page = static_cast<int>(info.nPage);
  switch (key) {
    case VK_PRIOR: return selection - page + 1;
    case VK_NEXT: return selection + page - 1;
    case VK_END: return info.nMax;
    case VK_HOME: return 0;
    case VK_UP: return selection - 1;
    case VK_DOWN: return selection + 1;
    default: break;
  }
  if (key >= 'A' && key <= 'Z') {
    const wchar_t prefix[2] = {static_cast<wchar_t>(key), 0};
    const int found = m_listBox.FindString(selection, prefix);
    if (found >= 0) return found;
  }
  return std::nullopt;
}

BOOL CXComboList::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    SCROLLINFO info{};
    info.cbSize = sizeof(SCROLLINFO);
    info.fMask = SIF_ALL;
    m_scrollBar.GetScrollInfo(&info);
    const int selection = std::max(0, m_listBox.GetCurSel());
    const UINT key = static_cast<UINT>(msg->wParam);
    if (key == VK_RETURN) Report(WM_XCOMBOLIST_VK_RETURN);
    if (key == VK_ESCAPE) Report(WM_XCOMBOLIST_VK_ESCAPE);
    if (const std::optional<int> target = KeyTarget(key, selection, info)) {
      Report(WM_XCOMBOLIST_KEYDOWN);
      m_scrollBar.SetScrollPos(std::clamp(*target, 0, std::max(0, info.nMax)), TRUE);
    }
  } else if (msg->message == WM_LBUTTONUP) {
    Report(WM_XCOMBOLIST_LBUTTONUP);
  }
  return CWnd::PreTranslateMessage(msg);
}

void CXComboList::OnLButtonDown(UINT flags, CPoint point) {
  Report(WM_XCOMBOLIST_LBUTTONUP);
  CWnd::OnLButtonDown(flags, point);
}

void CXComboList::OnVScroll(UINT code, UINT pos, CScrollBar*) {
  m_listBox.SendMessage(WM_VSCROLL, MAKEWPARAM(code, pos), 0);
  SCROLLINFO info{};
  info.cbSize = sizeof(SCROLLINFO);
  info.fMask = SIF_ALL;
  m_scrollBar.GetScrollInfo(&info);
  int position = info.nPos;
  switch (code) {
    case SB_LINEUP: --position; break;
    case SB_LINEDOWN: ++position; break;
    case SB_PAGEUP: position -= static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: position += static_cast<int>(info.nPage); break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = info.nMax; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = static_cast<int>(pos); break;
    default: return;
  }
  m_scrollBar.SetScrollPos(std::clamp(position, 0, std::max(0, info.nMax)), TRUE);
}

void CXComboList::OnTimer(UINT_PTR id) {
  if (id != 1) {
    CWnd::OnTimer(id);
    return;
  }
  CPoint cursor;
  ::GetCursorPos(&cursor);
  m_listBox.ScreenToClient(&cursor);
  BOOL outside = TRUE;
  const UINT hit = m_listBox.ItemFromPoint(cursor, outside);
  if (!outside && static_cast<int>(hit) != m_listBox.GetCurSel()) m_listBox.SetCurSel(static_cast<int>(hit));
}

void CXComboList::OnKillFocus(CWnd* newWnd) {
  CWnd::OnKillFocus(newWnd);
  if (++m_nFocusLosses >= 3) Report(WM_XCOMBOLIST_VK_ESCAPE);
}

void CXComboList::OnDestroy() {
  KillTimer(1);
  if (m_listBox.GetSafeHwnd()) m_listBox.DestroyWindow();
  CWnd::OnDestroy();
}
