// Dialogs of the camera side pane's sub-panes (PTZ and colour) and of the
// channel groups (the navigation pane's page and the new-group dialog).
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

constexpr DWORD kSubPaneStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_SETFONT;
constexpr DWORD kSubPaneTab = WS_TABSTOP | WS_VISIBLE;

qw::DialogTemplate SubPane(qw::DialogUnitRect rect) {
  qw::DialogTemplate dialog;
  dialog.style = kSubPaneStyle;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

// Reuses SubPane for the rectangle and font and then replaces the whole style. Adding WS_POPUP
// with |= would leave WS_CHILD set as well, and the two cannot be combined.
qw::DialogTemplate PanePopup(qw::DialogUnitRect rect) {
  qw::DialogTemplate dialog = SubPane(rect);
  dialog.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
  return dialog;
}

// The text is passed even though the parent paints the button; it stays the window text, which the
// painting code can read.
qw::DialogControl PaneButton(int id, qw::DialogUnitRect rect, const wchar_t* text) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW) | kSubPaneTab, 0, rect, text};
}

void RegisterPtzPane() {
  qw::DialogTemplate ptz = SubPane({0, 0, 154, 169});
  // Keeps id, place and text of a button on one row. The loop below pushes them in this order,
  // which is also the order Tab follows.
  const struct {
    int id;
    qw::DialogUnitRect rect;
    const wchar_t* text;
  } buttons[] = {
      {1082, {30, 12, 15, 14}, L"UP"},    {1014, {27, 46, 19, 14}, L"BOTTOM"}, {1024, {11, 28, 15, 14}, L"LEFT"},
      {1016, {47, 29, 19, 14}, L"RIGHT"}, {1025, {17, 16, 14, 14}, L"左上"},   {1017, {41, 17, 19, 14}, L"右上"},
      {1029, {17, 36, 14, 14}, L"左下"},  {1030, {41, 37, 19, 14}, L"右下"},   {1018, {83, 3, 19, 14}, L"-"},
      {1019, {125, 3, 19, 14}, L"+"},     {1020, {83, 30, 19, 14}, L"-"},      {1021, {125, 30, 19, 14}, L"+"},
      {1022, {83, 48, 19, 14}, L"-"},     {1023, {125, 48, 19, 14}, L"+"},     {1015, {27, 29, 19, 14}, L"CRUISE"},
      {1090, {83, 64, 21, 14}, L"Light"}, {1091, {123, 65, 22, 13}, L"Wiper"}, {1089, {69, 136, 15, 14}, L"调用"},
      {1095, {91, 135, 16, 14}, L"设置"}, {1096, {121, 135, 20, 14}, L"删除"},
  };
  for (const auto& button : buttons) ptz.controls.push_back(PaneButton(button.id, button.rect, button.text));
  ptz.controls.push_back({L"EDIT", 1000, static_cast<DWORD>(ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER) | kSubPaneTab, 0,
                          {12, 96, 34, 14}, L""});
  // UDS_SETBUDDYINT writes the number into a buddy edit, but without UDS_AUTOBUDDY none is chosen
  // automatically. The pane has to name the edit with UDM_SETBUDDY; the order of creation does not
  // pair them.
  ptz.controls.push_back({UPDOWN_CLASSW, 1348, static_cast<DWORD>(UDS_SETBUDDYINT | UDS_ARROWKEYS) | WS_VISIBLE, 0,
                          {53, 96, 11, 14}, L""});
  // These three labels have no WS_VISIBLE and start hidden.
  ptz.controls.push_back({L"STATIC", 1026, SS_LEFT, 0, {94, 10, 36, 8}, L"焦距"});
  ptz.controls.push_back({L"STATIC", 1027, SS_LEFT, 0, {94, 30, 36, 8}, L"光圈"});
  ptz.controls.push_back({L"STATIC", 1028, SS_LEFT, 0, {94, 52, 36, 8}, L"变倍"});
  qw::RegisterDialogTemplate(201, ptz);
}

// Five slider rows beside the icons the pane draws 29 pixels apart, with
// read-only value edits one unit higher, the default button below.
void RegisterColorPane() {
  qw::DialogTemplate color = SubPane({0, 0, 161, 148});
  // The three arrays are read with the same index, so a row must be added to or removed from all
  // of them. The edit ids skip 1004, which the default button uses.
  constexpr int kSliders[] = {1025, 1094, 1095, 1096, 1097};
  constexpr int kEdits[] = {1000, 1001, 1002, 1003, 1005};
  // The steps alternate between 17 and 16 units, 16.5 on average, because a spacing given in
  // pixels need not be a whole number of units.
  constexpr int kRows[] = {4, 21, 37, 54, 70};
  // The bound is written out and must match the array lengths. For i = 4 this gives slider 1097 at
  // y = 70 and edit 1005 at y = 69.
  for (int i = 0; i < 5; ++i) {
    const int y = kRows[i];
    color.controls.push_back(
        {TRACKBAR_CLASSW, kSliders[i], static_cast<DWORD>(TBS_NOTICKS) | kSubPaneTab, 0, {33, y, 96, 15}, L""});
    color.controls.push_back({L"EDIT", kEdits[i], static_cast<DWORD>(ES_READONLY | ES_AUTOHSCROLL | WS_BORDER) | WS_VISIBLE,
                              0, {130, y - 1, 18, 14}, L""});
  }
  color.controls.push_back(PaneButton(1004, {47, 114, 70, 14}, L"默认值"));
  qw::RegisterDialogTemplate(202, color);
}

// The tree starts 41 pixels down, under the two labels.
void RegisterChannelGroupPane() {
  qw::DialogTemplate pane = SubPane({0, 0, 150, 300});
  // Its labels are see-through: the pane paints under them.
  pane.style &= ~WS_CLIPCHILDREN;
  // The tree begins at 24 units and is 276 high, which fills the pane exactly to 300; moving its
  // top means changing its height too.
  pane.controls = {
      {L"STATIC", 1252, SS_LEFT | WS_VISIBLE, 0, {4, 3, 140, 8}, L"通道分组"},
      {L"STATIC", 1253, SS_LEFT | WS_VISIBLE, 0, {4, 13, 140, 8}, L"双击分组打开其通道"},
      {WC_TREEVIEWW, 1001,
       TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | kSubPaneTab, 0, {0, 24, 150, 276}, L""},
  };
  qw::RegisterDialogTemplate(248, pane);
}

void RegisterNewGroupDialog() {
  qw::DialogTemplate dialog = PanePopup({0, 0, 200, 92});
  constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | kSubPaneTab;
  // ES_NUMBER limits typing in 1001 to digits, and the range 20 to 300 appears here only as label
  // text. The buttons are 1004 and 1005, not IDOK and IDCANCEL, so Esc does not arrive as a click
  // on either.
  dialog.controls = {
      {L"STATIC", 1270, SS_RIGHT | WS_VISIBLE, 0, {6, 28, 56, 8}, L"分组名称:"},
      {L"EDIT", 1000, kEdit, 0, {66, 26, 124, 12}, L""},
      {L"STATIC", 1271, SS_RIGHT | WS_VISIBLE, 0, {6, 46, 56, 8}, L"轮询间隔:"},
      {L"EDIT", 1001, ES_NUMBER | kEdit, 0, {66, 44, 34, 12}, L""},
      {L"STATIC", 1067, SS_LEFT | WS_VISIBLE, 0, {104, 46, 34, 8}, L"秒"},
      {L"STATIC", 1066, SS_LEFT | WS_VISIBLE, 0, {140, 46, 54, 8}, L"(20 - 300) "},
      PaneButton(1004, {46, 66, 50, 14}, L"确定"),
      PaneButton(1005, {104, 66, 50, 14}, L"取消"),
  };
  qw::RegisterDialogTemplate(249, dialog);
}

// The vehicle tree on the left under its search box, the groups on the right,
// the move buttons between them.
void RegisterGroupConfigDialog() {
  qw::DialogTemplate dialog = PanePopup({0, 0, 330, 250});
  constexpr DWORD kTree = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | kSubPaneTab;
  // The trees are the same size and leave a gap from 150 to 180, in which the 20-wide move buttons
  // sit with 5 units on each side. 1592 and 1278 start hidden.
  dialog.controls = {
      {L"STATIC", 1225, SS_LEFT | WS_VISIBLE, 0, {10, 22, 130, 8}, L"车辆"},
      {L"STATIC", 1592, SS_LEFT, 0, {10, 32, 140, 14}, L""},
      {WC_TREEVIEWW, 1002, kTree, 0, {10, 48, 140, 190}, L""},
      PaneButton(1004, {155, 110, 20, 14}, L">>"),
      PaneButton(1005, {155, 130, 20, 14}, L"<<"),
      {L"STATIC", 1267, SS_LEFT | WS_VISIBLE, 0, {180, 22, 80, 8}, L"分组"},
      PaneButton(1006, {260, 30, 60, 14}, L"添加分组"),
      {WC_TREEVIEWW, 1268, kTree, 0, {180, 48, 140, 190}, L""},
      {L"STATIC", 1278, SS_LEFT, 0, {180, 240, 60, 8}, L"保存"},
  };
  qw::RegisterDialogTemplate(247, dialog);
}

}  // namespace

// The five templates have separate numbers and no step needs another, so the order is free.
void RegisterVideoPaneResources() {
  RegisterGroupConfigDialog();
  RegisterPtzPane();
  RegisterColorPane();
  RegisterChannelGroupPane();
  RegisterNewGroupDialog();
}
