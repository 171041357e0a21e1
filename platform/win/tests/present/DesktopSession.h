// A window manager (openbox) on a private Xvfb, and an X client that looks at
// the desktop and drives it as the operator and the desktop's own tools do:
// real pointer and key input (XTest), requests to the window manager, and
// the properties it and the presenter set.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "XvfbServer.h"

struct _XDisplay;

class DesktopSession {
 public:
  static bool Installed();
  // Starts Xvfb and the window manager and waits (bounded) until it manages the screen.
  DesktopSession();
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  bool Running() const { return display_ != nullptr && managerPid_ > 0; }
  const std::string& Display() const { return server_.Display(); }

  // Properties.
  std::vector<unsigned long> Longs(unsigned long window, const char* property) const;
  std::string Text(unsigned long window, const char* property) const;
  std::vector<std::string> AtomNames(unsigned long window, const char* property) const;
  std::vector<unsigned long> ClientList() const;
  bool OverrideRedirect(unsigned long window) const;
  int Depth(unsigned long window) const;
  // The window's bounding shape as {left, top, right, bottom} rectangles.
  std::vector<std::array<int, 4>> ShapeRectangles(unsigned long window) const;
  unsigned long FocusedWindow() const;
  // 0xAARRGGBB of a 32-bit window's pixel, as the server holds it.
  bool Pixel(unsigned long window, int x, int y, uint32_t* argb) const;
  bool ScreenshotPng(const char* path) const;

  // What a task bar or pager asks of the window manager.
  void RequestClose(unsigned long window) const;
  void RequestIconify(unsigned long window) const;
  void RequestActivate(unsigned long window) const;
  void RequestMove(unsigned long window, int x, int y) const;
  void RequestState(unsigned long window, bool add, const char* state1, const char* state2) const;
  // A plain window of another program, mapped for the window manager to manage.
  unsigned long AddForeignWindow(int x, int y);
  void RemoveWindow(unsigned long window) const;
  // Plays a compositing manager: owns the screen's _NET_WM_CM selection
  // through a window of its own while `running`.
  void SetCompositor(bool running);
  // A dock window that keeps `height` pixels at the bottom of the screen free.
  unsigned long AddBottomPanel(int height);

  // Real input.
  void MovePointer(int x, int y) const;
  void Button(bool press) const;
  void Click(int x, int y) const;
  void Key(unsigned long keysym) const;
  // The key pressed and released while `modifier` (a key symbol) is held.
  void KeyWith(unsigned long modifier, unsigned long keysym) const;
  // Counts the times another client (the window manager starting a move)
  // takes the pointer away from `window`, from now on.
  void WatchPointerGrabs(unsigned long window);
  int PointerGrabs() const { return grabs_; }
  // Counts the times the keyboard is given to `window`, from now on.
  void WatchFocus(unsigned long window);
  int FocusIns() const { return focusIns_; }

  // Waits for X events (bounded) until `done` holds, running `between` while waiting.
  bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& between = {}) const;

 private:
  void ManageFirstWindow() const;
  // Still a child of the root: the window manager has not framed it.
  bool Unframed(unsigned long window) const;
  unsigned long Intern(const char* name) const;
  void SendToRoot(unsigned long window, const char* type, const long (&data)[5]) const;

  XvfbServer server_;
  _XDisplay* display_ = nullptr;
  pid_t managerPid_ = -1;
  mutable int grabs_ = 0;
  mutable int focusIns_ = 0;
};
