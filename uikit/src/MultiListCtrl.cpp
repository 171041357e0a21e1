#include "MultiListCtrl.h"

#include <algorithm>
#include <new>

#include "CheckMark.h"
#include "XCombo.h"
#include "XEdit.h"
#include "XListMessages.h"

namespace {

enum ListTimer : UINT_PTR {
  TIMER_COMBO_OPENED = 1,
  TIMER_COMBO_CANCEL = 2,
  TIMER_COMBO_COMPLETE = 3,
  TIMER_COMBO_APPLY = 4,
};

const COLORREF kBoxFrame = RGB(51, 102, 153);
const COLORREF kCheckMark = RGB(51, 153, 51);
const COLORREF kProgressFill = RGB(224, 224, 224);
const UINT kEditId = 99;

}  // namespace

MultiListCell::MultiListCell() : crText(::GetSysColor(COLOR_WINDOWTEXT)), crBackground(::GetSysColor(COLOR_WINDOW)) {}

IMPLEMENT_DYNAMIC(CMultiListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CMultiListCtrl, CListCtrl)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_NCLBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_NOTIFY_REFLECT_EX(NM_CLICK, OnClick)
ON_NOTIFY_REFLECT_EX(LVN_COLUMNCLICK, OnColumnClick)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
ON_REGISTERED_MESSAGE(WM_XCOMBOLIST_COMPLETE, OnComboComplete)
ON_REGISTERED_MESSAGE(WM_XCOMBOLIST_VK_ESCAPE, OnComboEscape)
ON_REGISTERED_MESSAGE(WM_XEDIT_KILL_FOCUS, OnEditCommit)
ON_REGISTERED_MESSAGE(WM_XEDIT_VK_ESCAPE, OnEditEscape)
END_MESSAGE_MAP()

CMultiListCtrl::CMultiListCtrl() { GetColors(); }

CMultiListCtrl::~CMultiListCtrl() {
  CloseCombo();
  RetireEdit();
  DeleteRetiredEdit();
}

void CMultiListCtrl::GetColors() {
  m_cr3DFace = ::GetSysColor(COLOR_3DFACE);
  m_cr3DHighLight = ::GetSysColor(COLOR_3DHIGHLIGHT);
  m_cr3DShadow = ::GetSysColor(COLOR_3DSHADOW);
  m_crActiveCaption = ::GetSysColor(COLOR_ACTIVECAPTION);
  m_crBtnFace = ::GetSysColor(COLOR_BTNFACE);
  m_crBtnShadow = ::GetSysColor(COLOR_BTNSHADOW);
  m_crBtnText = ::GetSysColor(COLOR_BTNTEXT);
  m_crGrayText = ::GetSysColor(COLOR_GRAYTEXT);
  m_crHighLight = ::GetSysColor(COLOR_HIGHLIGHT);
  m_crHighLightText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  m_crInactiveCaption = ::GetSysColor(COLOR_INACTIVECAPTION);
  m_crInactiveCaptionText = ::GetSysColor(COLOR_INACTIVECAPTIONTEXT);
  m_crWindow = ::GetSysColor(COLOR_WINDOW);
  m_crWindowText = ::GetSysColor(COLOR_WINDOWTEXT);
}

// ---- Rows and cells ------------------------------------------------------------------

CMultiListCtrl::Row* CMultiListCtrl::RowOf(int row) const {
  if (!IsValidRow(row)) return nullptr;
  return reinterpret_cast<Row*>(CListCtrl::GetItemData(row));
}

MultiListCell* CMultiListCtrl::CellsOf(int row) const {
  Row* cells = RowOf(row);
  return cells ? cells->cells.get() : nullptr;
}

MultiListCell* CMultiListCtrl::CellOf(int row, int column) const {
  Row* cells = RowOf(row);
  if (!cells || column < 0 || column >= cells->nCount || !IsValidColumn(column)) return nullptr;
  return &cells->cells[column];
}

int CMultiListCtrl::GetColumns() const {
  CHeaderCtrl* header = const_cast<CMultiListCtrl*>(this)->GetHeaderCtrl();
  return header ? header->GetItemCount() : 0;
}

int CMultiListCtrl::InsertItem(int row) { return InsertItem(row, m_crWindowText, m_crWindow); }

int CMultiListCtrl::InsertItem(int row, COLORREF text, COLORREF background) {
  if (row < 0) return -1;
  const int columns = GetColumns();
  auto* cells = new (std::nothrow) Row{columns, std::unique_ptr<MultiListCell[]>(new (std::nothrow)
                                                                                      MultiListCell[std::max(1, columns)])};
  if (!cells || !cells->cells) {
    delete cells;
    return -1;
  }
  cells->cells[0].crText = text;
  cells->cells[0].crBackground = background;
  cells->cells[0].nImage = -1;
  const int index = CListCtrl::InsertItem(row, L"");
  if (index < 0) {
    delete cells;
    return index;
  }
  CListCtrl::SetItemData(index, reinterpret_cast<DWORD_PTR>(cells));
  return index;
}

void CMultiListCtrl::FreeRows() {
  for (int row = 0; row < GetItemCount(); ++row) {
    delete RowOf(row);
    CListCtrl::SetItemData(row, 0);
  }
}

BOOL CMultiListCtrl::DeleteAllItems() {
  CloseCombo();
  RetireEdit();
  FreeRows();
  return CListCtrl::DeleteAllItems();
}

BOOL CMultiListCtrl::SetItemText(int row, int column, LPCTSTR text) {
  if (!IsValidRow(row) || !IsValidColumn(column)) return FALSE;
  const BOOL result = CListCtrl::SetItemText(row, column, text ? text : L"");
  UpdateSubItem(row, column);
  return result;
}

CString CMultiListCtrl::GetItemText(int row, int column) const {
  if (!IsValidRow(row) || !IsValidColumn(column)) return CString();
  return CListCtrl::GetItemText(row, column);
}

BOOL CMultiListCtrl::SetEdit(int row, int column) {
  return EditCell(row, column, [&](MultiListCell& cell) {
    cell.bEdit = 1;
  });
}

BOOL CMultiListCtrl::SetEditRange(int row, int column, int minimum, int maximum) {
  MultiListCell* cell = CellOf(row, column);
  if (!cell) return FALSE;
  cell->nEditMin = minimum;
  cell->nEditMax = maximum;
  cell->bEditRange = 1;
  return TRUE;
}

BOOL CMultiListCtrl::SetComboBox(int row, int column, CStringArray* strings, int initialSel) {
  if (GetItemCount() == 0 || !IsValidColumn(column) || !strings) return FALSE;
  MultiListCell* cell = CellOf(row, column);
  if (!cell) return FALSE;
  if (initialSel < 0 || initialSel >= strings->GetSize()) initialSel = 0;
  cell->bCombo = 1;
  cell->bReserved = 0;
  cell->pComboStrings = strings;
  cell->nComboListRows = 5;
  cell->nComboInitialSel = initialSel;
  SetItemText(row, column, strings->GetSize() > 0 ? strings->GetAt(initialSel) : CString());
  return TRUE;
}

BOOL CMultiListCtrl::SetCheckbox(int row, int column, int state) {
  MultiListCell* cell = CellOf(row, column);
  if (!cell) return FALSE;
  cell->nCheckedState = state;
  UpdateSubItem(row, column);
  UpdateHeaderCheck(column);
  return TRUE;
}

int CMultiListCtrl::GetCheckbox(int row, int column) const {
  const MultiListCell* cell = CellOf(row, column);
  return cell ? cell->nCheckedState : -1;
}

int CMultiListCtrl::CountCheckedItems(int column) const {
  if (!IsValidColumn(column)) return 0;
  int count = 0;
  for (int row = 0; row < GetItemCount(); ++row) {
    const MultiListCell* cell = CellOf(row, column);
    if (cell && cell->nCheckedState == 1) ++count;
  }
  return count;
}

int CMultiListCtrl::GetHeaderCheckedState(int column) const {
  if (!IsValidColumn(column)) return -1;
  HDITEMW item{};
  item.mask = HDI_IMAGE;
  const_cast<CMultiListCtrl*>(this)->m_HeaderCtrl.GetItem(column, &item);
  return item.iImage;
}

BOOL CMultiListCtrl::SetHeaderCheckedState(int column, int state) {
  if (!IsValidColumn(column)) return FALSE;
  HDITEMW item{};
  item.mask = HDI_IMAGE;
  item.iImage = state;
  m_HeaderCtrl.SetItem(column, &item);
  m_HeaderCtrl.Invalidate(FALSE);
  return TRUE;
}

void CMultiListCtrl::UpdateHeaderCheck(int column) {
  if (GetHeaderCheckedState(column) <= 0) return;
  SetHeaderCheckedState(column, CountCheckedItems(column) == GetItemCount() ? 2 : 1);
}

BOOL CMultiListCtrl::GetEnabled(int row) const {
  const MultiListCell* cells = CellsOf(row);
  return cells ? cells[0].bEnabled : FALSE;
}

BOOL CMultiListCtrl::SetEnabled(int row, BOOL enabled) {
  MultiListCell* cells = CellsOf(row);
  if (!cells) return FALSE;
  cells[0].bEnabled = enabled;
  for (int column = 0; column < GetColumns(); ++column) UpdateSubItem(row, column);
  return TRUE;
}

BOOL CMultiListCtrl::SetBold(int row, int column, BOOL bold) {
  return EditCell(row, column, [&](MultiListCell& cell) {
    cell.bBold = bold;
  });
}

BOOL CMultiListCtrl::SetItemColors(int row, int column, COLORREF text, COLORREF background) {
  return EditCell(row, column, [&](MultiListCell& cell) {
    cell.crText = text;
    cell.crBackground = background;
  });
}

BOOL CMultiListCtrl::SetItemImage(int row, int column, int image) {
  return EditCell(row, column, [&](MultiListCell& cell) {
    cell.nImage = image;
  });
}

BOOL CMultiListCtrl::SetProgress(int row, int column, BOOL showText, LPCTSTR format) {
  return EditCell(row, column, [&](MultiListCell& cell) {
    cell.bProgress = 1;
    cell.bShowProgressText = showText;
    cell.strProgressFormat = format ? format : L"";
  });
}

BOOL CMultiListCtrl::UpdateProgress(int row, int column, int percent) {
  return EditCell(row, column, [&](MultiListCell& cell) {
    cell.nProgressPercent = std::clamp(percent, 0, 100);
  });
}

intptr_t CMultiListCtrl::GetItemData(int row) const {
  const MultiListCell* cells = CellsOf(row);
  return cells ? cells[0].dwItemData : 0;
}

BOOL CMultiListCtrl::SetItemData(int row, intptr_t data) {
  MultiListCell* cells = GetItemCount() > 0 ? CellsOf(row) : nullptr;
  if (!cells) return FALSE;
  cells[0].dwItemData = data;
  return TRUE;
}

BOOL CMultiListCtrl::SetItemToolTipText(int row, int column, LPCTSTR text) {
  MultiListCell* cell = CellOf(row, column);
  if (!cell) return FALSE;
  cell->strToolTip = text ? text : L"";
  return TRUE;
}

CString CMultiListCtrl::GetItemToolTipText(int row, int column) const {
  const MultiListCell* cell = CellOf(row, column);
  return cell ? cell->strToolTip : CString();
}

BOOL CMultiListCtrl::GetModified(int row, int column) const {
  const MultiListCell* cell = CellOf(row, column);
  return cell && cell->bModified;
}

void CMultiListCtrl::SetCurSel(int row) {
  SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EnsureVisible(row, FALSE);
}

int CMultiListCtrl::GetCurSel() const { return GetNextItem(-1, LVNI_SELECTED); }

void CMultiListCtrl::UpdateSubItem(int row, int column) {
  CRect rect;
  if (!m_hWnd || !GetCellRect(row, column, rect)) return;
  rect.InflateRect(2, 2);
  InvalidateRect(&rect, TRUE);
  UpdateWindow();
}

BOOL CMultiListCtrl::GetCellRect(int row, int column, CRect& rect) {
  if (!IsValidRow(row) || !IsValidColumn(column)) return FALSE;
  if (!GetSubItemRect(row, column, LVIR_BOUNDS, rect)) return FALSE;
  if (column == 0 && GetColumns() > 1) {
    CRect next;
    GetSubItemRect(row, 1, LVIR_BOUNDS, next);
    rect.right = next.left;
    for (int later = 1; later < GetColumns(); ++later) {
      if (CListCtrl::GetColumnWidth(later) > 0) {
        GetSubItemRect(row, later, LVIR_BOUNDS, next);
        rect.right = next.left;
        break;
      }
    }
  }
  return TRUE;
}

int CMultiListCtrl::SetColumnWidth(int column, int width) {
  CListCtrl::SetColumnWidth(column, width);
  const int actual = CListCtrl::GetColumnWidth(column);
  CListCtrl::SetColumnWidth(column, actual + 2 * m_HeaderCtrl.GetSpacing());
  return CListCtrl::GetColumnWidth(column);
}

// ---- Window life ---------------------------------------------------------------------

void CMultiListCtrl::SubclassHeader() {
  if (m_bHeaderIsSubclassed) return;
  CHeaderCtrl* header = GetHeaderCtrl();
  if (!header || !header->GetSafeHwnd()) return;
  if (m_HeaderCtrl.SubclassWindow(header->m_hWnd)) {
    m_bHeaderIsSubclassed = TRUE;
    m_HeaderCtrl.SetListCtrl(this);
  }
}

void CMultiListCtrl::PreSubclassWindow() {
  CListCtrl::PreSubclassWindow();
  SubclassHeader();
}

int CMultiListCtrl::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  SubclassHeader();
  return 0;
}

void CMultiListCtrl::OnDestroy() {
  CloseCombo();
  RetireEdit();
  FreeRows();
  m_bHeaderIsSubclassed = FALSE;
  CListCtrl::OnDestroy();
}

LRESULT CMultiListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SYSCOLORCHANGE) GetColors();
  return CListCtrl::WindowProc(message, wParam, lParam);
}

void CMultiListCtrl::SendToParent(UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* target = GetParent();
  if (!target) target = GetOwner();
  if (target && target->GetSafeHwnd()) target->SendMessage(message, wParam, lParam);
}

// ---- Mouse and keys ------------------------------------------------------------------

int CMultiListCtrl::ColumnAt(int row, CPoint point) {
  for (int column = 0; column < GetColumns(); ++column) {
    CRect rect;
    if (GetCellRect(row, column, rect) && rect.PtInRect(point)) return column;
  }
  return -1;
}

void CMultiListCtrl::OnLButtonDown(UINT flags, CPoint point) {
  LVHITTESTINFO hit{};
  hit.pt = point;
  SubItemHitTest(&hit);
  const int row = hit.iItem;
  const int column = row >= 0 ? ColumnAt(row, point) : -1;
  if (row >= 0) {
    const MultiListCell* cells = CellsOf(row);
    if (!cells || !cells[0].bEnabled) return;
  }
  MultiListCell* cell = column >= 0 ? CellOf(row, column) : nullptr;
  if (!cell) {
    if (m_pCombo) SetTimer(TIMER_COMBO_CANCEL, 10, nullptr);
    CListCtrl::OnLButtonDown(flags, point);
    return;
  }
  if (cell->nCheckedState >= 0) {
    cell->bModified = 1;
    m_bListModified = TRUE;
    cell->nCheckedState = cell->nCheckedState == 0 ? 1 : 0;
    UpdateSubItem(row, column);
    SendToParent(WM_XLISTCTRL_CHECKBOX_CLICKED, row, column);
    UpdateHeaderCheck(column);
    CListCtrl::OnLButtonDown(flags, point);
    return;
  }
  // The editor that opens keeps the focus: the click is not passed on again.
  CListCtrl::OnLButtonDown(flags, point);
  if (cell->bCombo) {
    StartCombo(row, column);
  } else if (cell->bEdit) {
    StartEdit(row, column);
  }
}

void CMultiListCtrl::OnRButtonDown(UINT flags, CPoint point) {
  LVHITTESTINFO hit{};
  hit.pt = point;
  SubItemHitTest(&hit);
  if (hit.iItem >= 0 && !GetEnabled(hit.iItem)) return;
  CListCtrl::OnRButtonDown(flags, point);
}

void CMultiListCtrl::OnNcLButtonDown(UINT hitTest, CPoint point) {
  if (m_pEdit) OnEditCommit(0, 0);
  CListCtrl::OnNcLButtonDown(hitTest, point);
}

int CMultiListCtrl::FindEnabledRow(int from, bool upward) const {
  const int count = GetItemCount();
  if (upward) {
    for (int row = from; row >= 0; --row) {
      if (GetEnabled(row)) return row;
    }
    for (int row = 1; row < count; ++row) {
      if (GetEnabled(row)) return row;
    }
  } else {
    for (int row = from; row < count; ++row) {
      if (GetEnabled(row)) return row;
    }
    for (int row = count - 1; row >= 0; --row) {
      if (GetEnabled(row)) return row;
    }
  }
  return -1;
}

void CMultiListCtrl::SelectRow(int row) {
  SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EnsureVisible(row, FALSE);
}

void CMultiListCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  const int before = GetCurSel();
  CListCtrl::OnKeyDown(key, repeat, flags);
  const int after = GetCurSel();
  if (after < 0) return;
  int chosen = after;
  if (!GetEnabled(after)) {
    chosen = -1;
    if (key == VK_UP || key == VK_PRIOR) chosen = FindEnabledRow(after, true);
    if (key == VK_DOWN || key == VK_NEXT) chosen = FindEnabledRow(after, false);
    if (chosen < 0) chosen = before;
  }
  if (chosen < 0) return;
  if (chosen != after) SetItemState(after, 0, LVIS_SELECTED | LVIS_FOCUSED);
  SelectRow(chosen);
}

BOOL CMultiListCtrl::OnClick(NMHDR*, LRESULT* result) {
  *result = 0;
  return FALSE;
}

BOOL CMultiListCtrl::OnColumnClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
  const int state = GetHeaderCheckedState(column);
  if (state <= 0) return FALSE;
  SetHeaderCheckedState(column, state == 1 ? 2 : 1);
  m_HeaderCtrl.UpdateWindow();
  for (int row = 0; row < GetItemCount(); ++row) {
    MultiListCell* cell = CellOf(row, column);
    if (!cell || cell->nCheckedState < 0) continue;
    cell->nCheckedState = state == 1 ? 1 : 0;
    cell->bModified = 1;
    m_bListModified = TRUE;
    UpdateSubItem(row, column);
  }
  return FALSE;
}

// ---- Tool tips ---------------------------------------------------------------------------

INT_PTR CMultiListCtrl::OnToolHitTest(CPoint point, TOOLINFO* toolInfo) const {
  LVHITTESTINFO hit{};
  hit.pt = point;
  const_cast<CMultiListCtrl*>(this)->SubItemHitTest(&hit);
  if (hit.iItem < 0 || hit.iSubItem < 0) return -1;
  const INT_PTR id = hit.iItem * 1000 + hit.iSubItem + 1;
  if (toolInfo) {
    toolInfo->hwnd = m_hWnd;
    toolInfo->uId = static_cast<UINT_PTR>(id);
    toolInfo->lpszText = LPSTR_TEXTCALLBACKW;
    GetClientRect(&toolInfo->rect);
  }
  return id;
}

BOOL CMultiListCtrl::OnToolTipText(UINT, NMHDR* header, LRESULT* result) {
  *result = 0;
  auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
  const DWORD position = ::GetMessagePos();
  CPoint point(GET_X_LPARAM(position), GET_Y_LPARAM(position));
  ScreenToClient(&point);
  LVHITTESTINFO hit{};
  hit.pt = point;
  SubItemHitTest(&hit);
  const CString text = GetItemToolTipText(hit.iItem, hit.iSubItem);
  if (text.IsEmpty()) return FALSE;
  lstrcpynW(info->szText, text, static_cast<int>(std::size(info->szText)));
  info->lpszText = info->szText;
  return TRUE;
}

// ---- In-cell combo ---------------------------------------------------------------------

void CMultiListCtrl::StartCombo(int row, int column) {
  if (!IsValidRow(row) || !IsValidColumn(column) || CListCtrl::GetColumnWidth(column) < 5) return;
  MultiListCell* cell = CellOf(row, column);
  if (!cell || !GetEnabled(row)) return;
  CRect rect;
  GetCellRect(row, column, rect);
  if (m_pCombo && m_pCombo->GetSafeHwnd()) {
    m_pCombo->ClearOwner();
    m_pCombo->DestroyWindow();
  }
  if (!m_pCombo) m_pCombo = new CXCombo(this);
  m_pCombo->SetOwnerList(this);
  m_nComboItem = row;
  m_nComboSubItem = column;
  rect.top -= 1;
  ClientToScreen(&rect);
  rect.left += 1;
  m_rectComboList = rect;
  if (!m_pCombo->CreateEx(WS_EX_TOOLWINDOW, CAdvComboBox::WindowClassName(), L"", 0x90000003, rect, this, 0)) return;
  m_pCombo->SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), FALSE);
  if (cell->pComboStrings) {
    for (int i = 0; i < cell->pComboStrings->GetSize(); ++i) {
      if (!cell->pComboStrings->GetAt(i).IsEmpty()) m_pCombo->AddString(cell->pComboStrings->GetAt(i));
    }
  }
  m_pCombo->SetVisibleItems(cell->nComboListRows);
  CString text;
  if (cell->pComboStrings && cell->nComboInitialSel >= 0 && cell->nComboInitialSel < m_pCombo->GetCount()) {
    m_pCombo->GetLBText(cell->nComboInitialSel, text);
    SetItemText(row, column, text);
    cell->nComboInitialSel = -1;
  }
  if (text.IsEmpty()) text = CListCtrl::GetItemText(row, column);
  if (!text.IsEmpty()) {
    const int found = m_pCombo->FindStringExact(-1, text);
    m_pCombo->SetCurSel(found >= 0 ? found : 0);
  } else {
    m_pCombo->SetCurSel(0);
    if (m_pCombo->GetCount() > 0) SetItemText(row, column, m_pCombo->GetLBText(0));
  }
  m_strInitialString = m_pCombo->GetCurText();
  SetTimer(TIMER_COMBO_OPENED, 10, nullptr);
  m_pCombo->SetFocus();
  m_pCombo->ShowDropDown(TRUE);
}

void CMultiListCtrl::CloseCombo() {
  if (!m_pCombo) return;
  m_pCombo->ClearOwner();
  if (m_pCombo->GetSafeHwnd()) m_pCombo->DestroyWindow();
  delete m_pCombo;
  m_pCombo = nullptr;
}

LRESULT CMultiListCtrl::OnComboComplete(WPARAM, LPARAM) {
  SetTimer(TIMER_COMBO_COMPLETE, 7, nullptr);
  return 0;
}

LRESULT CMultiListCtrl::OnComboEscape(WPARAM, LPARAM) {
  SetTimer(TIMER_COMBO_CANCEL, 10, nullptr);
  return 0;
}

void CMultiListCtrl::OnTimer(UINT_PTR id) {
  KillTimer(id);
  switch (id) {
    case TIMER_COMBO_OPENED:
      break;
    case TIMER_COMBO_CANCEL:
      if (m_pCombo) {
        UpdateSubItem(m_nComboItem, m_nComboSubItem);
        CloseCombo();
      }
      break;
    case TIMER_COMBO_COMPLETE:
      if (m_pCombo && m_pCombo->GetCurSel() >= 0 && CellOf(m_nComboItem, m_nComboSubItem)) {
        const CString text = m_pCombo->GetCurText();
        SetItemText(m_nComboItem, m_nComboSubItem, text);
        if (text != m_strInitialString) {
          CellOf(m_nComboItem, m_nComboSubItem)->bModified = 1;
          m_bListModified = TRUE;
        }
        SendToParent(WM_XLISTCTRL_COMBO_SELECTION, m_nComboItem, m_nComboSubItem);
      }
      CloseCombo();
      break;
    case TIMER_COMBO_APPLY:
      if (m_pCombo && m_pCombo->GetCurSel() >= 0) SetItemText(m_nComboItem, m_nComboSubItem, m_pCombo->GetCurText());
      break;
    default:
      CListCtrl::OnTimer(id);
  }
}

// ---- In-cell edit ------------------------------------------------------------------------

void CMultiListCtrl::StartEdit(int row, int column) {
  if (!IsValidRow(row) || !IsValidColumn(column) || CListCtrl::GetColumnWidth(column) <= 4) return;
  MultiListCell* cell = CellOf(row, column);
  if (!cell || !GetEnabled(row) || !EnsureVisible(row, TRUE)) return;
  int offset = 0;
  for (int left = 0; left < column; ++left) offset += CListCtrl::GetColumnWidth(left);
  CRect rowRect, client;
  GetItemRect(row, &rowRect, LVIR_BOUNDS);
  GetClientRect(&client);
  const int cellLeft = rowRect.left + offset;
  if (cellLeft < 0 || cellLeft > client.right) {
    Scroll(CSize(cellLeft, 0));
    rowRect.left -= cellLeft;
  }
  LVCOLUMNW format{};
  format.mask = LVCF_FMT;
  GetColumn(column, &format);
  DWORD style = 0x50000080;
  if ((format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) style |= ES_RIGHT;
  if ((format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) style |= ES_CENTER;
  const int left = rowRect.left + offset;
  CRect rect(left + 2, rowRect.top, std::min(left + CListCtrl::GetColumnWidth(column) - 4, client.right),
             rowRect.bottom + 1);
  RetireEdit();
  m_strInitialString = CListCtrl::GetItemText(row, column);
  m_pEdit = new CXEdit(this, m_strInitialString);
  m_nEditItem = row;
  m_nEditSubItem = column;
  if (m_pEdit->Create(style, rect, this, kEditId)) {
    m_pEdit->m_nMax = cell->nEditMax;
    m_pEdit->m_nMin = cell->nEditMin;
    m_pEdit->m_bRangeCheck = cell->bEditRange;
    m_pEdit->SetFocus();
  }
}

// The edit reports from inside its own handlers, so the object goes only
// after they have returned: at the next editor or with the list.
void CMultiListCtrl::RetireEdit() {
  if (!m_pEdit) return;
  DeleteRetiredEdit();
  if (m_pEdit->GetSafeHwnd()) m_pEdit->DestroyWindow();
  m_pRetiredEdit = m_pEdit;
  m_pEdit = nullptr;
}

void CMultiListCtrl::DeleteRetiredEdit() {
  delete m_pRetiredEdit;
  m_pRetiredEdit = nullptr;
}

LRESULT CMultiListCtrl::OnEditCommit(WPARAM, LPARAM) {
  if (!m_pEdit) return 0;
  CString text;
  if (m_pEdit->GetSafeHwnd()) m_pEdit->GetWindowText(text);
  if (text.IsEmpty()) text = m_strInitialString;
  RetireEdit();
  MultiListCell* cell = CellOf(m_nEditItem, m_nEditSubItem);
  if (!cell) return 0;
  CListCtrl::SetItemText(m_nEditItem, m_nEditSubItem, text);
  if (text != m_strInitialString) {
    cell->bModified = 1;
    m_bListModified = TRUE;
  }
  UpdateSubItem(m_nEditItem, m_nEditSubItem);
  SendToParent(WM_XLISTCTRL_EDIT_END, m_nEditItem, m_nEditSubItem);
  return 0;
}

LRESULT CMultiListCtrl::OnEditEscape(WPARAM, LPARAM) {
  RetireEdit();
  if (CellOf(m_nEditItem, m_nEditSubItem)) SetItemText(m_nEditItem, m_nEditSubItem, m_strInitialString);
  return 0;
}

// ---- Drawing ------------------------------------------------------------------------------

void CMultiListCtrl::OnCustomDraw(NMHDR* header, LRESULT* result) {
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      *result = CDRF_NOTIFYITEMDRAW;
      break;
    case CDDS_ITEMPREPAINT:
      *result = CDRF_NOTIFYSUBITEMDRAW;
      break;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      DrawCell(draw);
      *result = CDRF_SKIPDEFAULT;
      break;
    default:
      *result = 0;
  }
}

void CMultiListCtrl::DrawCell(NMLVCUSTOMDRAW* draw) {
  const int row = static_cast<int>(draw->nmcd.dwItemSpec);
  const int column = draw->iSubItem;
  CDC* pDC = CDC::FromHandle(draw->nmcd.hdc);
  COLORREF text = m_crWindowText;
  COLORREF background = m_crWindow;
  MultiListCell* cells = CellsOf(row);
  MultiListCell* cell = CellOf(row, column);
  if (cell) {
    text = cell->crText;
    background = cell->crBackground;
    if (!cells[0].bEnabled) text = m_crGrayText;
  }
  draw->clrText = text;
  draw->clrTextBk = background;
  CRect rect;
  GetCellRect(row, column, rect);
  if (cell && cell->bProgress) {
    DrawProgress(row, column, pDC, text, background, rect, cells);
  } else if (cell && cell->nCheckedState != -1) {
    DrawCheckbox(row, column, pDC, text, background, rect, cells);
  } else {
    if (rect.IsRectEmpty()) return;
    COLORREF drawText = text, drawBackground = background;
    GetDrawColors(row, column, drawText, drawBackground);
    pDC->FillSolidRect(&rect, drawBackground);
    rect.left += DrawImage(row, column, pDC, text, background, rect, cells);
    DrawText(row, column, pDC, text, background, rect, cells);
  }
}

void CMultiListCtrl::GetDrawColors(int row, int column, COLORREF& text, COLORREF& background) {
  const bool selected = (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
  const bool fullRow = (GetExtendedStyle() & LVS_EX_FULLROWSELECT) != 0;
  if (!selected || !(fullRow || column == 0)) return;
  if (::GetFocus() == m_hWnd) {
    text = m_crHighLightText;
    background = m_crHighLight;
  } else if (GetStyle() & LVS_SHOWSELALWAYS) {
    text = m_crWindowText;
    background = m_crBtnFace;
  }
}

int CMultiListCtrl::DrawImage(int row, int column, CDC* pDC, COLORREF text, COLORREF background, CRect rect,
                              MultiListCell*) {
  CImageList* images = GetImageList(LVSIL_SMALL);
  const MultiListCell* cell = CellOf(row, column);
  if (!images || !cell || cell->nImage == -1) return 0;
  GetDrawColors(row, column, text, background);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(images->GetSafeHandle(), &cx, &cy);
  const int spacing = m_HeaderCtrl.GetSpacing();
  const int top = (rect.top + rect.bottom) / 2 - cy / 2;
  const COLORREF oldBk = images->SetBkColor(background);
  ImageList_DrawEx(images->GetSafeHandle(), cell->nImage, pDC->GetSafeHdc(), rect.left + spacing, top,
                   std::min(cx, rect.Width()), std::min(cy, rect.Height()), CLR_DEFAULT, CLR_DEFAULT, ILD_NORMAL);
  images->SetBkColor(oldBk);
  return spacing + cx;
}

void CMultiListCtrl::DrawText(int row, int column, CDC* pDC, COLORREF text, COLORREF background, CRect rect,
                              MultiListCell*) {
  GetDrawColors(row, column, text, background);
  pDC->FillSolidRect(&rect, background);
  const CString label = CListCtrl::GetItemText(row, column);
  if (label.IsEmpty()) return;
  LVCOLUMNW format{};
  format.mask = LVCF_FMT;
  GetColumn(column, &format);
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  const int justify = format.fmt & LVCFMT_JUSTIFYMASK;
  flags |= justify == LVCFMT_CENTER ? DT_CENTER : (justify == LVCFMT_RIGHT || justify == 3) ? DT_RIGHT : DT_LEFT;
  if (m_bUseEllipsis) flags |= DT_END_ELLIPSIS;
  const MultiListCell* cell = CellOf(row, column);
  CFont bold;
  CFont* oldFont = nullptr;
  if (cell && cell->bBold) {
    LOGFONTW logFont{};
    if (CFont* current = pDC->GetCurrentFont()) current->GetLogFont(&logFont);
    logFont.lfWeight = FW_BOLD;
    bold.CreateFontIndirect(&logFont);
    oldFont = pDC->SelectObject(&bold);
  }
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(text);
  pDC->SetBkColor(background);
  rect.DeflateRect(m_nPadding, 0);
  pDC->DrawText(label, &rect, flags);
  if (oldFont) pDC->SelectObject(oldFont);
}

void CMultiListCtrl::DrawProgress(int row, int column, CDC* pDC, COLORREF text, COLORREF, CRect rect,
                                  MultiListCell*) {
  const MultiListCell* cell = CellOf(row, column);
  if (rect.IsRectEmpty() || !cell) return;
  rect.bottom -= 1;
  rect.left += 1;
  pDC->FillSolidRect(&rect, kProgressFill);
  pDC->Draw3dRect(&rect, RGB(0, 0, 0), m_crBtnShadow);
  if (cell->nProgressPercent <= 0) return;
  CRect bar(rect.left + 1, rect.top + 1, rect.left + (rect.Width() - 1) * cell->nProgressPercent / 100,
            rect.bottom - 1);
  pDC->FillSolidRect(&bar, m_crHighLight);
  if (!cell->bShowProgressText) return;
  CString label;
  label.Format(cell->strProgressFormat.IsEmpty() ? L"%d%%" : cell->strProgressFormat.GetString(),
               cell->nProgressPercent);
  CRect textRect = rect;
  textRect.DeflateRect(1, 1);
  pDC->SetBkMode(TRANSPARENT);
  const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX;
  pDC->IntersectClipRect(&bar);
  pDC->SetTextColor(m_crHighLightText);
  pDC->DrawText(label, &textRect, flags);
  pDC->SelectClipRgn(nullptr);
  CRect rest(bar.right, bar.top, rect.right, bar.bottom);
  pDC->IntersectClipRect(&rest);
  pDC->SetTextColor(text);
  pDC->DrawText(label, &textRect, flags);
  pDC->SelectClipRgn(nullptr);
}

void CMultiListCtrl::DrawCheckbox(int row, int column, CDC* pDC, COLORREF text, COLORREF background, CRect rect,
                                  MultiListCell* cells) {
  const MultiListCell* cell = CellOf(row, column);
  if (rect.IsRectEmpty() || !cell) return;
  GetDrawColors(row, column, text, background);
  pDC->FillSolidRect(&rect, background);
  const CString label = CListCtrl::GetItemText(row, column);
  const int side = rect.Height() - 1;
  CRect box(rect.left + 9, rect.top, rect.left + 9 + side, rect.bottom - 1);
  if (label.IsEmpty()) {
    box.left = rect.left + (rect.Width() / 2) - (side / 2) - 1;
    box.right = box.left + side;
  }
  pDC->FillSolidRect(&box, m_crWindow);
  CBrush frame(kBoxFrame);
  pDC->FrameRect(&box, &frame);
  if (cell->nCheckedState == 1) DrawCheckMark(pDC, box, cells[0].bEnabled ? kCheckMark : m_crGrayText);
  if (label.IsEmpty()) return;
  CRect textRect(box.right + 4, rect.top, rect.right, rect.bottom);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(text);
  pDC->DrawText(label, &textRect,
                DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | (m_bUseEllipsis ? DT_END_ELLIPSIS : 0));
}

void CMultiListCtrl::OnPaint() {
  Default();
  if (GetItemCount() > 0) return;
  CClientDC dc(this);
  const int saved = dc.SaveDC();
  CRect rect;
  GetWindowRect(&rect);
  ScreenToClient(&rect);
  CRect headerItem;
  const int headerBottom = m_HeaderCtrl.GetSafeHwnd() && m_HeaderCtrl.GetItemRect(0, &headerItem) ? headerItem.bottom : 0;
  rect.top += headerBottom + 10;
  dc.FillSolidRect(&rect, m_crWindow);
  dc.SetTextColor(m_crWindowText);
  dc.SetBkColor(m_crWindow);
  dc.SelectStockObject(ANSI_VAR_FONT);
  dc.DrawText(L" ", &rect, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  dc.RestoreDC(saved);
}

BOOL CMultiListCtrl::OnEraseBkgnd(CDC* pDC) {
  CRect clip;
  if (GetItemCount() == 0 || pDC->GetClipBox(&clip) == NULLREGION) return CListCtrl::OnEraseBkgnd(pDC);
  const int top = GetTopIndex();
  const int last = std::min(top + GetCountPerPage(), GetItemCount() - 1);
  CRect first, bottom;
  GetItemRect(top, &first, LVIR_BOUNDS);
  GetItemRect(last, &bottom, LVIR_BOUNDS);
  const COLORREF window = m_crWindow;
  if (clip.top < first.top) pDC->FillSolidRect(clip.left, clip.top, clip.Width(), first.top - clip.top, window);
  if (clip.bottom > bottom.bottom) {
    pDC->FillSolidRect(clip.left, bottom.bottom, clip.Width(), clip.bottom - bottom.bottom, window);
  }
  if (clip.right > first.right) {
    pDC->FillSolidRect(first.right, first.top, clip.right - first.right, bottom.bottom - first.top, window);
  }
  return TRUE;
}
