// Dialogs of the alarms: the recent vehicle alarms pop-up.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

// The event pane: its header buttons and check box, and the lists that its
// tab control shows one at a time (placed by the pane).
void RegisterEventPane() {
  qw::DialogTemplate pane;
  pane.style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | DS_SETFONT;
  pane.rect = {0, 0, 400, 100};
  pane.fontFace = L"Tahoma";
  for (int id : {1014, 1017, 1018}) {
    pane.controls.push_back({L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW) | WS_TABSTOP, 0, {0, 0, 44, 12}, L""});
  }
  pane.controls.push_back({L"BUTTON", 1401, BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP, 0, {0, 0, 60, 10}, L""});
  constexpr DWORD kReport = LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP;
  const struct {
    int id;
    DWORD style;
  } lists[] = {{1046, kReport | LVS_OWNERDATA | LVS_SINGLESEL}, {1232, kReport | LVS_OWNERDATA},
               {1043, kReport}, {1044, kReport}, {1045, kReport | LVS_SINGLESEL}, {1047, kReport | LVS_SINGLESEL},
               {1621, kReport | LVS_SINGLESEL}, {1625, kReport | LVS_SINGLESEL}};
  for (const auto& list : lists) pane.controls.push_back({WC_LISTVIEWW, list.id, list.style, 0, {0, 20, 400, 80}, L""});
  qw::RegisterDialogTemplate(173, pane);
}

}  // namespace

void RegisterAlarmResources() {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
  dialog.rect = {0, 0, 282, 170};
  dialog.fontFace = L"Tahoma";
  constexpr DWORD kList = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
  dialog.controls = {{WC_LISTVIEWW, 1612, kList, 0, {1, 20, 280, 140}, L""}};
  qw::RegisterDialogTemplate(469, dialog);

  RegisterEventPane();
}
