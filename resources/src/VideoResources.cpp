// Dialogs of the live video windows: the video-grid pane, whose toolbar the
// pane makes itself, and the small pop-ups of the cells and the toolbar:
// colour, overlay, volume, the cover question and the stream choice.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

// Each function below fills a qw::DialogTemplate or menu in memory and hands it to the qw registry
// under a numeric ID, the work a compiled resource script does elsewhere. The small helpers fix
// the window class and base style of a control, and their last argument adds the rest.
// RegisterVideoResources is the one entry point and has to run before a window is created from
// these IDs. Positions are in dialog units, and the order of a controls list is also the tab
// order.
constexpr DWORD kVideoPopupStyle = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
constexpr DWORD kVideoTab = WS_TABSTOP | WS_VISIBLE;

qw::DialogTemplate VideoDialog(DWORD style, qw::DialogUnitRect rect) {
  qw::DialogTemplate dialog;
  dialog.style = style;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

// Passing extra replaces the default WS_VISIBLE instead of adding to it, so a caller that wants a
// centred visible label has to name both flags. SS_LEFT is 0, which is why SS_CENTER can simply be
// added.
qw::DialogControl VideoLabel(int id, qw::DialogUnitRect rect, const wchar_t* text, DWORD extra = WS_VISIBLE) {
  return {L"STATIC", id, static_cast<DWORD>(SS_LEFT) | extra, 0, rect, text};
}

qw::DialogControl VideoEdit(int id, qw::DialogUnitRect rect, DWORD extra = kVideoTab) {
  return {L"EDIT", id, static_cast<DWORD>(ES_AUTOHSCROLL | WS_BORDER) | extra, 0, rect, L""};
}

// Not for check boxes: button types are values, not separate bits. BS_OWNERDRAW (0xB) combined
// with BS_AUTOCHECKBOX (0x3) stays 0xB, so the check boxes below are written out in full.
qw::DialogControl VideoButton(int id, qw::DialogUnitRect rect, const wchar_t* text, DWORD extra = kVideoTab) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW) | extra, 0, rect, text};
}

qw::DialogControl VideoSlider(int id, qw::DialogUnitRect rect, DWORD extra = kVideoTab) {
  return {TRACKBAR_CLASSW, id, static_cast<DWORD>(TBS_NOTICKS) | extra, 0, rect, L""};
}

// Four slider rows beside the icons the window draws at 45, 74, 103 and 132 pixels.
void RegisterColorDialog() {
  qw::DialogTemplate color = VideoDialog(kVideoPopupStyle, {0, 0, 176, 136});
  // The rows are 18 units apart to keep step with icons 29 pixels apart: with a font 13 pixels
  // high, 18 units are 18 * 13 / 8 = 29.25 pixels.
  constexpr int kRows[] = {27, 45, 63, 81};
  // Slider and edit IDs pair by index and are not consecutive, so row 1 is slider 1094 with edit
  // 1001. The three arrays and the loop bound must keep the same length.
  constexpr int kSliders[] = {1025, 1094, 1095, 1096};
  constexpr int kEdits[] = {1000, 1001, 1002, 1003};
  for (int i = 0; i < 4; ++i) {
    color.controls.push_back(VideoSlider(kSliders[i], {24, kRows[i], 112, 13}));
    color.controls.push_back(VideoEdit(kEdits[i], {140, kRows[i] + 1, 28, 11}, ES_READONLY | WS_VISIBLE));
  }
  // The fifth row lacks WS_VISIBLE and starts hidden. It shares its place with the button below:
  // the slider covers x 24 to 136, the button 63 to 113, so the two cannot be shown together as
  // laid out.
  color.controls.push_back(VideoSlider(1097, {24, 99, 112, 13}, WS_TABSTOP));
  color.controls.push_back(VideoEdit(1005, {140, 100, 28, 11}, ES_READONLY));
  color.controls.push_back(VideoButton(1004, {63, 100, 50, 14}, L"默认"));
  qw::RegisterDialogTemplate(473, color);
}

void RegisterOverlayDialog() {
  qw::DialogTemplate overlay = VideoDialog(kVideoPopupStyle, {0, 0, 156, 96});
  // ES_NUMBER refuses a typed minus sign, so X and Y are entered from zero up. Button 1005 has no
  // text and is owner-drawn: its face is whatever the window paints.
  overlay.controls = {
      {L"BUTTON", 1587, BS_AUTOCHECKBOX | kVideoTab, 0, {12, 24, 132, 10}, L"叠加车辆信息"},
      VideoLabel(-1, {12, 42, 36, 8}, L"X:"),
      VideoEdit(1632, {50, 40, 40, 12}, ES_NUMBER | kVideoTab),
      VideoLabel(-1, {12, 58, 36, 8}, L"Y:"),
      VideoEdit(1633, {50, 56, 40, 12}, ES_NUMBER | kVideoTab),
      VideoLabel(-1, {12, 74, 36, 8}, L"颜色:"),
      VideoButton(1005, {50, 72, 40, 12}, L""),
  };
  qw::RegisterDialogTemplate(474, overlay);
}

// The second slider and its labels stay hidden.
void RegisterVolumeDialog() {
  qw::DialogTemplate volume = VideoDialog(kVideoPopupStyle, {0, 0, 60, 132});
  // A vertical trackbar has its minimum at the top, the end labelled 100 here, so position and
  // volume run in opposite directions. The hidden slider and labels start at x 70, outside the
  // width of 60; showing them also needs a window at least 90 units wide.
  volume.controls = {
      VideoLabel(-1, {8, 22, 44, 8}, L"100", SS_CENTER | WS_VISIBLE),
      VideoSlider(1638, {20, 32, 20, 70}, TBS_VERT | TBS_BOTH | kVideoTab),
      VideoLabel(-1, {8, 102, 44, 8}, L"0", SS_CENTER | WS_VISIBLE),
      VideoEdit(1637, {14, 113, 32, 11}, ES_READONLY | ES_CENTER | WS_VISIBLE),
      VideoSlider(1094, {70, 32, 20, 70}, TBS_VERT),
      VideoLabel(-1, {70, 22, 20, 8}, L"100", SS_CENTER),
      VideoLabel(-1, {70, 102, 20, 8}, L"0", SS_CENTER),
  };
  qw::RegisterDialogTemplate(475, volume);
}

void RegisterCoverQuestion() {
  qw::DialogTemplate tip = VideoDialog(kVideoPopupStyle, {0, 0, 210, 92});
  // IDOK and IDCANCEL are the IDs under which the dialog manager reports Enter and Esc, so the
  // keys and the two buttons arrive as the same commands.
  tip.controls = {
      VideoLabel(1099, {12, 24, 186, 26}, L"是否替换预览窗口的焦点？"),
      {L"BUTTON", 1098, BS_AUTOCHECKBOX | kVideoTab, 0, {12, 52, 186, 10}, L"不再提示"},
      VideoButton(IDOK, {46, 70, 50, 14}, L"确定"),
      VideoButton(IDCANCEL, {114, 70, 50, 14}, L"取消"),
  };
  qw::RegisterDialogTemplate(179, tip);
}

void RegisterStreamChoice() {
  qw::DialogTemplate choice = VideoDialog(kVideoPopupStyle, {0, 0, 170, 96});
  // For a drop-down combo box the height in the template includes the opened list: the 60 units
  // below are mostly list, not the closed field.
  constexpr DWORD kDrop = CBS_DROPDOWNLIST | WS_VSCROLL | kVideoTab;
  // The style has no WS_CAPTION, so this is only the window's text; the system draws no title bar
  // from it.
  choice.caption = L"预览";
  choice.controls = {
      VideoLabel(1684, {14, 28, 48, 8}, L"数据类型:"),
      {WC_COMBOBOXW, 1686, kDrop, 0, {66, 26, 90, 60}, L""},
      VideoLabel(1685, {14, 48, 48, 8}, L"码流类型:"),
      {WC_COMBOBOXW, 1666, kDrop, 0, {66, 46, 90, 60}, L""},
      VideoButton(1014, {60, 72, 50, 14}, L"开始预览"),
      VideoButton(1089, {114, 72, 50, 14}, L"停止预览", WS_TABSTOP),
  };
  qw::RegisterDialogTemplate(481, choice);
}

// Polling per window: the list on the left, the tree to pick from on the right.
void RegisterViewManager() {
  qw::DialogTemplate manager = VideoDialog(kVideoPopupStyle, {0, 0, 330, 232});
  constexpr DWORD kDrop = CBS_DROPDOWNLIST | WS_VSCROLL | kVideoTab;
  constexpr DWORD kTree = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | kVideoTab;
  constexpr DWORD kList = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | kVideoTab;
  // UDS_AUTOBUDDY takes the control created just before the spin button as its partner. In the
  // list below 1410 must therefore directly follow edit 1432, or its numbers would go to another
  // control.
  constexpr DWORD kSpin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | WS_VISIBLE;
  // The label (15~300秒) only tells the range; a template cannot carry the limits of an up-down
  // control. The list and the tree keep their selection visible without focus, so it can still be
  // seen while the buttons between and below them are used.
  manager.controls = {
      VideoLabel(1028, {10, 26, 46, 8}, L"视频窗口"),
      {WC_COMBOBOXW, 1026, kDrop, 0, {58, 24, 86, 120}, L""},
      VideoLabel(1033, {176, 26, 46, 8}, L"预览类型"),
      {WC_COMBOBOXW, 1027, kDrop, 0, {226, 24, 94, 60}, L""},
      VideoLabel(1030, {10, 44, 46, 8}, L"轮询时长"),
      VideoEdit(1432, {58, 42, 40, 12}, ES_NUMBER | kVideoTab),
      {UPDOWN_CLASSW, 1410, kSpin, 0, {98, 42, 10, 12}, L""},
      VideoLabel(1032, {112, 44, 80, 8}, L"(15~300秒)"),
      VideoLabel(1031, {10, 62, 100, 8}, L"轮询列表"),
      {WC_LISTVIEWW, 1029, kList, 0, {10, 72, 160, 130}, L""},
      VideoButton(1004, {176, 110, 24, 14}, L"<<"),
      VideoButton(1005, {176, 130, 24, 14}, L">>"),
      {WC_TREEVIEWW, 1025, kTree, 0, {206, 62, 114, 160}, L""},
      VideoButton(1082, {40, 208, 44, 14}, L"上"),
      VideoButton(1014, {96, 208, 44, 14}, L"下"),
  };
  qw::RegisterDialogTemplate(153, manager);
}

// The toolbar's drop-down menus; the pane empties and fills each on opening.
void RegisterToolbarMenus() {
  const struct {
    UINT id;
    const wchar_t* text;
  } menus[] = {{32001, L"播放模式"}, {32002, L"显示比例"}, {32003, L"抓拍"}, {32004, L"开始"}, {32005, L"停止"}};
  for (const auto& menu : menus) {
    // The drop-down is the submenu at position 0 of each registered menu. The separator is only a
    // first entry, so that the submenu is not empty when it is registered.
    qw::RegisterMenuTemplate(menu.id, {{0, menu.text, MF_POPUP, {{0, L"", MF_SEPARATOR, {}}}}});
  }
}

}  // namespace

void RegisterVideoResources() {
  // The one WS_CHILD dialog here: it lives inside a parent window and is registered without
  // controls. WS_CLIPCHILDREN keeps its own painting off the windows later placed in it.
  qw::DialogTemplate grid = VideoDialog(WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | DS_SETFONT, {0, 0, 400, 220});
  qw::RegisterDialogTemplate(148, grid);
  RegisterColorDialog();
  RegisterOverlayDialog();
  RegisterVolumeDialog();
  RegisterCoverQuestion();
  RegisterStreamChoice();
  RegisterViewManager();
  RegisterToolbarMenus();
}
