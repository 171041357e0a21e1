#include "GalleryLayout.h"

#include <commctrl.h>
#include <richedit.h>

namespace gallery {
namespace {

constexpr DWORD kShown = WS_VISIBLE;
constexpr DWORD kTabStop = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kField = kTabStop | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kDropList = kTabStop | CBS_DROPDOWNLIST | WS_VSCROLL;

qw::DialogControl Group(const wchar_t* text, qw::DialogUnitRect rect) {
  return {L"BUTTON", -1, kShown | BS_GROUPBOX, 0, rect, text};
}

qw::DialogControl Label(const wchar_t* text, int x, int y, int width) {
  return {L"STATIC", -1, kShown | SS_LEFT, 0, {x, y + 2, width, 8}, text};
}

DLGTEMPLATEW MakeTemplate() {
  DLGTEMPLATEW dialog;
  dialog.caption = L"控件一览 Control gallery";
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT;
  dialog.rect = {6, 6, 590, 277};
  dialog.fontFace = L"宋体";
  dialog.fontPointSize = 9;
  dialog.controls = {
      // Buttons
      Group(L"按钮 Buttons", {7, 7, 180, 100}),
      {L"BUTTON", kDefaultButton, kTabStop | WS_GROUP | BS_DEFPUSHBUTTON, 0, {15, 20, 50, 14}, L"确定 OK"},
      {L"BUTTON", kPushButton, kTabStop | BS_PUSHBUTTON, 0, {70, 20, 50, 14}, L"取消 Cancel"},
      {L"BUTTON", kDisabledButton, kTabStop | WS_DISABLED | BS_PUSHBUTTON, 0, {125, 20, 55, 14}, L"禁用 Disabled"},
      {L"BUTTON", kCheckedBox, kTabStop | BS_AUTOCHECKBOX, 0, {15, 40, 78, 10}, L"选中 Checked"},
      {L"BUTTON", kUncheckedBox, kTabStop | BS_AUTOCHECKBOX, 0, {97, 40, 82, 10}, L"未选 Unchecked"},
      {L"BUTTON", kMixedBox, kTabStop | BS_AUTO3STATE, 0, {15, 54, 78, 10}, L"不定 Mixed"},
      {L"BUTTON", kDisabledBox, kTabStop | WS_DISABLED | BS_AUTOCHECKBOX, 0, {97, 54, 82, 10}, L"禁用 Disabled"},
      {L"BUTTON", kChineseRadio, kTabStop | WS_GROUP | BS_AUTORADIOBUTTON, 0, {15, 68, 78, 10}, L"中文 Chinese"},
      {L"BUTTON", kEnglishRadio, kShown | BS_AUTORADIOBUTTON, 0, {97, 68, 82, 10}, L"English 英文"},
      {L"BUTTON", kDisabledRadio, kShown | WS_DISABLED | BS_AUTORADIOBUTTON, 0, {15, 84, 78, 10}, L"禁用 Disabled"},
      {L"BUTTON", kPushedButton, kTabStop | WS_GROUP | BS_AUTOCHECKBOX | BS_PUSHLIKE, 0, {97, 82, 60, 14},
       L"按下 Pushed"},

      // Text
      Group(L"文本 Text", {7, 112, 180, 158}),
      Label(L"名称 Name", 15, 125, 48),
      {L"EDIT", kNameEdit, kField | WS_GROUP, 0, {66, 125, 113, 12}, L"粤B·12345 Truck"},
      Label(L"只读 Read-only", 15, 141, 48),
      {L"EDIT", kReadOnlyEdit, kField | ES_READONLY, 0, {66, 141, 113, 12}, L"GPS 在线 Online"},
      Label(L"禁用 Disabled", 15, 157, 48),
      {L"EDIT", kDisabledEdit, kField | WS_DISABLED, 0, {66, 157, 113, 12}, L"不可修改 Fixed"},
      Label(L"热键 Hot key", 15, 173, 48),
      {HOTKEY_CLASSW, kHotKey, kTabStop | WS_BORDER, 0, {66, 173, 113, 12}, L""},
      {L"STATIC", kEllipsisText, kShown | SS_LEFT | SS_ENDELLIPSIS, 0, {15, 191, 164, 8},
       L"省略 Ellipsis: 这段说明文字太长，放不下的部分以省略号结束, and so is its English half"},
      {L"EDIT", kNotesEdit, kTabStop | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0,
       {15, 203, 164, 34}, L""},
      {RICHEDIT_CLASSW, kRichEdit, kTabStop | WS_BORDER | ES_MULTILINE, 0, {15, 241, 164, 22}, L""},

      // Lists and combo boxes
      Group(L"列表 Lists", {195, 7, 180, 190}),
      {L"LISTBOX", kListBox, kTabStop | WS_GROUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0,
       {203, 20, 164, 52}, L""},
      Label(L"列表 List", 203, 78, 52),
      {L"COMBOBOX", kListCombo, kDropList, 0, {258, 78, 109, 80}, L""},
      Label(L"禁用 Disabled", 203, 94, 52),
      {L"COMBOBOX", kDisabledCombo, kDropList | WS_DISABLED, 0, {258, 94, 109, 80}, L""},
      Label(L"长文本 Long", 203, 110, 52),
      {L"COMBOBOX", kLongCombo, kDropList, 0, {258, 110, 109, 80}, L""},
      Label(L"可编辑 Editable", 203, 126, 52),
      {L"COMBOBOX", kOpenCombo, kTabStop | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 0, {258, 126, 109, 60}, L""},

      // Values
      Group(L"数值 Values", {195, 202, 180, 68}),
      {PROGRESS_CLASSW, kProgress, kShown, 0, {203, 215, 164, 10}, L""},
      {TRACKBAR_CLASSW, kTrackbar, kTabStop | WS_GROUP | TBS_AUTOTICKS, 0, {203, 229, 164, 18}, L""},
      {L"SCROLLBAR", kScrollBar, kTabStop | SBS_HORZ, 0, {203, 251, 100, 10}, L""},
      {L"EDIT", kUpDownEdit, kField | ES_NUMBER, 0, {310, 250, 45, 12}, L""},
      {UPDOWN_CLASSW, kUpDown, kShown | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS, 0, {355, 250, 12, 12},
       L""},

      // Report list in a tab, tree, date and link
      {WC_TABCONTROLW, kPages, kTabStop | WS_GROUP, 0, {383, 7, 200, 130}, L""},
      {WC_LISTVIEWW, kListView, kTabStop | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL, 0,
       {390, 24, 186, 106}, L""},
      {WC_TREEVIEWW, kTreeView, kTabStop | WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
       0, {383, 142, 200, 90}, L""},
      {DATETIMEPICK_CLASSW, kDateTime, kTabStop | DTS_SHORTDATECENTURYFORMAT, 0, {383, 238, 95, 14}, L""},
      {WC_LINK, kLink, kTabStop, 0, {485, 240, 98, 10}, L"<a>帮助 Help</a> 和 and <a>关于 About</a>"},
  };
  return dialog;
}

}  // namespace

const DLGTEMPLATEW& GalleryTemplate() {
  static const DLGTEMPLATEW dialog = MakeTemplate();
  return dialog;
}

}  // namespace gallery
