// Dialogs of the camera side pane and its voice: the pane with its tab
// buttons, the call-status and voice sub-panes, the audio encoding chooser
// and the push-to-talk window.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

// The panes, the chooser and the push-to-talk window are built as templates in memory and
// registered under their IDs through RegisterVoiceResources, which must run before a window is
// created from them. Helpers supply the styles of the repeated controls. In the voice pane the
// order of the controls has a meaning beyond tabbing, because it decides which radio buttons
// exclude each other. Like all dialog templates, these are measured in units that depend on the
// font.
constexpr DWORD kVoiceChildStyle = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | DS_SETFONT;
// The sub-panes draw their picture under their transparent texts.
constexpr DWORD kVoiceSkinnedStyle = WS_CHILD | WS_CLIPSIBLINGS | DS_SETFONT;

// The font is more than looks: dialog units are derived from its character size, so the same
// rectangle gives another pixel size under another font.
qw::DialogTemplate VoiceDialog(DWORD style, qw::DialogUnitRect rect, const wchar_t* font = L"Tahoma") {
  qw::DialogTemplate dialog;
  dialog.style = style;
  dialog.rect = rect;
  dialog.fontFace = font;
  return dialog;
}

// The tab stop is always set; extra replaces only WS_VISIBLE. A caller passing WS_GROUP has to
// repeat WS_VISIBLE or the button starts hidden.
qw::DialogControl VoiceButton(int id, qw::DialogUnitRect rect, const wchar_t* text, DWORD extra = WS_VISIBLE) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW | WS_TABSTOP) | extra, 0, rect, text};
}

// Here extra adds to a style that is already visible. An automatic radio button clears the others
// of its group, and a group runs from one WS_GROUP control to the next.
qw::DialogControl VoiceRadio(int id, qw::DialogUnitRect rect, const wchar_t* text, DWORD extra = 0) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_AUTORADIOBUTTON | WS_TABSTOP | WS_VISIBLE) | extra, 0, rect, text};
}

qw::DialogControl CentredText(int id, qw::DialogUnitRect rect, const wchar_t* text) {
  return {L"STATIC", id, SS_CENTER | WS_VISIBLE, 0, rect, text};
}

// The tab buttons are placed by the pane at run time.
void RegisterCameraPane() {
  qw::DialogTemplate pane = VoiceDialog(kVoiceChildStyle, {0, 0, 177, 176});
  const struct {
    int id;
    const wchar_t* caption;
  } tabs[] = {{1004, L"系统"}, {1005, L"颜色"}, {1006, L"语音"}, {1007, L"云台"}, {1014, L"状态"}};
  // Five buttons 16 units wide stand at x 0, 16, 32, 48 and 64, and the call-status button follows
  // at 5 * 16 = 80. Another tab needs a higher loop bound and a shift of that button.
  for (int i = 0; i < 5; ++i) pane.controls.push_back(VoiceButton(tabs[i].id, {i * 16, 0, 16, 14}, tabs[i].caption));
  pane.controls.push_back(VoiceButton(1089, {80, 0, 50, 14}, L"呼叫状态"));
  qw::RegisterDialogTemplate(200, pane);

  qw::DialogTemplate callStatus = VoiceDialog(kVoiceSkinnedStyle, {0, 0, 189, 140});
  callStatus.controls = {CentredText(1479, {34, 61, 103, 8}, L"呼叫状态")};
  qw::RegisterDialogTemplate(374, callStatus);
}

void RegisterVoicePane() {
  qw::DialogTemplate voice = VoiceDialog(kVoiceSkinnedStyle, {0, 0, 164, 132});
  // WS_GROUP on 1337 opens the radio group, and 1338 and 1449 belong to it by following. The group
  // box has no WS_VISIBLE, yet its WS_GROUP still ends the group, so it must stay right after the
  // last radio button.
  voice.controls = {
      VoiceRadio(1337, {10, 8, 46, 10}, L"对讲", WS_GROUP),
      VoiceRadio(1338, {63, 8, 39, 10}, L"监听"),
      VoiceRadio(1449, {109, 8, 47, 10}, L"广播"),
      {L"BUTTON", -1, BS_GROUPBOX | WS_GROUP, 0, {4, 0, 156, 24}, L""},
      CentredText(1342, {10, 77, 128, 10}, L""),
      CentredText(1349, {10, 92, 141, 10}, L""),
      VoiceButton(1004, {44, 107, 70, 16}, L"停止", WS_VISIBLE | WS_GROUP),
  };
  qw::RegisterDialogTemplate(163, voice);
}

void RegisterAudioEncoderChooser() {
  qw::DialogTemplate chooser = VoiceDialog(WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT, {0, 0, 189, 107}, L"MS Shell Dlg");
  chooser.controls = {
      {L"STATIC", 1690, SS_LEFT | WS_VISIBLE, 0, {8, 48, 53, 8}, L"音频编码:"},
      {WC_COMBOBOXW, 1688, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, {62, 46, 97, 60}, L""},
      VoiceButton(IDOK, {62, 78, 61, 16}, L"确定"),
  };
  qw::RegisterDialogTemplate(485, chooser);
}

// The push-to-talk window: the control fills the band under the title bar,
// the login fields two to a row below it.
void RegisterPushToTalkWindow() {
  qw::DialogTemplate window = VoiceDialog(WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT, {0, 0, 404, 186});
  constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
  const struct {
    int label;
    const wchar_t* caption;
    int field;
    // The style of the first row is not used, since 1458 becomes a combo box with a style of its
    // own in the loop. Field IDs do not follow the row order, so look a field up by ID, not by
    // position.
    DWORD style;
  } rows[] = {
      {1460, L"COM", 1458, 0},
      {1461, L"波特率", 1006, kEdit | ES_NUMBER},
      {1463, L"IP", 1000, kEdit},
      {1462, L"端口", 1001, kEdit | ES_NUMBER},
      {1464, L"设备ID", 1002, kEdit | ES_NUMBER},
      {1465, L"密码", 1003, kEdit | ES_PASSWORD},
      {1466, L"设备别名", 1004, kEdit},
      {1467, L"群组ID", 1005, kEdit | ES_NUMBER},
  };
  for (int i = 0; i < 8; ++i) {
    // Even rows go left, odd rows right, and each pair moves down 19 units. Row 3 gets x = 1 * 196
    // + 12 = 208 and y = 66 + 1 * 19 = 85. The last pair starts at 123 and ends at 135, clear of
    // the text line at 144; a fifth pair would run into it.
    const int x = (i % 2) * 196 + 12;
    const int y = 66 + (i / 2) * 19;
    // The label sits 2 units lower than its field, which lines its text up with the text inside
    // the field's border.
    window.controls.push_back({L"STATIC", rows[i].label, SS_LEFT | WS_VISIBLE, 0, {x, y + 2, 56, 8}, rows[i].caption});
    if (rows[i].field == 1458) {
      window.controls.push_back({WC_COMBOBOXW, 1458, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0,
                                 {x + 60, y, 116, 120}, L""});
    } else {
      window.controls.push_back({L"EDIT", rows[i].field, rows[i].style, 0, {x + 60, y, 116, 12}, L""});
    }
  }
  window.controls.push_back(CentredText(1252, {12, 144, 380, 10}, L""));
  // These two are plain push buttons which the system draws, so the window needs no drawing code
  // for them, unlike the owner-drawn buttons above.
  window.controls.push_back({L"BUTTON", IDOK, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, {106, 160, 80, 16}, L"OK"});
  window.controls.push_back(
      {L"BUTTON", 1014, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, {200, 160, 98, 16}, L"加入临时组"});
  qw::RegisterDialogTemplate(353, window);
}

}  // namespace

void RegisterVoiceResources() {
  RegisterPushToTalkWindow();
  RegisterCameraPane();
  RegisterVoicePane();
  RegisterAudioEncoderChooser();
}
