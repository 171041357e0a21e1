#include "AutoCompleteComboBox.h"

#include <algorithm>
#include <cstring>

#include "MemDCEx.h"

namespace {

const int kMaxRows = 16;
const int kTextLimit = 255;
const COLORREF kMatchColor = RGB(0, 128, 255);
const COLORREF kHotMatchColor = RGB(0, 255, 255);

wchar_t FoldAtoZ(wchar_t ch) { return ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch - L'A' + L'a') : ch; }

bool EqualsNoCase(const CString& a, const CString& b) {
  if (a.GetLength() != b.GetLength()) return false;
  for (int i = 0; i < a.GetLength(); ++i) {
    if (FoldAtoZ(a[i]) != FoldAtoZ(b[i])) return false;
  }
  return true;
}

}  // namespace

IMPLEMENT_DYNAMIC(CAutoCompleteComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CAutoCompleteComboBox, CComboBox)
ON_WM_DESTROY()
ON_CONTROL_REFLECT_EX(CBN_DROPDOWN, OnDropDown)
ON_CONTROL_REFLECT_EX(CBN_CLOSEUP, OnCloseUp)
ON_CONTROL_REFLECT_EX(CBN_EDITCHANGE, OnEditChange)
END_MESSAGE_MAP()

CAutoCompleteComboBox::CAutoCompleteComboBox() = default;

CAutoCompleteComboBox::~CAutoCompleteComboBox() = default;

int CAutoCompleteComboBox::FindNoCase(const CString& haystack, const CString& needle) {
  const int length = needle.GetLength();
  const int size = haystack.GetLength();
  const wchar_t* hay = haystack.GetString();
  const wchar_t* pin = needle.GetString();
  for (int start = 0; start < size && start + length <= size; ++start) {
    int i = 0;
    while (i < length && FoldAtoZ(hay[start + i]) == FoldAtoZ(pin[i])) ++i;
    if (i == length) return start;
  }
  return -1;
}

void CAutoCompleteComboBox::AddItem(LPCTSTR text, intptr_t data) { m_items.push_back(Entry{text ? text : L"", data}); }

void CAutoCompleteComboBox::ResetItems() {
  m_items.clear();
  m_shown.clear();
  m_nSorted = 0;
}

void CAutoCompleteComboBox::SortItems() {
  if (m_nSorted == m_items.size()) return;
  const auto byText = [](const Entry& a, const Entry& b) { return a.text < b.text; };
  std::stable_sort(m_items.begin(), m_items.end(), byText);
  const auto sameText = [](const Entry& a, const Entry& b) { return a.text == b.text; };
  m_items.erase(std::unique(m_items.begin(), m_items.end(), sameText), m_items.end());
  m_nSorted = m_items.size();
  // The shown rows were indexes into the old order.
  m_shown.clear();
  m_strLastFilter = L"\r\n";
}

void CAutoCompleteComboBox::FilterItems(const CString& text) {
  SortItems();
  if (text == m_strLastFilter) return;
  m_strLongest.Empty();
  const int previous = m_strLastFilter.GetLength();
  const bool extends = text.GetLength() >= previous && EqualsNoCase(text.Left(previous), m_strLastFilter);
  int longest = -1;
  const auto keep = [this, &longest](std::vector<int>& rows, int index) {
    rows.push_back(index);
    if (longest < 0 || m_items[static_cast<size_t>(index)].text.GetLength() >
                           m_items[static_cast<size_t>(longest)].text.GetLength()) {
      longest = index;
    }
  };
  std::vector<int> rows;
  if (extends) {
    rows.reserve(m_shown.size());
    for (int index : m_shown) {
      if (FindNoCase(m_items[static_cast<size_t>(index)].text, text) >= 0) keep(rows, index);
    }
  } else {
    rows.reserve(m_items.size());
    for (size_t index = 0; index < m_items.size(); ++index) {
      if (text.IsEmpty() || FindNoCase(m_items[index].text, text) >= 0) keep(rows, static_cast<int>(index));
    }
  }
  m_shown.swap(rows);
  if (longest >= 0) m_strLongest = m_items[static_cast<size_t>(longest)].text;
  m_strLastFilter = text;
}

int CAutoCompleteComboBox::CopyShownText(int index, LPWSTR buffer) const {
  if (index < 0 || index >= GetShownCount() || !buffer) return 0;
  const CString& text = GetShownText(index);
  const int length = std::min(text.GetLength(), kTextLimit);
  std::wmemcpy(buffer, text.GetString(), length);
  buffer[length] = L'\0';
  return length;
}

void CAutoCompleteComboBox::PreSubclassWindow() {
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  if (::GetComboBoxInfo(m_hWnd, &info) && info.hwndList && !m_pList) {
    m_pList = std::make_unique<ListBox>(this);
    SendMessage(CB_SETITEMHEIGHT, 0, 20);
    m_pList->SetRowHeight(static_cast<int>(SendMessage(CB_GETITEMHEIGHT, 0, 0)));
    m_pList->SubclassWindow(info.hwndList);
  }
  CComboBox::PreSubclassWindow();
}

LRESULT CAutoCompleteComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CB_GETCOUNT:
      return static_cast<LRESULT>(m_shown.size());
    case CB_GETLBTEXT:
      return CopyShownText(static_cast<int>(wParam), reinterpret_cast<LPWSTR>(lParam));
    case CB_GETITEMDATA: {
      const int row = static_cast<int>(wParam);
      if (!m_pList || row < 0 || row >= GetShownCount()) break;
      return Item(row).data;
    }
    default:
      break;
  }
  return CComboBox::WindowProc(message, wParam, lParam);
}

void CAutoCompleteComboBox::OnDestroy() {
  if (m_pList && m_pList->GetSafeHwnd()) m_pList->DestroyWindow();
  CComboBox::OnDestroy();
}

BOOL CAutoCompleteComboBox::OnEditChange() {
  SendMessage(CB_SHOWDROPDOWN, FALSE);
  SendMessage(CB_SHOWDROPDOWN, TRUE);
  return FALSE;
}

BOOL CAutoCompleteComboBox::OnDropDown() {
  CString text;
  GetWindowText(text);
  FilterItems(text);
  SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(text.GetLength(), text.GetLength()));
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  if (m_pList) m_pList->ShowList();
  return FALSE;
}

BOOL CAutoCompleteComboBox::OnCloseUp() {
  if (m_pList && m_pList->GetSafeHwnd()) m_pList->ShowWindow(SW_HIDE);
  return FALSE;
}

// ---- The list window ----------------------------------------------------------------------

CAutoCompleteComboBox::ListBox::~ListBox() = default;

int CAutoCompleteComboBox::ListBox::TopRow() const {
  return (GetStyle() & WS_VSCROLL) ? ::GetScrollPos(m_hWnd, SB_VERT) : 0;
}

void CAutoCompleteComboBox::ListBox::ShowList() {
  m_nShown = static_cast<int>(m_pOwner->SendMessage(CB_GETCOUNT));
  CRect combo;
  m_pOwner->GetWindowRect(&combo);
  const bool border = (GetStyle() & WS_BORDER) != 0;
  const int borders = border ? 2 * ::GetSystemMetrics(SM_CXBORDER) : 0;
  int width = 0;
  {
    CClientDC dc(m_pOwner);
    HGDIOBJ old = dc.SelectObject(reinterpret_cast<HFONT>(m_pOwner->SendMessage(WM_GETFONT)));
    width = dc.GetTextExtent(m_pOwner->GetLongestMatch()).cx;
    dc.SelectObject(old);
  }
  width += borders + (m_nShown > kMaxRows ? ::GetSystemMetrics(SM_CXVSCROLL) : 0) + 6;
  width = std::max(width, combo.Width());
  if (m_pOwner->SendMessage(CB_GETDROPPEDWIDTH) != width) m_pOwner->SendMessage(CB_SETDROPPEDWIDTH, width);
  const int height = std::min(m_nShown, kMaxRows) * m_nRowHeight + borders;
  CRect list;
  GetWindowRect(&list);
  if (list.left != combo.left || list.Height() != height) {
    SetWindowPos(nullptr, combo.left, combo.bottom, list.Width(), height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (m_nShown > kMaxRows) {
    SCROLLINFO info{};
    info.cbSize = sizeof(SCROLLINFO);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = m_nShown - 1;
    info.nPage = kMaxRows;
    ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
  }
  ShowWindow(SW_SHOWNA);
  Repaint();
}

int CAutoCompleteComboBox::ListBox::RowAt(CPoint point) const {
  CRect client;
  GetClientRect(&client);
  if (m_nShown <= 0 || !client.PtInRect(point)) return -1;
  return point.y / m_nRowHeight + TopRow();
}

void CAutoCompleteComboBox::ListBox::Repaint() {
  if (!m_hWnd) return;
  CClientDC dc(this);
  Paint(&dc);
}

void CAutoCompleteComboBox::ListBox::Paint(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  CMemDCEx memory(pDC, client);
  memory.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
  const int top = TopRow();
  const int rows = std::min((client.Height() + m_nRowHeight - 1) / m_nRowHeight, m_nShown);
  HGDIOBJ oldFont = memory.SelectObject(reinterpret_cast<HFONT>(m_pOwner->SendMessage(WM_GETFONT)));
  for (int r = 0; r < rows; ++r) {
    DrawEntry(&memory, top + r, CRect(0, r * m_nRowHeight, client.right, (r + 1) * m_nRowHeight));
  }
  memory.SelectObject(oldFont);
}

void CAutoCompleteComboBox::ListBox::DrawEntry(CDC* pDC, int index, const CRect& rect) {
  const bool hot = index == m_nHot;
  const COLORREF background = ::GetSysColor(hot ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  const COLORREF textColor = ::GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  pDC->FillSolidRect(&rect, background);
  wchar_t buffer[kTextLimit + 1] = {};
  m_pOwner->SendMessage(CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(buffer));
  const CString text = buffer;
  if (text.IsEmpty()) return;
  pDC->SetBkMode(TRANSPARENT);
  CRect area = rect;
  area.DeflateRect(3, 0);
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  const CString& filter = m_pOwner->GetLastFilter();
  pDC->SetTextColor(textColor);
  if (filter.IsEmpty()) {
    pDC->DrawText(text, &area, format);
    return;
  }
  const int start = FindNoCase(text, filter);
  if (start < 0) return;
  const int length = filter.GetLength();
  const int matchLeft = start > 0 ? pDC->GetTextExtent(text.Left(start)).cx : 0;
  const int matchRight = pDC->GetTextExtent(text.Left(start + length)).cx;
  CRect before(area.left, area.top, area.left + matchLeft, area.bottom);
  pDC->DrawText(text.Left(start), &before, format);
  CRect match(before.right, area.top, area.left + matchRight, area.bottom);
  pDC->SetTextColor(hot ? kHotMatchColor : kMatchColor);
  pDC->DrawText(text.Mid(start, length), &match, format);
  pDC->SetTextColor(textColor);
  CRect after(match.right, area.top, area.right, area.bottom);
  pDC->DrawText(text.Mid(start + length), &after, format);
}

void CAutoCompleteComboBox::ListBox::ScrollTo(int position) {
  SCROLLINFO info{};
  info.cbSize = sizeof(SCROLLINFO);
  info.fMask = SIF_ALL;
  ::GetScrollInfo(m_hWnd, SB_VERT, &info);
  position = std::max(position, info.nMin);
  position = std::min(position, info.nMax - static_cast<int>(info.nPage) + 1);
  ::SetScrollPos(m_hWnd, SB_VERT, position, TRUE);
  Repaint();
}

void CAutoCompleteComboBox::ListBox::ScrollBy(int rows) { ScrollTo(::GetScrollPos(m_hWnd, SB_VERT) + rows); }

void CAutoCompleteComboBox::ListBox::OnKey(UINT key) {
  const int top = TopRow();
  if (key == VK_UP) {
    if (m_nHot <= 0) return;
    if (m_nHot == top) ScrollBy(-1);
    --m_nHot;
  } else if (key == VK_DOWN) {
    if (m_nHot >= m_nShown - 1) return;
    if (m_nHot == std::min(m_nShown, kMaxRows) + top - 1) ScrollBy(1);
    m_nHot = m_nHot < 0 ? 0 : m_nHot + 1;
  } else {
    return;
  }
  m_pOwner->SendMessage(CB_SETCURSEL, m_nHot);
  Repaint();
}

LRESULT CAutoCompleteComboBox::ListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LB_SETCURSEL:
      m_nSel = static_cast<int>(wParam);
      return 0;
    case LB_GETCURSEL:
      return m_nSel;
    case LB_GETTEXT:
      return m_pOwner->SendMessage(CB_GETLBTEXT, wParam, lParam);
    case LB_GETTEXTLEN:
      return 256;
    case LB_GETCOUNT:
      return m_pOwner->SendMessage(CB_GETCOUNT);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return -1;
    case LB_SETITEMHEIGHT:
      m_nRowHeight = static_cast<int>(lParam);
      return 0;
    case LB_GETITEMHEIGHT:
      return m_nRowHeight;
    case WM_PAINT: {
      CPaintDC dc(this);
      Paint(&dc);
      return 0;
    }
    case WM_ERASEBKGND:
      return 0;
    case WM_MOUSEMOVE: {
      TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
      ::TrackMouseEvent(&track);
      const int row = RowAt(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      if (row != m_nHot) {
        m_nHot = row;
        Repaint();
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      m_nHot = -1;
      Repaint();
      return 0;
    case WM_LBUTTONDOWN: {
      m_nSel = RowAt(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      if (m_nSel >= 0) {
        m_pOwner->SetFocus();
        m_pOwner->SendMessage(CB_SETCURSEL, m_nSel);
        if (CWnd* parent = m_pOwner->GetParent()) {
          parent->PostMessage(WM_COMMAND, MAKEWPARAM(m_pOwner->GetDlgCtrlID(), CBN_SELENDOK),
                              reinterpret_cast<LPARAM>(m_pOwner->m_hWnd));
        }
      }
      break;
    }
    case WM_MOUSEWHEEL: {
      if (!(GetStyle() & WS_VSCROLL)) break;
      ScrollBy(GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? 1 : -1);
      CPoint cursor;
      ::GetCursorPos(&cursor);
      ScreenToClient(&cursor);
      m_nHot = RowAt(cursor);
      Repaint();
      return 0;
    }
    case WM_KEYDOWN:
      OnKey(static_cast<UINT>(wParam));
      return 0;
    case WM_VSCROLL: {
      SCROLLINFO info{};
      info.cbSize = sizeof(SCROLLINFO);
      info.fMask = SIF_ALL;
      ::GetScrollInfo(m_hWnd, SB_VERT, &info);
      int position = info.nPos;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: --position; break;
        case SB_LINEDOWN: ++position; break;
        case SB_PAGEUP: position -= static_cast<int>(info.nPage); break;
        case SB_PAGEDOWN: position += static_cast<int>(info.nPage); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: position = info.nTrackPos; break;
        default: break;
      }
      ScrollTo(position);
      return 0;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
