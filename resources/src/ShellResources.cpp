// Dialogs of the main window and its panes.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include <string>

#include "qw/ImageResources.h"
#include "qw/Paths.h"
#include "qw/Resources.h"

namespace {

// Base for the child windows: it sets style, rectangle and font and leaves the control list empty
// for the caller. The style has no WS_VISIBLE, so a pane starts hidden unless the code that
// creates it shows it. The rectangle is in dialog units, which scale with the font, not in pixels.
qw::DialogTemplate Pane(qw::DialogUnitRect rect, DWORD extra = 0) {
  qw::DialogTemplate dialog;
  // DS_SETFONT tells the dialog manager that the template carries a font, so it belongs with
  // fontFace below. The two clip styles keep a pane from painting over its own controls and over
  // panes that overlap it.
  dialog.style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | DS_SETFONT | extra;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

// The extra argument replaces the default and does not add to it: passing 0 drops WS_VISIBLE and
// gives a hidden button. BS_OWNERDRAW makes the parent window paint the button in WM_DRAWITEM, so
// without that handler nothing appears. The text is empty and there is no WS_TABSTOP, so Tab does
// not stop here.
qw::DialogControl PictureButton(int id, qw::DialogUnitRect rect, DWORD extra = WS_VISIBLE) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW) | extra, 0, rect, L""};
}

// Tab buttons, window buttons and menu buttons; the bar places them itself.
void RegisterTopBar() {
  qw::DialogTemplate bar = Pane({0, 0, 600, 44});
  // 1019 is the one button created hidden. Control ids need to be unique only within one template:
  // 1004 and 1014 stand here and again in the bottom strip, so a lookup has to go through the
  // right window.
  bar.controls = {
      PictureButton(1004, {200, 6, 40, 28}),     PictureButton(1360, {244, 6, 40, 28}),
      PictureButton(1361, {288, 6, 40, 28}),     PictureButton(1014, {332, 6, 40, 28}),
      PictureButton(1363, {376, 6, 40, 28}),     PictureButton(1019, {420, 6, 40, 28}, 0),
      PictureButton(1015, {480, 12, 12, 12}),    PictureButton(1097, {500, 12, 12, 12}),
      PictureButton(1092, {520, 12, 12, 12}),    PictureButton(1094, {540, 12, 12, 12}),
      PictureButton(1093, {560, 12, 12, 12}),    PictureButton(1005, {480, 30, 12, 12}),
      PictureButton(1016, {500, 30, 12, 12}),    PictureButton(1017, {520, 30, 12, 12}),
      PictureButton(1018, {540, 30, 12, 12}),
  };
  // The number is the key under which the template is registered. It must differ from those of the
  // other templates in all the resource sections, not just in this one.
  qw::RegisterDialogTemplate(261, bar);
}

// The bottom strip's pane buttons, and the status bar, which has no controls.
void RegisterBottomBars() {
  qw::DialogTemplate strip = Pane({0, 0, 605, 44});
  // 1089 gets 0 as its extra style and so starts hidden, while the other three are visible at
  // once.
  strip.controls = {
      PictureButton(1004, {30, 3, 10, 8}),
      PictureButton(1014, {380, 3, 10, 8}),
      PictureButton(1091, {570, 3, 10, 8}),
      PictureButton(1089, {300, 3, 10, 8}, 0),
  };
  qw::RegisterDialogTemplate(288, strip);
  qw::RegisterDialogTemplate(378, Pane({0, 0, 723, 29}));
}

// Unlike Pane this makes a top-level window. It has no WS_CAPTION and no border style, so Windows
// draws no title bar or frame, and a window built on it has to paint its own. It also starts
// hidden.
qw::DialogTemplate Popup(qw::DialogUnitRect rect) {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

// The fleet statistics window: ten tab buttons and the export button down
// the left, three lists of which one shows at a time.
void RegisterFleetStatistics() {
  qw::DialogTemplate dialog = Popup({0, 0, 531, 291});
  // The order of this array sets both the place from top to bottom and the Tab order, because the
  // controls are created in the order they are pushed.
  const int buttons[] = {1008, 1014, 1589, 1009, 1007, 1005, 1010, 1006, 1004, 1011, 1089};
  int y = 20;
  for (int id : buttons) {
    dialog.controls.push_back({L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP, 0,
                               {0, y, 60, 16}, L""});
    // The step equals the button height, so the buttons touch. The first lies at y = 20 and the
    // eleventh, 1089, at 20 + 10 * 16 = 180, ending at 196 of the 291 units. Change the height and
    // the step together.
    y += 16;
  }
  // WS_VISIBLE is left out on purpose of the layout: the three lists below share one rectangle,
  // and if they all started visible they would cover each other. The window has to show the one it
  // wants.
  constexpr DWORD kList = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP;
  for (int id : {1257, 1258, 1259}) dialog.controls.push_back({WC_LISTVIEWW, id, kList, 0, {62, 20, 466, 264}, L""});
  dialog.controls.push_back({L"STATIC", 1252, SS_CENTER, 0, {62, 4, 200, 12}, L""});
  qw::RegisterDialogTemplate(365, dialog);
}

// The hot-key window: the snapshot key's switch and combination.
void RegisterHotkeySet() {
  qw::DialogTemplate dialog;
  // This window uses the standard caption and close box instead of a painted frame. In normal
  // dialog handling the close box and Esc both arrive as IDCANCEL, the id of the hidden button
  // below.
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  dialog.rect = {0, 0, 230, 78};
  dialog.fontFace = L"Tahoma";
  const DWORD visible = WS_VISIBLE | WS_TABSTOP;
  // 1609 is the default push button, so Enter reports 1609 and not IDOK. The IDCANCEL button lacks
  // WS_VISIBLE and starts hidden. The hot-key class belongs to the common controls and must be
  // registered before the dialog is created, or its creation fails.
  dialog.controls = {
      {L"STATIC", 1252, SS_LEFT | WS_VISIBLE, 0, {10, 8, 210, 10}, L""},
      {L"BUTTON", 1410, BS_AUTOCHECKBOX | visible, 0, {10, 26, 70, 12}, L""},
      {L"msctls_hotkey32", 1542, WS_BORDER | visible, 0, {84, 25, 136, 13}, L""},
      {L"BUTTON", 1609, BS_DEFPUSHBUTTON | visible, 0, {170, 54, 50, 14}, L""},
      {L"BUTTON", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, {116, 54, 50, 14}, L""},
  };
  qw::RegisterDialogTemplate(405, dialog);
}

// The "processing" window of a device status request.
void RegisterDoDevStatus() {
  qw::DialogTemplate dialog;
  // DS_CENTER makes Windows centre the window, so the zero position in the rectangle below has no
  // effect; only its size counts.
  dialog.style = WS_POPUP | WS_BORDER | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  dialog.rect = {0, 0, 160, 62};
  dialog.fontFace = L"Tahoma";
  // The button carries IDCANCEL, so a click and the Esc key reach the dialog procedure as the same
  // command.
  dialog.controls = {
      {L"STATIC", 1110, SS_CENTER | WS_VISIBLE, 0, {10, 12, 140, 10}, L"正在处理....."},
      {L"BUTTON", IDCANCEL, static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP, 0, {55, 36, 50, 14}, L""},
  };
  qw::RegisterDialogTemplate(380, dialog);
}

// Text starts empty and is for the page to fill. As with PictureButton, extra replaces WS_VISIBLE:
// 0 hides the label, and WS_VISIBLE | WS_DISABLED, as for 1271 on the video page, shows it greyed.
qw::DialogControl PageLabel(int id, qw::DialogUnitRect rect, DWORD extra = WS_VISIBLE) {
  return {L"STATIC", id, static_cast<DWORD>(SS_LEFT) | extra, 0, rect, L""};
}

// The auto style flips the check mark on a click without help from the page. WS_VISIBLE is fixed
// here, so check boxes that start hidden are written out in full in the page tables.
qw::DialogControl PageCheck(int id, qw::DialogUnitRect rect) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_AUTOCHECKBOX) | WS_VISIBLE | WS_TABSTOP, 0, rect, L""};
}

// A caller that adds a style must repeat WS_VISIBLE: WS_VISIBLE | ES_NUMBER shows a digit field,
// while ES_NUMBER alone, as for 1624, creates it hidden. ES_NUMBER filters typing but not pasted
// text, so a reader of the field still has to check what it gets.
qw::DialogControl PageEdit(int id, qw::DialogUnitRect rect, DWORD extra = WS_VISIBLE) {
  return {L"EDIT", id, static_cast<DWORD>(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP) | extra, 0, rect, L""};
}

// The height of a drop-down combo box covers the opened list, while the closed box takes its
// height from the font. That is why a height of 100 fits rows that are only 18 units apart; a
// small height would leave no room for the list.
qw::DialogControl PageList(int id, qw::DialogUnitRect rect) {
  return {L"COMBOBOX", id, static_cast<DWORD>(CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP) | WS_VISIBLE, 0, rect, L""};
}

// The parameters page: lists, folder and numbers above, switches below; the
// I/O name row sits above the switches that move up when it is not shown.
void RegisterParameterPage() {
  qw::DialogTemplate page = Pane({0, 0, 410, 262});
  // 1001 is read-only, so its text can change only through the program. The buttons 1541, 1542 and
  // 1010 in the bottom row start hidden. The 410 by 262 page size is the same for the four
  // settings pages.
  page.controls = {
      PageLabel(1047, {16, 18, 70, 8}),    PageList(1039, {90, 16, 120, 100}),
      PageLabel(1057, {16, 36, 70, 8}),    PageList(1040, {90, 34, 120, 100}),
      PageLabel(1064, {16, 54, 70, 8}),    PageList(1041, {90, 52, 120, 100}),
      PageLabel(1567, {216, 54, 186, 8}),  PageLabel(1056, {16, 72, 70, 8}),
      PageEdit(1001, {90, 70, 240, 12}, WS_VISIBLE | ES_READONLY),
      PictureButton(1007, {336, 69, 60, 14}),
      PageLabel(1063, {16, 90, 70, 8}),    PageEdit(1002, {90, 88, 60, 12}, WS_VISIBLE | ES_NUMBER),
      PageLabel(1476, {156, 90, 246, 8}),  PageLabel(1066, {16, 108, 70, 8}),
      PageEdit(1004, {90, 106, 60, 12}, WS_VISIBLE | ES_NUMBER),
      PageLabel(1477, {156, 108, 246, 8}), PageCheck(1411, {16, 124, 300, 12}),
      PageLabel(1065, {16, 144, 70, 8}),   PageEdit(1003, {90, 142, 120, 12}),
      PageCheck(1410, {216, 142, 180, 12}), PageCheck(1416, {16, 160, 300, 12}),
      PageCheck(1412, {16, 176, 300, 12}), PageCheck(1414, {16, 192, 120, 12}),
      PageLabel(1579, {140, 194, 262, 8}), PageCheck(1413, {16, 208, 300, 12}),
      PageCheck(1415, {16, 224, 300, 12}), PictureButton(1541, {16, 240, 50, 14}, 0),
      PictureButton(1542, {70, 240, 50, 14}, 0), PictureButton(1010, {124, 240, 50, 14}, 0),
      PictureButton(1051, {346, 240, 50, 14}),
  };
  qw::RegisterDialogTemplate(397, page);
}

// The other page: the temperature unit and the left pane's width.
void RegisterOtherPage() {
  qw::DialogTemplate page = Pane({0, 0, 410, 262});
  // Only the unit row and button 1621 start visible. The width row, 1623 and 1624, and button 1660
  // have no WS_VISIBLE and stay hidden until the page shows them.
  page.controls = {
      PageLabel(1622, {16, 18, 80, 8}),         PageList(1598, {100, 16, 80, 60}),
      PageLabel(1623, {16, 38, 80, 8}, 0),      PageEdit(1624, {100, 36, 60, 12}, ES_NUMBER),
      PictureButton(1660, {16, 240, 70, 14}, 0), PictureButton(1621, {346, 240, 50, 14}),
  };
  qw::RegisterDialogTemplate(472, page);
}

// The settings pop-up, the system-setup pane, the page container and its
// tab strip; the pages are the templates of their own windows.
void RegisterSettingsHosts() {
  // 396 and 408 have the same size, one as a pop-up and one as a child pane, so a layout made for
  // 480 by 298 units fits either.
  qw::RegisterDialogTemplate(396, Popup({0, 0, 480, 298}));
  qw::RegisterDialogTemplate(408, Pane({0, 0, 480, 298}));
  // DS_CONTROL lets a dialog live inside another dialog: Tab then moves through its controls along
  // with those of the parent. Without it the keyboard would treat the container as one closed
  // window.
  qw::RegisterDialogTemplate(402, Pane({0, 0, 480, 270}, DS_CONTROL));
  qw::RegisterDialogTemplate(407, Pane({0, 0, 75, 211}, DS_CONTROL));
  RegisterParameterPage();
  RegisterOtherPage();
}


// The program's icons and bitmaps are files "res/<id>.ico" and "res/<id>.bmp"
// in the program folder.
void RegisterIcons() {
  // This call only installs the callback. The path is worked out each time an image is asked for,
  // and since the lambda captures nothing it depends on no object that could go away first.
  qw::SetImageResourceResolver([](HINSTANCE, LPCWSTR name, UINT type) -> std::wstring {
    const ULONG_PTR id = reinterpret_cast<ULONG_PTR>(name);
    // A numeric resource name is a small integer stored in the pointer itself, so its bits above
    // the low 16 are zero. Anything else is a pointer to a real string, which has no number to
    // look up, and gets an empty path.
    if ((id >> 16) != 0) return {};
    // Number and type must match together: 386 asked for as an icon gives "386.ico", but 386 asked
    // for as a bitmap gives an empty path. A new image needs its number added here as well as its
    // file.
    const bool icon = type == IMAGE_ICON && (id == 128 || id == 158 || (id >= 385 && id <= 388) || id == 416);
    const bool bitmap = type == IMAGE_BITMAP && (id == 139 || id == 389 || id == 390);
    if (!icon && !bitmap) return {};
    // Here exactly one of the two flags is true, so testing icon is enough to pick the extension.
    // The path is joined as UTF-8 and converted once at the end; bitmap 389 becomes the program
    // folder plus "/res/389.bmp". Whether the file exists is not checked.
    return qw::Utf8ToWide(qw::ProgramFolder() + "/res/" + std::to_string(id) + (icon ? ".ico" : ".bmp"));
  });
}

// The video page: the stream and buffer rows, four close-time rows with their
// hints, the best-view and snapshot lists, then the switches.
void RegisterVideoPage() {
  qw::DialogTemplate page = Pane({0, 0, 410, 262});
  // Two rows hold alternatives in the same place. At y = 18 the hidden 1054 and 1053 lie under
  // 1058 and 1062, and at y = 54 the hidden 1272, 1273 and 1067 lie under 1261, 1262 and 1263.
  // Showing one set means hiding the other. 1053 is written out because PageList would make it
  // visible.
  page.controls = {
      PageLabel(1054, {16, 18, 110, 8}, 0),  {L"COMBOBOX", 1053, static_cast<DWORD>(CBS_DROPDOWNLIST | WS_VSCROLL), 0, {130, 16, 90, 60}, L""},
      PageLabel(1058, {16, 18, 110, 8}),     PageList(1062, {130, 16, 90, 60}),
      PageLabel(1059, {16, 36, 110, 8}),     PageEdit(1003, {130, 34, 30, 12}, WS_VISIBLE | ES_NUMBER),
      {L"STATIC", 1069, static_cast<DWORD>(SS_CENTER) | WS_VISIBLE, 0, {160, 36, 10, 8}, L"-"},      PageEdit(1005, {170, 34, 30, 12}, WS_VISIBLE | ES_NUMBER),
      PageLabel(1060, {204, 36, 30, 8}),     PageLabel(1068, {236, 36, 60, 8}),
      PageLabel(1272, {16, 54, 110, 8}, 0),  PageEdit(1273, {130, 52, 30, 12}, ES_NUMBER),
      PageLabel(1067, {164, 54, 30, 8}, 0),
      PageLabel(1261, {16, 54, 110, 8}),     PageList(1262, {130, 52, 90, 120}),
      PageLabel(1263, {226, 54, 176, 8}),    PageLabel(1258, {16, 72, 110, 8}),
      PageList(1542, {130, 70, 90, 120}),    PageLabel(1260, {226, 72, 176, 8}),
      PageLabel(1255, {16, 90, 110, 8}),     PageList(1543, {130, 88, 90, 120}),
      PageLabel(1257, {226, 90, 176, 8}),    PageLabel(1259, {16, 108, 110, 8}),
      PageList(1545, {130, 106, 90, 120}),   PageLabel(1264, {226, 108, 176, 8}),
      PageLabel(1256, {16, 126, 110, 8}),    PageList(1544, {130, 124, 90, 60}),
      PageLabel(1265, {16, 144, 110, 8}),    PageList(1548, {130, 142, 90, 60}),
      PageCheck(1071, {16, 160, 200, 12}),   PageLabel(1271, {220, 162, 182, 8}, WS_VISIBLE | WS_DISABLED),
      PageCheck(1072, {16, 176, 300, 12}),   PageCheck(1410, {16, 192, 300, 12}),
      PageCheck(1411, {16, 208, 300, 12}),   PageCheck(1546, {16, 224, 180, 12}),
      PageCheck(1587, {16, 224, 300, 12}),
      {L"BUTTON", 1414, static_cast<DWORD>(BS_AUTOCHECKBOX), 0, {200, 240, 60, 12}, L""},
      {L"BUTTON", 1547, static_cast<DWORD>(BS_AUTOCHECKBOX), 0, {264, 240, 60, 12}, L""},
      PictureButton(1051, {346, 240, 50, 14}),
  };
  qw::RegisterDialogTemplate(398, page);
}

// A multi-line edit in a box one line high. It has no ES_AUTOHSCROLL, so a long address wraps and
// scrolls down instead of sideways. ES_WANTRETURN is absent too, so in a dialog Enter goes to the
// default button and does not add a line.
qw::DialogControl ServerEdit(int id, qw::DialogUnitRect rect) {
  return {L"EDIT", id, static_cast<DWORD>(ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP) | WS_VISIBLE, 0,
          rect, L""};
}

// The map page: type, unit, correction, engine and load mode, then the tile
// servers that only some map types show.
void RegisterMapPage() {
  qw::DialogTemplate page = Pane({0, 0, 410, 262});
  // The check boxes 1070 and 1072 share one rectangle and only 1070 starts visible. The bottom row
  // does the same with two hidden choices, 1057 with 1665 and the hint 1591. Ids change meaning
  // between pages: 1053 is a label here but a combo box on the video page.
  page.controls = {
      PageLabel(1049, {16, 18, 110, 8}),    PageList(1050, {130, 16, 120, 120}),
      PageLabel(1226, {16, 36, 110, 8}),    PageList(1227, {130, 34, 120, 60}),
      PageCheck(1070, {16, 52, 300, 12}),
      {L"BUTTON", 1072, static_cast<DWORD>(BS_AUTOCHECKBOX), 0, {16, 52, 300, 12}, L""},
      PageLabel(1052, {16, 72, 110, 8}),    PageList(1055, {130, 70, 120, 60}),
      PageLabel(1053, {16, 90, 110, 8}),    PageList(1056, {130, 88, 120, 60}),
      PageLabel(1058, {16, 108, 110, 8}),   ServerEdit(1666, {130, 106, 260, 12}),
      PageLabel(1054, {16, 124, 110, 8}),   ServerEdit(1664, {130, 122, 260, 12}),
      PageLabel(1059, {16, 142, 200, 8}),   PageLabel(1060, {28, 156, 98, 8}),
      ServerEdit(1667, {130, 154, 260, 12}), PageLabel(1061, {28, 172, 98, 8}),
      ServerEdit(1668, {130, 170, 260, 12}), PageLabel(1062, {16, 188, 200, 8}),
      PageLabel(1063, {28, 202, 98, 8}),    ServerEdit(1669, {130, 200, 260, 12}),
      PageLabel(1064, {28, 218, 98, 8}),    ServerEdit(1670, {130, 216, 260, 12}),
      PageLabel(1057, {16, 240, 80, 8}, 0), PageEdit(1665, {100, 238, 100, 12}, 0),
      PageLabel(1591, {16, 240, 200, 8}, 0), PictureButton(1051, {346, 240, 50, 14}),
  };
  qw::RegisterDialogTemplate(399, page);
}

// The other-settings pop-up: three groups of picture buttons with a caption
// below each; the buttons take the size of their pictures.
void RegisterOtherSetPopup() {
  qw::DialogTemplate popup = Popup({0, 0, 340, 98});
  // Takes the x of the button, not of the caption, so that both can be given the same number.
  auto caption = [](int id, int x) {
    // The caption is 60 wide and a button 36, so starting 12 to the left lines up their centres.
    // For x = 80 the caption runs from 68 to 128 and the button from 80 to 116, both centred on
    // 98.
    return qw::DialogControl{L"STATIC", id, static_cast<DWORD>(SS_CENTER) | WS_VISIBLE, 0, {x - 12, 78, 60, 8}, L""};
  };
  // 1009 and 1008 take the same place over caption 1612; 1008 starts hidden, so the two can be
  // swapped without moving anything.
  popup.controls = {
      PageLabel(1370, {18, 24, 100, 8}),       PageLabel(1371, {154, 24, 100, 8}),
      PageLabel(1372, {290, 24, 44, 8}),       PictureButton(1004, {18, 38, 36, 36}),
      PictureButton(1007, {80, 38, 36, 36}),   PictureButton(1347, {154, 38, 36, 36}),
      PictureButton(1005, {216, 38, 36, 36}),  PictureButton(1009, {290, 38, 36, 36}),
      PictureButton(1008, {290, 38, 36, 36}, 0), caption(1608, 18), caption(1609, 80),
      caption(1610, 154),                       caption(1611, 216), caption(1612, 290),
  };
  qw::RegisterDialogTemplate(282, popup);
}

}  // namespace

// Each step registers templates under its own numbers and reads nothing that another step left
// behind, so the order of the calls is free.
void RegisterShellResources() {
  RegisterIcons();
  qw::DialogTemplate main;
  // The style has no WS_CAPTION, so this text shows in no title bar, but it is still the window's
  // text, which the taskbar and window searches use.
  main.caption = L"QorviClient";
  main.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
  main.rect = {0, 0, 640, 400};
  main.fontFace = L"Tahoma";
  qw::RegisterDialogTemplate(102, main);
  // Client-area container, control pane, top and bottom bars, status bar.
  qw::RegisterDialogTemplate(197, Pane({0, 0, 600, 320}));
  qw::RegisterDialogTemplate(132, Pane({0, 0, 160, 320}));
  RegisterTopBar();
  RegisterBottomBars();
  // Preview, map manager and event panes.
  qw::RegisterDialogTemplate(186, Pane({0, 0, 400, 220}));
  qw::RegisterDialogTemplate(310, Pane({0, 0, 400, 220}));
  // The map pane: the map library makes its window inside the container 1038.
  qw::DialogTemplate mapPane = Pane({0, 0, 400, 220});
  // The static fills the pane from edge to edge. SS_NOTIFY makes it take mouse input itself; a
  // plain static lets clicks fall through to the window behind it.
  mapPane.controls = {{L"STATIC", 1038, WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, {0, 0, 400, 220}, L""}};
  qw::RegisterDialogTemplate(198, mapPane);
  RegisterDoDevStatus();
  RegisterHotkeySet();
  RegisterFleetStatistics();
  RegisterSettingsHosts();

  RegisterVideoPage();
  RegisterMapPage();
  RegisterOtherSetPopup();
}
