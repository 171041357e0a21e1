// Dialogs of the main window and its panes.
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

qw::DialogTemplate Pane(qw::DialogUnitRect rect, DWORD extra = 0) {
  qw::DialogTemplate dialog;
  dialog.style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | DS_SETFONT | extra;
  dialog.rect = rect;
  dialog.fontFace = L"Tahoma";
  return dialog;
}

qw::DialogControl PictureButton(int id, qw::DialogUnitRect rect, DWORD extra = WS_VISIBLE) {
  return {L"BUTTON", id, static_cast<DWORD>(BS_OWNERDRAW) | extra, 0, rect, L""};
}

// Tab buttons, window buttons and menu buttons; the bar places them itself.
void RegisterTopBar() {
  qw::DialogTemplate bar = Pane({0, 0, 600, 44});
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
  qw::RegisterDialogTemplate(261, bar);
}

// The bottom strip's pane buttons, and the status bar, which has no controls.
void RegisterBottomBars() {
  qw::DialogTemplate strip = Pane({0, 0, 605, 44});
  strip.controls = {
      PictureButton(1004, {30, 3, 10, 8}),
      PictureButton(1014, {380, 3, 10, 8}),
      PictureButton(1091, {570, 3, 10, 8}),
      PictureButton(1089, {300, 3, 10, 8}, 0),
  };
  qw::RegisterDialogTemplate(288, strip);
  qw::RegisterDialogTemplate(378, Pane({0, 0, 723, 29}));
}

}  // namespace

void RegisterShellResources() {
  qw::DialogTemplate main;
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
  // Navigation, preview, map manager and event panes.
  qw::RegisterDialogTemplate(199, Pane({0, 0, 160, 320}));
  qw::RegisterDialogTemplate(186, Pane({0, 0, 400, 220}));
  qw::RegisterDialogTemplate(310, Pane({0, 0, 400, 220}));
  qw::RegisterDialogTemplate(173, Pane({0, 0, 400, 100}));
}
