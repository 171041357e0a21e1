#include "GalleryContent.h"

#include <commctrl.h>
#include <richedit.h>

#include <array>

#include "GalleryLayout.h"

namespace gallery {
namespace {

void AddStrings(HWND control, UINT message, std::initializer_list<const wchar_t*> texts) {
  for (const wchar_t* text : texts) SendMessageW(control, message, 0, reinterpret_cast<LPARAM>(text));
}

void AddColumn(HWND list, int index, const wchar_t* title, int width) {
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.pszText = const_cast<LPWSTR>(title);
  column.cx = width;
  column.iSubItem = index;
  ListView_InsertColumn(list, index, &column);
}

void AddRow(HWND list, int row, const std::array<const wchar_t*, 3>& cells) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = const_cast<LPWSTR>(cells[0]);
  ListView_InsertItem(list, &item);
  for (int column = 1; column < static_cast<int>(cells.size()); ++column) {
    ListView_SetItemText(list, row, column, const_cast<LPWSTR>(cells[column]));
  }
}

HTREEITEM AddNode(HWND tree, HTREEITEM parent, const wchar_t* text) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<LPWSTR>(text);
  return TreeView_InsertItem(tree, &insert);
}

}  // namespace

GalleryContent::~GalleryContent() {
  if (tooltip_ && IsWindow(tooltip_)) DestroyWindow(tooltip_);
}

void GalleryContent::Fill() {
  FillButtons();
  FillTexts();
  FillCombos();
  FillValues();
  FillReport();
  FillTree();
}

void GalleryContent::FillButtons() {
  CheckDlgButton(dialog_, kCheckedBox, BST_CHECKED);
  CheckDlgButton(dialog_, kMixedBox, BST_INDETERMINATE);
  CheckDlgButton(dialog_, kDisabledBox, BST_CHECKED);
  CheckRadioButton(dialog_, kChineseRadio, kEnglishRadio, kChineseRadio);
  CheckDlgButton(dialog_, kPushedButton, BST_CHECKED);
}

void GalleryContent::FillTexts() {
  SetDlgItemTextW(dialog_, kNotesEdit,
                  L"第一行 First line\r\n第二行 Second line\r\n第三行 Third line\r\n第四行 Fourth line");
  SetDlgItemTextW(dialog_, kRichEdit, L"富文本 Rich edit: 车辆 12 辆在线, 12 vehicles online");
  SendMessageW(Item(kHotKey), HKM_SETHOTKEY, MAKEWORD(VK_F5, HOTKEYF_CONTROL | HOTKEYF_ALT), 0);
}

void GalleryContent::FillCombos() {
  const HWND list = Item(kListBox);
  AddStrings(list, LB_ADDSTRING,
             {L"北京 Beijing", L"上海 Shanghai", L"广州 Guangzhou", L"深圳 Shenzhen", L"成都 Chengdu",
              L"武汉 Wuhan", L"西安 Xi'an"});
  SendMessageW(list, LB_SETCURSEL, 2, 0);

  for (int id : {kListCombo, kDisabledCombo, kOpenCombo}) {
    AddStrings(Item(id), CB_ADDSTRING, {L"在线 Online", L"离线 Offline", L"报警 Alarm", L"停车 Parked",
                                        L"行驶 Moving", L"未定位 No fix"});
  }
  SendMessageW(Item(kListCombo), CB_SETCURSEL, 0, 0);
  SendMessageW(Item(kDisabledCombo), CB_SETCURSEL, 1, 0);
  SendMessageW(Item(kOpenCombo), CB_SETCURSEL, 4, 0);
  AddStrings(Item(kLongCombo), CB_ADDSTRING, {L"很长的名称放不下 A name too long for the field"});
  SendMessageW(Item(kLongCombo), CB_SETCURSEL, 0, 0);
}

void GalleryContent::FillValues() {
  SendMessageW(Item(kProgress), PBM_SETPOS, 60, 0);
  const HWND trackbar = Item(kTrackbar);
  SendMessageW(trackbar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  SendMessageW(trackbar, TBM_SETPOS, TRUE, 6);
  SCROLLINFO scroll{sizeof(scroll), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 20, 30, 0};
  SetScrollInfo(Item(kScrollBar), SB_CTL, &scroll, TRUE);
  const HWND upDown = Item(kUpDown);
  SendMessageW(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Item(kUpDownEdit)), 0);
  SendMessageW(upDown, UDM_SETRANGE32, 0, 99);
  SendMessageW(upDown, UDM_SETPOS32, 0, 25);

  SYSTEMTIME date{};
  date.wYear = 2024;
  date.wMonth = 3;
  date.wDay = 15;
  SendMessageW(Item(kDateTime), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&date));
}

void GalleryContent::FillReport() {
  const HWND tab = Item(kPages);
  for (const wchar_t* title : {L"车辆 Vehicles", L"报警 Alarms", L"设置 Settings"}) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(title);
    SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)),
                 reinterpret_cast<LPARAM>(&item));
  }
  // The report sits on the tab's page, above the tab in z-order.
  const HWND list = Item(kListView);
  SetWindowPos(list, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ListView_SetExtendedListViewStyle(list, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  AddColumn(list, 0, L"车牌 Plate", 86);
  AddColumn(list, 1, L"状态 State", 70);
  AddColumn(list, 2, L"位置 Position", 130);
  AddRow(list, 0, {L"粤B·12345", L"在线 Online", L"深圳市南山区科技园 Science Park, Nanshan, Shenzhen"});
  AddRow(list, 1, {L"京A·67890", L"报警 Alarm", L"北京 Beijing"});
  AddRow(list, 2, {L"沪C·24680", L"离线 Offline", L"上海 Shanghai"});
  AddRow(list, 3, {L"川A·13579", L"停车 Parked", L"成都 Chengdu"});
  ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void GalleryContent::FillTree() {
  const HWND tree = Item(kTreeView);
  const HTREEITEM all = AddNode(tree, TVI_ROOT, L"全部车辆 All vehicles");
  const HTREEITEM first = AddNode(tree, all, L"一分公司 Branch 1");
  AddNode(tree, first, L"粤B·12345");
  const HTREEITEM selected = AddNode(tree, first, L"京A·67890");
  AddNode(tree, first, L"沪C·24680");
  const HTREEITEM second = AddNode(tree, all, L"二分公司 Branch 2");
  AddNode(tree, second, L"川A·13579");
  AddNode(tree, TVI_ROOT, L"未分组 Ungrouped");
  TreeView_Expand(tree, all, TVE_EXPAND);
  TreeView_Expand(tree, first, TVE_EXPAND);
  TreeView_SelectItem(tree, selected);
}

void GalleryContent::OpenPopups() {
  ShowTooltip();
  SendMessageW(Item(kOpenCombo), CB_SHOWDROPDOWN, TRUE, 0);
}

std::vector<HWND> GalleryContent::Popups() const {
  COMBOBOXINFO combo{};
  combo.cbSize = sizeof(combo);
  GetComboBoxInfo(Item(kOpenCombo), &combo);
  return {combo.hwndList, tooltip_};
}

// A tracked tooltip beside the trackbar's thumb, as a program shows one for a value.
void GalleryContent::ShowTooltip() {
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX, 0, 0, 0, 0, dialog_,
                             nullptr, nullptr, nullptr);
  if (!tooltip_) return;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = dialog_;
  tool.uId = 1;
  tool.lpszText = const_cast<LPWSTR>(L"提示 Tooltip: 6 / 10");
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  RECT thumb{};
  SendMessageW(Item(kTrackbar), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  POINT beside{thumb.right + 4, thumb.top};
  ClientToScreen(Item(kTrackbar), &beside);
  SendMessageW(tooltip_, TTM_TRACKPOSITION, 0, MAKELPARAM(beside.x, beside.y));
  SendMessageW(tooltip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace gallery
