// Dialogs of the device tree: the navigation pane and the device tree pane.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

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
  constexpr DWORD kTreeStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_CHECKBOXES;
  dev.controls = {
      {WC_TREEVIEWW, 1001, kTreeStyle | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, {0, 14, 130, 299}, L""},
      {L"STATIC", 1594, SS_LEFT, 0, {1, 14, 129, 12}, L"Now Processing"},
  };
  qw::RegisterDialogTemplate(167, dev);
}
