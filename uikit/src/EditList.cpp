#include "EditList.h"

#include <algorithm>

#include "EditItem.h"

namespace {

const UINT kEditItemId = 4660;

}  // namespace

IMPLEMENT_DYNAMIC(CEditList, CListCtrl)

BEGIN_MESSAGE_MAP(CEditList, CListCtrl)
ON_WM_CREATE()
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
ON_NOTIFY_REFLECT(LVN_ENDLABELEDITW, OnEndLabelEdit)
ON_NOTIFY_REFLECT(LVN_KEYDOWN, OnListKeyDown)
END_MESSAGE_MAP()

BOOL CEditList::PreCreateWindow(CREATESTRUCT& create) {
  create.style |= WS_CHILD | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
  return CListCtrl::PreCreateWindow(create);
}

int CEditList::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_CHECKBOXES);
  return 0;
}

LRESULT CEditList::AskParent(UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* parent = GetParent();
  return parent ? parent->SendMessage(message, wParam, lParam) : 0;
}

void CEditList::OnClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* click = reinterpret_cast<NMITEMACTIVATE*>(header);
  if (::GetFocus() != m_hWnd) SetFocus();
  LVHITTESTINFO hit{};
  hit.pt = click->ptAction;
  SubItemHitTest(&hit);
  if (hit.iItem < 0) return;
  if (AskParent(m_uBeginEditMessage, hit.iItem, hit.iSubItem) == 0) return;
  EditSubLabel(hit.iItem, hit.iSubItem);
}

CEditItem* CEditList::EditSubLabel(int row, int column) {
  if (!EnsureVisible(row, TRUE)) return nullptr;
  CRect rect, client;
  GetSubItemRect(row, column, LVIR_BOUNDS, rect);
  GetClientRect(&client);
  if (rect.left < 0 || rect.left > client.right) {
    Scroll(CSize(rect.left, 0));
    rect.OffsetRect(-rect.left, 0);
  }
  rect.right = std::min(static_cast<int>(client.right), rect.left + GetColumnWidth(column));
  LVCOLUMNW format{};
  format.mask = LVCF_FMT;
  GetColumn(column, &format);
  DWORD style = 0x50800080;
  if ((format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) style |= ES_RIGHT;
  if ((format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) style |= ES_CENTER;
  auto* edit = new CEditItem(row, column, GetItemText(row, column));
  if (!edit->Create(style, rect, this, kEditItemId)) {
    delete edit;
    return nullptr;
  }
  return edit;
}

void CEditList::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
  *result = 0;
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  if (info->item.iItem < 0 || info->item.iItem >= GetItemCount() || !info->item.pszText) return;
  CString text = info->item.pszText;
  if (AskParent(m_uEndEditMessage, reinterpret_cast<WPARAM>(&info->item), reinterpret_cast<LPARAM>(&text)) != 0) {
    SetItemText(info->item.iItem, info->item.iSubItem, text);
  }
}

void CEditList::OnListKeyDown(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey != VK_DELETE) return;
  const int mark = GetSelectionMark();
  if (mark >= 0) DeleteItem(mark);
}
