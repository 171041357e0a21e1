// An independent X client that looks at a display as a user would: which
// windows are mapped where, which pixels they show, and clicks on them.
#pragma once

#include <cstdint>
#include <vector>

struct _XDisplay;

namespace qw {

struct ProbedWindow {
  unsigned long id;
  int x;
  int y;
  int width;
  int height;
  bool viewable;
};

class X11Probe {
 public:
  // Null `displayName` means DISPLAY.
  explicit X11Probe(const char* displayName = nullptr);
  ~X11Probe();
  X11Probe(const X11Probe&) = delete;
  X11Probe& operator=(const X11Probe&) = delete;

  bool Connected() const { return display_ != nullptr; }
  // The children of the root window, bottom to top.
  std::vector<ProbedWindow> TopLevelWindows() const;
  // 0x00RRGGBB, or false when the point is outside the window.
  bool Pixel(unsigned long window, int x, int y, uint32_t* rgb) const;
  // What the screen shows at (x, y): windows stacked and shaped as they are.
  bool ScreenPixel(int x, int y, uint32_t* rgb) const;
  // A left click at (x, y) in the window, sent as synthetic press and release events.
  bool SendClick(unsigned long window, int x, int y) const;
  // A key press and release of the key symbol, sent as synthetic events; a
  // symbol the keyboard lacks is first given a free key code.
  bool SendKey(unsigned long window, unsigned long keysym) const;

 private:
  bool SendButton(unsigned long window, int x, int y, bool press) const;
  unsigned int KeyCodeFor(unsigned long keysym) const;

  _XDisplay* display_ = nullptr;
};

}  // namespace qw
