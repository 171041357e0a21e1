// Dialogs of the live video windows: the video-grid pane, whose toolbar the
// pane makes itself.
#include <windows.h>

#include "ResourceSections.h"
#include "qw/Resources.h"

void RegisterVideoResources() {
  qw::DialogTemplate grid;
  grid.style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | DS_SETFONT;
  grid.rect = {0, 0, 400, 220};
  grid.fontFace = L"Tahoma";
  qw::RegisterDialogTemplate(148, grid);
}
