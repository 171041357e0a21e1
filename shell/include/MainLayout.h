// Geometry of the client-area container: the control pane on the left (or on
// the right in the title-bar template), the preview and the map panes above,
// the event pane below, by the main layout (0 video, 1 map, 2 video with map,
// 3 map with video).
#pragma once

#include <windows.h>

struct MainLayoutInput {
  RECT client;
  int layout;
  int titleBarTemplate;  // UI template 1
  int leftWidth;         // dragged width, else the configured one
  int eventHeight;       // dragged height, 0: the default
  int showEvent;         // [CLIENT_LAYOUT] ShowRealRun
  int splitterWidth;
};

struct MainLayoutResult {
  RECT control;
  RECT preview;  // empty when hidden
  RECT map;      // empty when hidden
  RECT event;    // empty when hidden
  int previewDetached;
};

// The event pane's height when nobody dragged it: H - 3 * ((H - 96) / 4) - 85.
int DefaultEventHeight(int clientHeight);
// The side pane of layouts 2 and 3: a quarter of the area, at least 284.
int SidePaneWidth(int areaWidth);
MainLayoutResult ComputeMainLayout(const MainLayoutInput& input);
