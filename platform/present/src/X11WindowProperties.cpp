#include "X11WindowProperties.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>

#include <windows.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qw::present {
namespace {

constexpr long kMotifDecorations = 1L << 1;
constexpr long kSourceApplication = 1;

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string utf8(static_cast<size_t>(std::max(size, 0)), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
  }
  return utf8;
}

void SetLongs(Display* display, Window xid, Atom property, Atom type, const std::vector<unsigned long>& values) {
  XChangeProperty(display, xid, property, type, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

void SetUtf8(Display* display, Window xid, Atom property, Atom type, const std::string& text) {
  XChangeProperty(display, xid, property, type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

// WM_CLASS: the program's file name as instance, capitalised as class.
void SetClassHint(Display* display, Window xid) {
  std::string name = program_invocation_short_name;
  std::string className = name;
  if (!className.empty()) className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
  XClassHint hint{name.data(), className.data()};
  XSetClassHint(display, xid, &hint);
}

void SetProcess(Display* display, Window xid, Atom pidAtom) {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    char* hosts[] = {host};
    XTextProperty machine{};
    if (XStringListToTextProperty(hosts, 1, &machine)) {
      XSetWMClientMachine(display, xid, &machine);
      XFree(machine.value);
    }
  }
  SetLongs(display, xid, pidAtom, XA_CARDINAL, {static_cast<unsigned long>(getpid())});
}

// The program places its windows itself: the position and size it gives are
// the client window's own (static gravity), not the frame's.
void SetPlacementHints(Display* display, Window xid, bool iconic) {
  XSizeHints* size = XAllocSizeHints();
  size->flags = USPosition | USSize | PPosition | PSize | PWinGravity;
  size->win_gravity = StaticGravity;
  XSetWMNormalHints(display, xid, size);
  XFree(size);
  XWMHints* hints = XAllocWMHints();
  hints->flags = InputHint | StateHint;
  hints->input = True;
  hints->initial_state = iconic ? IconicState : NormalState;
  XSetWMHints(display, xid, hints);
  XFree(hints);
}

IconPixels ReadIcon(HICON icon) {
  IconPixels pixels;
  if (icon && !ReadIconArgb(icon, &pixels)) pixels = IconPixels{};
  return pixels;
}

}  // namespace

void X11WindowProperties::SetUpManaged(unsigned long xid, const WindowIdentity& identity, unsigned long transientFor,
                                       const std::vector<unsigned long>& states, bool iconic) {
  Atom protocols[] = {atoms_.wmDeleteWindow, atoms_.wmTakeFocus, atoms_.netWmPing};
  XSetWMProtocols(display_, xid, protocols, 3);
  SetPlacementHints(display_, xid, iconic);
  // The window system draws its own frames and captions.
  SetLongs(display_, xid, atoms_.motifHints, atoms_.motifHints, {kMotifDecorations, 0, 0, 0, 0});
  const WindowRole role = RoleOf(identity);
  SetLongs(display_, xid, atoms_.netWmWindowType, XA_ATOM,
           {role == WindowRole::Dialog ? atoms_.typeDialog : atoms_.typeNormal});
  if (transientFor) XSetTransientForHint(display_, xid, transientFor);
  SetLongs(display_, xid, atoms_.netWmState, XA_ATOM, states);
  SetClassHint(display_, xid);
  SetProcess(display_, xid, atoms_.netWmPid);
  SetTitle(xid, identity.text);
  SetIcons(xid, identity.bigIcon, identity.smallIcon);
}

void X11WindowProperties::SetType(unsigned long xid, WindowRole role) {
  const Atom type = role == WindowRole::PopupMenu  ? atoms_.typePopupMenu
                    : role == WindowRole::Tooltip ? atoms_.typeTooltip
                                                  : atoms_.typeDropdownMenu;
  SetLongs(display_, xid, atoms_.netWmWindowType, XA_ATOM, {type});
}

void X11WindowProperties::SetTitle(unsigned long xid, const std::wstring& text) {
  const std::string utf8 = Utf8(text);
  SetUtf8(display_, xid, atoms_.netWmName, atoms_.utf8String, utf8);
  SetUtf8(display_, xid, atoms_.netWmIconName, atoms_.utf8String, utf8);
  char* list[] = {const_cast<char*>(utf8.c_str())};
  XTextProperty legacy{};
  if (Xutf8TextListToTextProperty(display_, list, 1, XStdICCTextStyle, &legacy) >= Success) {
    XSetWMName(display_, xid, &legacy);
    XSetWMIconName(display_, xid, &legacy);
    XFree(legacy.value);
  }
}

void X11WindowProperties::SetIcons(unsigned long xid, HICON big, HICON small) {
  const std::vector<unsigned long> property = IconProperty({ReadIcon(big), ReadIcon(small)});
  if (property.empty()) {
    XDeleteProperty(display_, xid, atoms_.netWmIcon);
    return;
  }
  SetLongs(display_, xid, atoms_.netWmIcon, XA_CARDINAL, property);
}

void X11WindowProperties::RequestState(unsigned long xid, bool add, unsigned long first, unsigned long second) {
  SendToRoot(xid, atoms_.netWmState,
             {add ? 1L : 0L, static_cast<long>(first), static_cast<long>(second), kSourceApplication, 0});
}

void X11WindowProperties::RequestActivation(unsigned long xid) {
  SendToRoot(xid, atoms_.netActiveWindow, {kSourceApplication, CurrentTime, 0, 0, 0});
}

void X11WindowProperties::RequestMoveResize(unsigned long xid, int rootX, int rootY, int direction) {
  SendToRoot(xid, atoms_.netWmMoveResize, {rootX, rootY, direction, Button1, kSourceApplication});
}

void X11WindowProperties::AnswerPing(const XEvent& ping) {
  XEvent reply = ping;
  const Window root = DefaultRootWindow(display_);
  reply.xclient.window = root;
  XSendEvent(display_, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
}

ManagerState X11WindowProperties::ReadState(unsigned long xid) const {
  ManagerState state;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, xid, atoms_.wmState, 0, 2, False, atoms_.wmState, &type, &format, &count, &after,
                         &data) == Success && data && format == 32 && count >= 1) {
    state.iconic = reinterpret_cast<const unsigned long*>(data)[0] == IconicState;
  }
  if (data) XFree(data);
  data = nullptr;
  bool vertical = false, horizontal = false;
  if (XGetWindowProperty(display_, xid, atoms_.netWmState, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success && data && format == 32) {
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      vertical = vertical || atoms[i] == atoms_.stateMaximizedVert;
      horizontal = horizontal || atoms[i] == atoms_.stateMaximizedHorz;
    }
  }
  if (data) XFree(data);
  state.maximized = vertical && horizontal;
  return state;
}

void X11WindowProperties::SendToRoot(unsigned long xid, unsigned long type, const long (&data)[5]) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = xid;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
  const Window root = DefaultRootWindow(display_);
  XSendEvent(display_, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
}

}  // namespace qw::present
