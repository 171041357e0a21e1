// Dialogs that name vehicles and show one device: the vehicle search box and
// its search pop-up, the device picker and the device information window; and
// the about window and the logo settings.
#include <commctrl.h>
#include <windows.h>

#include <initializer_list>
#include <utility>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

constexpr DWORD kTab = WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kList = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | kTab;

qw::DialogTemplate Dialog(DWORD style, qw::DialogUnitRect rect) {
  qw::DialogTemplate dialog;
  dialog.style = style | WS_CLIPCHILDREN | DS_SETFONT;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

qw::DialogControl Label(int id, qw::DialogUnitRect rect) { return {L"STATIC", id, SS_LEFT | WS_VISIBLE, 0, rect, L""}; }

qw::DialogControl Edit(int id, qw::DialogUnitRect rect, DWORD extra = 0) {
  return {L"EDIT", id, static_cast<DWORD>(ES_AUTOHSCROLL | WS_BORDER) | kTab | extra, 0, rect, L""};
}

qw::DialogControl Button(int id, qw::DialogUnitRect rect) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW) | kTab, 0, rect, L""};
}

qw::DialogControl Frame(int id, qw::DialogUnitRect rect) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_GROUPBOX) | WS_VISIBLE, 0, rect, L""};
}

void RegisterSearchBox() {
  qw::DialogTemplate box = Dialog(WS_CHILD | WS_CLIPSIBLINGS, {0, 0, 148, 14});
  box.controls = {{WC_COMBOBOXW, 1538, CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | kTab, 0,
                   {0, 0, 138, 120}, L""}};
  qw::RegisterDialogTemplate(394, box);

  qw::DialogTemplate search = Dialog(WS_POPUP, {0, 0, 383, 306});
  search.controls = {
      Frame(1561, {7, 20, 369, 68}),
      Label(1567, {16, 34, 56, 10}),     Edit(1004, {74, 32, 104, 12}),
      Label(1566, {200, 34, 56, 10}),    Edit(1003, {258, 32, 104, 12}),
      Label(1565, {16, 52, 56, 10}),     Edit(1002, {74, 50, 104, 12}),
      Label(1564, {200, 52, 56, 10}),    Edit(1001, {258, 50, 104, 12}),
      Label(1563, {16, 70, 56, 10}),     Edit(1000, {74, 68, 104, 12}),
      Button(1199, {258, 67, 56, 14}),
      Frame(1562, {7, 94, 369, 196}),
      {WC_LISTVIEWW, 1257, kList, 0, {13, 106, 357, 178}, L""},
  };
  qw::RegisterDialogTemplate(423, search);
}

void RegisterDevicePicker() {
  qw::DialogTemplate picker = Dialog(WS_POPUP, {0, 0, 197, 288});
  constexpr DWORD kTree = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | kTab;
  picker.controls = {
      Frame(1611, {5, 20, 187, 240}),
      {WC_COMBOBOXW, 1036, CBS_DROPDOWN, 0, {10, 30, 177, 14}, L""},
      {WC_TREEVIEWW, 1001, kTree, 0, {10, 48, 177, 206}, L""},
      Button(IDOK, {40, 264, 50, 14}),
      Button(IDCANCEL, {107, 264, 50, 14}),
  };
  qw::RegisterDialogTemplate(190, picker);
}

// Label and read-only edit pairs of the device information window, three to a row.
void AddPairs(qw::DialogTemplate& dialog, std::initializer_list<std::pair<int, int>> pairs, int top) {
  int index = 0;
  for (const auto& [label, edit] : pairs) {
    const int x = 12 + (index % 3) * 142;
    const int y = top + (index / 3) * 16;
    dialog.controls.push_back(Label(label, {x, y + 2, 50, 10}));
    dialog.controls.push_back(Edit(edit, {x + 52, y, 84, 12}, ES_READONLY));
    ++index;
  }
}

void RegisterDeviceInformation() {
  qw::DialogTemplate info = Dialog(WS_POPUP, {0, 0, 444, 361});
  info.controls = {Frame(1193, {5, 18, 434, 64}), Frame(1194, {5, 86, 434, 48}),
                   Frame(1174, {5, 138, 214, 48}), Frame(1175, {225, 138, 214, 48}),
                   Frame(1184, {5, 190, 214, 140}), Frame(1185, {225, 190, 214, 140})};
  AddPairs(info, {{1129, 1149}, {1150, 1134}, {1132, 1136}, {1137, 1138}, {1141, 1142}, {1143, 1144},
                  {1145, 1146}, {1147, 1148}, {1159, 1160}},
           30);
  AddPairs(info, {{1163, 1164}, {1165, 1166}, {1171, 1169}, {1172, 1173}, {1183, 1005}}, 98);
  info.controls.insert(info.controls.end(), {
      Label(1189, {12, 152, 60, 10}),
      {L"BUTTON", 1178, BS_AUTOCHECKBOX | WS_DISABLED, 0, {12, 150, 60, 12}, L""},
      Label(1179, {76, 152, 50, 10}), Edit(1001, {128, 150, 84, 12}, ES_READONLY),
      Label(1176, {12, 168, 62, 10}), Edit(1000, {76, 166, 136, 12}, ES_READONLY),
      Label(1190, {232, 152, 60, 10}),
      {L"BUTTON", 1180, BS_AUTOCHECKBOX | WS_DISABLED, 0, {232, 150, 60, 12}, L""},
      Label(1177, {232, 168, 62, 10}), Edit(1002, {296, 166, 136, 12}, ES_READONLY),
      {WC_LISTVIEWW, 1186, kList, 0, {10, 202, 204, 122}, L""},
      {WC_LISTVIEWW, 1187, kList, 0, {230, 202, 204, 122}, L""},
      Label(1170, {10, 338, 300, 10}),
      Button(1004, {384, 335, 50, 14}),
  });
  qw::RegisterDialogTemplate(208, info);
}

void RegisterAbout() {
  qw::DialogTemplate about = Dialog(WS_POPUP, {0, 0, 230, 118});
  about.controls = {
      Label(1077, {74, 28, 146, 12}),
      Label(1078, {74, 44, 146, 12}),
      Label(1079, {74, 60, 146, 12}),
      {WC_LINK, 1694, WS_VISIBLE | WS_TABSTOP, 0, {74, 76, 146, 12}, L""},
      Button(IDOK, {90, 96, 50, 14}),
  };
  qw::RegisterDialogTemplate(486, about);
}

// The client upgrade window: the notes page fills the frame 1376.
void RegisterUpgrade() {
  qw::DialogTemplate upgrade = Dialog(WS_POPUP, {0, 0, 360, 250});
  upgrade.controls = {
      {L"STATIC", 1376, SS_LEFT | WS_VISIBLE, 0, {6, 24, 348, 196}, L""},
      Button(IDOK, {230, 228, 58, 15}),
      Button(IDCANCEL, {296, 228, 58, 15}),
  };
  qw::RegisterDialogTemplate(157, upgrade);
}

void RegisterLogoSettings() {
  qw::DialogTemplate logo = Dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, {0, 0, 402, 320});
  constexpr DWORD kPreview = SS_NOTIFY | WS_BORDER | WS_VISIBLE;
  logo.controls = {
      Frame(1508, {7, 6, 388, 184}),
      Label(1037, {16, 22, 50, 10}),
      Edit(1000, {68, 20, 250, 12}, ES_READONLY),
      Button(1004, {324, 19, 62, 14}),
      {L"STATIC", 1509, kPreview, 0, {16, 40, 180, 108}, L""},
      {L"STATIC", 1510, kPreview, 0, {206, 40, 180, 108}, L""},
      Label(1515, {16, 152, 370, 10}),
      Label(1516, {16, 163, 370, 10}),
      Label(1517, {16, 174, 370, 10}),
      Frame(1514, {7, 196, 388, 92}),
      Label(1511, {16, 212, 50, 10}),
      Edit(1001, {68, 210, 250, 12}),
      Button(1090, {324, 209, 62, 14}),
      Label(1512, {16, 230, 50, 10}),
      {WC_COMBOBOXW, 1513, CBS_DROPDOWNLIST | WS_VSCROLL | kTab, 0, {68, 228, 100, 60}, L""},
      Label(1518, {16, 250, 370, 10}),
      Label(1527, {16, 262, 370, 10}),
      Button(1014, {170, 297, 62, 14}),
      {L"BUTTON", 1089, static_cast<DWORD>(BS_OWNERDRAW), 0, {240, 297, 62, 14}, L""},
  };
  qw::RegisterDialogTemplate(377, logo);
}

}  // namespace

void RegisterPickerResources() {
  RegisterLogoSettings();
  RegisterSearchBox();
  RegisterDevicePicker();
  RegisterDeviceInformation();
  RegisterAbout();
  RegisterUpgrade();
}
