// The properties and requests through which the presenter tells the window
// manager about a managed window (ICCCM and EWMH), and reads back its state.
#pragma once

#include <string>
#include <vector>

#include "WindowRole.h"
#include "X11Atoms.h"

union _XEvent;

namespace qw::present {

// What the window manager says of a managed window.
struct ManagerState {
  bool iconic = false;
  bool maximized = false;
};

class X11WindowProperties {
 public:
  X11WindowProperties(_XDisplay* display, const X11Atoms& atoms) : display_(display), atoms_(atoms) {}

  // Everything a managed window carries before it is first mapped: protocols,
  // hints, no decorations, its type, owner, states and identity.
  void SetUpManaged(unsigned long xid, const WindowIdentity& identity, unsigned long transientFor,
                    const std::vector<unsigned long>& states, bool iconic);
  // The type of an override-redirect window, for compositors.
  void SetType(unsigned long xid, WindowRole role);
  void SetTitle(unsigned long xid, const std::wstring& text);
  void SetIcons(unsigned long xid, HICON big, HICON small);

  // Requests to the window manager for a mapped window.
  void RequestState(unsigned long xid, bool add, unsigned long first, unsigned long second = 0);
  void RequestActivation(unsigned long xid);
  void RequestMoveResize(unsigned long xid, int rootX, int rootY, int direction);
  void AnswerPing(const _XEvent& ping);

  ManagerState ReadState(unsigned long xid) const;

 private:
  void SendToRoot(unsigned long xid, unsigned long type, const long (&data)[5]);

  _XDisplay* display_;
  const X11Atoms& atoms_;
};

}  // namespace qw::present
