// Dialogs of the device tree: the navigation pane, the device tree pane, the
// device status list and the all-devices list.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

// Builds the templates for dialogs 199, 167, 364 and 209 and hands each to
// qw::RegisterDialogTemplate. Pane supplies the child-window frame for the first three, while 209
// is a popup and so fills in its own style, rectangle and font.
qw::DialogTemplate Pane(qw::DialogUnitRect rect) {
  qw::DialogTemplate dialog;
  dialog.style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | DS_SETFONT;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

qw::DialogControl TabButton(int id, qw::DialogUnitRect rect) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW) | WS_TABSTOP | WS_VISIBLE, 0, rect, L""};
}

}  // namespace

void RegisterDevTreeResources() {
  qw::DialogTemplate nav = Pane({0, 0, 160, 320});
  nav.controls = {TabButton(1004, {3, 3, 44, 16}), TabButton(1005, {49, 3, 44, 16}), TabButton(1006, {95, 3, 44, 16})};
  qw::RegisterDialogTemplate(199, nav);
  qw::DialogTemplate dev = Pane({0, 0, 130, 313});
  // TVS_LINESATROOT is what gives top-level items their lines and expand buttons, and
  // TVS_SHOWSELALWAYS keeps the selection visible when focus leaves the tree.
  constexpr DWORD kTreeStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_CHECKBOXES;
  // The tree fills the pane below y 14 (14 + 299 = 313). Label 1594 overlaps its top and lacks
  // WS_VISIBLE, so it starts hidden.
  dev.controls = {
      {WC_TREEVIEWW, 1001, kTreeStyle | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, {0, 14, 130, 299}, L""},
      {L"STATIC", 1594, SS_LEFT, 0, {1, 14, 129, 12}, L"Now Processing"},
  };
  qw::RegisterDialogTemplate(167, dev);
  constexpr DWORD kList = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_TABSTOP | WS_VISIBLE;
  qw::DialogTemplate status = Pane({0, 0, 187, 100});
  status.controls = {{WC_LISTVIEWW, 1257, kList, 0, {0, 0, 187, 100}, L""}};
  qw::RegisterDialogTemplate(364, status);
  qw::DialogTemplate all;
  all.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
  all.rect = {0, 0, 469, 232};
  all.fontFace = L"Tahoma";
  all.controls = {{WC_LISTVIEWW, 1522, kList | WS_BORDER, 0, {1, 20, 467, 204}, L""}};
  qw::RegisterDialogTemplate(209, all);
}
