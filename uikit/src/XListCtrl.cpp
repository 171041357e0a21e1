#include "XListCtrl.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "CheckMark.h"
#include "GlobalFont.h"
#include "MemDCEx.h"

namespace {

const wchar_t* const kStatusWords[] = {L"Normal", L"Online", L"Offline", L"Warning", L"ConfirmedWarning", L"Idling"};
const COLORREF kStatusColors[] = {0x000000, 0x009900, 0x000000, 0x0000FF, 0xEB23ED, 0x800000};
const COLORREF kSelectedRow = 0xFFF2DE;
const COLORREF kTick = 0x6A4F3F;

bool IsNumberText(const CString& text) {
  int dots = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] == L'.') {
      if (++dots > 1) return false;
    } else if (!std::iswdigit(text[i])) {
      return false;
    }
  }
  return true;
}

// dd-dd-dd dd:dd:dd
bool IsDateTimeText(const CString& text) {
  static const wchar_t kPattern[] = L"99-99-99 99:99:99";
  if (text.GetLength() != 17) return false;
  for (int i = 0; i < 17; ++i) {
    const bool digit = kPattern[i] == L'9';
    if (digit ? !std::iswdigit(text[i]) : text[i] != kPattern[i]) return false;
  }
  return true;
}

int Sign(double value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

int CompareDateTimes(const CString& a, const CString& b) {
  for (int position = 0; position <= 15; position += 3) {
    const int left = _wtoi(a.Mid(position, 2));
    const int right = _wtoi(b.Mid(position, 2));
    if (left != right) return left < right ? -1 : 1;
  }
  return 0;
}

struct SortContext {
  const std::vector<CString>* texts;
  BOOL ascending;
};

int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM context) {
  const auto* sort = reinterpret_cast<const SortContext*>(context);
  return CXListCtrl::CompareTexts((*sort->texts)[first], (*sort->texts)[second], sort->ascending);
}

}  // namespace

IMPLEMENT_DYNAMIC(CXListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CXListCtrl, CListCtrl)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_DESTROY()
ON_WM_WINDOWPOSCHANGED()
ON_WM_MEASUREITEM_REFLECT()
ON_NOTIFY_REFLECT_EX(LVN_COLUMNCLICK, OnColumnClick)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
END_MESSAGE_MAP()

CXListCtrl::CXListCtrl() {
  for (size_t i = 0; i < std::size(kStatusWords); ++i) m_statusColors[kStatusWords[i]] = kStatusColors[i];
  m_brushSelected.CreateSolidBrush(kSelectedRow);
  m_brushOdd.CreateSolidBrush(0xFFFFFF);
  m_brushEven.CreateSolidBrush(0xF9F5F2);
  m_brushCheckFill.CreateSolidBrush(0xE9E3DE);
  m_brushCheckFrame.CreateSolidBrush(0x8E7F76);
}

CXListCtrl::~CXListCtrl() = default;

void CXListCtrl::PreSubclassWindow() {
  ModifyStyle(0, LVS_OWNERDRAWFIXED);
  CListCtrl::PreSubclassWindow();
  AttachHeader();
}

// A list being created gets its header window only during its creation.
int CXListCtrl::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  AttachHeader();
  return 0;
}

void CXListCtrl::AttachHeader() {
  if (m_header.GetSafeHwnd()) return;
  CHeaderCtrl* header = GetHeaderCtrl();
  if (header && header->GetSafeHwnd()) m_header.SubclassWindow(header->m_hWnd);
}

// ---- Keys and status ---------------------------------------------------------------------

void CXListCtrl::SetKeyStatusColumns(int keyColumn, int statusColumn) {
  m_nKeyColumn = keyColumn;
  m_nStatusColumn = statusColumn;
}

void CXListCtrl::SetItemKey(int row, intptr_t key) {
  CString text;
  text.Format(L"%I64d", static_cast<long long>(key));
  SetItemText(row, m_nKeyColumn, text);
}

intptr_t CXListCtrl::GetItemKey(int row) const {
  return static_cast<intptr_t>(_wtoi64(GetItemText(row, m_nKeyColumn)));
}

void CXListCtrl::SetItemStatus(int row, int code) {
  const int index = code >= 0 && code < static_cast<int>(std::size(kStatusWords)) ? code : 0;
  SetItemText(row, m_nStatusColumn, kStatusWords[index]);
}

int CXListCtrl::GetItemStatus(int row) const {
  const CString word = GetItemText(row, m_nStatusColumn);
  for (size_t i = 0; i < std::size(kStatusWords); ++i) {
    if (word == kStatusWords[i]) return static_cast<int>(i);
  }
  return -1;
}

void CXListCtrl::SetItemWarning(int row, BOOL warning) {
  SetItemText(row, m_nStatusColumn, warning ? L"Warning" : L"");
  RedrawItems(row, row);
}

void CXListCtrl::SetItemConfirmed(int row) {
  SetItemText(row, m_nStatusColumn, L"ConfirmedWarning");
  RedrawItems(row, row);
}

void CXListCtrl::SetStatusColor(LPCTSTR word, COLORREF color) { m_statusColors[word ? word : L""] = color; }

COLORREF CXListCtrl::GetRowTextColor(int row) const {
  if (m_nStatusColumn < 0) return RGB(0, 0, 0);
  const auto found = m_statusColors.find(GetItemText(row, m_nStatusColumn));
  return found == m_statusColors.end() ? RGB(0, 0, 0) : found->second;
}

// ---- Sorting -------------------------------------------------------------------------------

int CXListCtrl::CompareTexts(const CString& a, const CString& b, BOOL ascending) {
  const CString& left = ascending ? a : b;
  const CString& right = ascending ? b : a;
  if (IsNumberText(a)) return Sign(_wtof(left) - _wtof(right));
  if (IsDateTimeText(a)) return CompareDateTimes(left, right);
  if (left.GetLength() != right.GetLength()) return left.GetLength() < right.GetLength() ? -1 : 1;
  return Sign(lstrcmpW(left, right));
}

void CXListCtrl::SortColumn(int column, BOOL ascending) {
  m_nSortColumn = column;
  m_bSortAscending = ascending;
  if (m_header.GetSafeHwnd()) m_header.SetSortArrow(column, ascending);
  std::vector<CString> texts;
  texts.reserve(GetItemCount());
  for (int row = 0; row < GetItemCount(); ++row) {
    CListCtrl::SetItemData(row, static_cast<DWORD_PTR>(row));
    texts.push_back(GetItemText(row, column));
  }
  SortContext context{&texts, ascending};
  SortItems(&CompareRows, reinterpret_cast<DWORD_PTR>(&context));
}

void CXListCtrl::Resort() {
  if (m_nSortColumn >= 0) SortColumn(m_nSortColumn, m_bSortAscending);
}

BOOL CXListCtrl::OnColumnClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!m_bSortOnClick) return FALSE;
  const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
  SortColumn(column, column == m_nSortColumn ? !m_bSortAscending : TRUE);
  return FALSE;
}

// ---- Tooltips --------------------------------------------------------------------------------

BOOL CXListCtrl::SetToolTipsEnabled(BOOL enable) {
  m_bToolTips = enable;
  if (m_toolTip.GetSafeHwnd()) {
    m_toolTip.Activate(enable);
    if (enable) m_toolTip.SendMessage(TTM_SETDELAYTIME, TTDT_INITIAL, 0);
  }
  return m_bToolTips;
}

void CXListCtrl::OnMouseMove(UINT flags, CPoint point) {
  if (!m_toolTip.GetSafeHwnd() && m_toolTip.Create(this, TTS_ALWAYSTIP)) m_toolTip.Activate(m_bToolTips);
  if (m_bToolTips && m_toolTip.GetSafeHwnd()) {
    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(&hit);
    if (hit.iItem != m_nHoverItem || hit.iSubItem != m_nHoverSubItem) {
      m_nHoverItem = hit.iItem;
      m_nHoverSubItem = hit.iSubItem;
      m_strTip = hit.iItem >= 0 ? GetItemText(hit.iItem, hit.iSubItem) : CString();
      CRect client;
      GetClientRect(&client);
      m_toolTip.DelTool(this);
      m_toolTip.AddTool(this, m_strTip, &client, 0);
      RestartTip(point);
    }
  }
  CListCtrl::OnMouseMove(flags, point);
}

// The whole list is one tool, and this move reached the tooltip before the
// cell's text did: the tip starts over from here so that the new text shows
// without waiting for another move.
void CXListCtrl::RestartTip(CPoint point) {
  m_toolTip.Pop();
  MSG move{m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y), 0, {}};
  m_toolTip.RelayEvent(&move);
}

BOOL CXListCtrl::PreTranslateMessage(MSG* msg) {
  if (m_toolTip.GetSafeHwnd()) m_toolTip.RelayEvent(msg);
  return CListCtrl::PreTranslateMessage(msg);
}

void CXListCtrl::OnDestroy() {
  if (m_toolTip.GetSafeHwnd()) m_toolTip.DestroyWindow();
  CListCtrl::OnDestroy();
}

void CXListCtrl::OnWindowPosChanged(WINDOWPOS* position) {
  CListCtrl::OnWindowPosChanged(position);
  if (m_bHideHScroll && (GetStyle() & WS_HSCROLL)) {
    ShowScrollBar(SB_HORZ, FALSE);
    ModifyStyle(WS_HSCROLL, 0, SWP_FRAMECHANGED);
  }
}

void CXListCtrl::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  if (measure->itemHeight != 0) m_nRowHeight = static_cast<int>(measure->itemHeight);
}

void CXListCtrl::OnCustomDraw(NMHDR* header, LRESULT* result) {
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *result = CDRF_NOTIFYITEMDRAW;
    return;
  }
  draw->clrText = GetRowTextColor(static_cast<int>(draw->nmcd.dwItemSpec));
  *result = CDRF_DODEFAULT;
}

// ---- Painting --------------------------------------------------------------------------------

BOOL CXListCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CXListCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CMemDCEx memory(&dc, client);
  PaintList(&memory, client);
}

void CXListCtrl::PaintList(CDC* pDC, const CRect& client) {
  pDC->FillRect(&client, &m_brushEven);
  const int height = m_nRowHeight;
  CHeaderCtrl* header = m_header.GetSafeHwnd() ? &m_header : nullptr;
  CRect headerRect;
  if (header) {
    header->GetWindowRect(&headerRect);
    ScreenToClient(&headerRect);
  }
  const int top = GetTopIndex();
  int stripeTop = header ? headerRect.bottom + 1 : client.top;
  CRect firstRow;
  if (GetItemCount() > 0 && GetItemRect(top, &firstRow, LVIR_BOUNDS)) stripeTop = firstRow.top;
  const int stripes = (client.Height() + height - 1) / height + 1;
  for (int i = 0; i < stripes; ++i) {
    CRect stripe(client.left, stripeTop + i * height, client.right, stripeTop + (i + 1) * height);
    pDC->FillRect(&stripe, i % 2 == 0 ? &m_brushEven : &m_brushOdd);
  }
  if (header) {
    CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_ACTIVEBORDER));
    CPen* oldPen = pDC->SelectObject(&pen);
    int x = headerRect.left;
    for (int index = 0; index < header->GetItemCount(); ++index) {
      HDITEMW item{};
      item.mask = HDI_WIDTH;
      if (!header->GetItem(header->OrderToIndex(index), &item)) continue;
      x += item.cxy;
      pDC->MoveTo(x, client.top);
      pDC->LineTo(x, client.bottom);
    }
    for (int i = 0; i < stripes; ++i) {
      const int y = headerRect.bottom + i * height;
      pDC->MoveTo(client.left, y);
      pDC->LineTo(client.right, y);
    }
    pDC->SelectObject(oldPen);
  }
  const int rows = std::min((client.Height() + height - 1) / height, GetItemCount());
  for (int k = 0; k < rows && top + k < GetItemCount(); ++k) {
    CRect bounds;
    if (GetItemRect(top + k, &bounds, LVIR_BOUNDS)) DrawRow(pDC, top + k, bounds);
  }
}

void CXListCtrl::DrawItem(LPDRAWITEMSTRUCT draw) {
  CDC* target = CDC::FromHandle(draw->hDC);
  const CRect bounds = draw->rcItem;
  CMemDCEx memory(target, bounds, TRUE);
  DrawRow(&memory, static_cast<int>(draw->itemID), bounds);
}

void CXListCtrl::DrawRow(CDC* pDC, int row, const CRect& bounds) {
  CHeaderCtrl* header = m_header.GetSafeHwnd() ? &m_header : nullptr;
  if (!header) {
    DrawCell(pDC, row, 0, bounds, LVCFMT_LEFT);
    return;
  }
  CRect headerRect;
  header->GetWindowRect(&headerRect);
  ScreenToClient(&headerRect);
  int x = headerRect.left;
  for (int order = 0; order < header->GetItemCount(); ++order) {
    const int column = header->OrderToIndex(order);
    HDITEMW item{};
    item.mask = HDI_WIDTH | HDI_FORMAT;
    CRect itemRect;
    if (!header->GetItem(column, &item) || !header->GetItemRect(column, &itemRect)) continue;
    CRect cell(x, bounds.top, x + item.cxy, bounds.top + m_nRowHeight);
    if (cell.Width() > 0 && cell.Height() > 0) {
      cell.DeflateRect(1, 1);
      DrawCell(pDC, row, column, cell, item.fmt & HDF_JUSTIFYMASK);
    }
    x += item.cxy;
  }
}

void CXListCtrl::DrawCell(CDC* pDC, int row, int column, CRect rect, int format) {
  const CString text = GetItemText(row, column).Left(259);
  const BOOL selected = (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
  pDC->FillRect(&rect, selected ? &m_brushSelected : row % 2 == 0 ? &m_brushEven : &m_brushOdd);
  pDC->SetTextColor(GetRowTextColor(row));
  pDC->SetBkMode(TRANSPARENT);
  HGDIOBJ oldFont = pDC->SelectObject(CGlobalFont::Instance().GetNormalFont());
  if (column == 0 && (GetExtendedStyle() & LVS_EX_CHECKBOXES)) {
    DrawCheckBox(pDC, rect, text, GetCheck(row));
  } else {
    CRect textRect = rect;
    textRect.DeflateRect(3, 1);
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    flags |= format == HDF_RIGHT ? DT_RIGHT : format == HDF_CENTER ? DT_CENTER : DT_LEFT;
    pDC->DrawText(text, &textRect, flags);
  }
  pDC->SelectObject(oldFont);
}

void CXListCtrl::DrawCheckBox(CDC* pDC, CRect rect, const CString& text, BOOL checked) {
  TEXTMETRICW metrics{};
  pDC->GetTextMetrics(&metrics);
  const int space = rect.Height() - metrics.tmHeight;
  if (space > 0) rect.OffsetRect(1, space / 4);
  const int side = rect.Height() < 15 ? rect.Height() : 14;
  int left = rect.left + 2;
  if (text.IsEmpty()) left = rect.left + (rect.Width() - side) / 2;
  const int top = rect.top + (rect.Height() - side) / 2;
  CRect box(left, top, left + side, top + side);
  pDC->FillRect(&box, &m_brushCheckFill);
  pDC->FrameRect(&box, &m_brushCheckFrame);
  if (checked) DrawCheckMark(pDC, box, kTick);
  if (text.IsEmpty()) return;
  CRect textRect(box.right + 8, rect.top, rect.right, rect.bottom);
  pDC->DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}
