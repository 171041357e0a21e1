// Dialogs of the track replay: the local track file chooser.
#include <commctrl.h>
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

void RegisterTrackFileChooser() {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
  dialog.rect = {0, 0, 380, 240};
  dialog.fontFace = L"Tahoma";
  const DWORD button = static_cast<DWORD>(BS_OWNERDRAW) | WS_VISIBLE | WS_TABSTOP;
  dialog.controls = {
      {WC_LISTVIEWW, 1257, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 0,
       {6, 22, 368, 190}, L""},
      {L"BUTTON", 3, button, 0, {194, 220, 54, 14}, L""},
      {L"BUTTON", IDOK, button, 0, {254, 220, 54, 14}, L""},
      {L"BUTTON", IDCANCEL, button, 0, {314, 220, 54, 14}, L""},
  };
  qw::RegisterDialogTemplate(329, dialog);
}

}  // namespace

void RegisterTrackResources() { RegisterTrackFileChooser(); }
