// Dialogs of the alarms: the recent vehicle alarms pop-up.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

void RegisterAlarmResources() {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
  dialog.rect = {0, 0, 282, 170};
  dialog.fontFace = L"Tahoma";
  constexpr DWORD kList = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
  dialog.controls = {{WC_LISTVIEWW, 1612, kList, 0, {1, 20, 280, 140}, L""}};
  qw::RegisterDialogTemplate(469, dialog);
}
