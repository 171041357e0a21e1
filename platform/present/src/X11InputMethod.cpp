/*
 * Opens one X input method for the display and keeps one input context per window in contexts_, so
 * key presses can be turned into a key symbol and text. The presenter attaches a window after
 * creating it, passes events through Filter before handling them, and gives the remaining presses
 * to LookUpPress. The server may end the method at any moment through Destroyed; im_ is then null,
 * and presses take the plain translation path. Close has to run while the display connection is
 * still open.
 */
#include "X11InputMethod.h"

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qw::present {
namespace {

// Input methods serve the user's locale, while the program keeps the C
// locale for its own text handling: the user's character type is taken only
// while X opens the method, which keeps it from then on.
class UserCharacterLocale {
 public:
  UserCharacterLocale() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (!current || (std::strcmp(current, "C") != 0 && std::strcmp(current, "POSIX") != 0)) return;
    // The copy is needed because a later setlocale call may overwrite the string behind the
    // returned pointer. While previous_ is empty, Restore does nothing, so a locale the program
    // chose itself stays untouched.
    previous_ = current;
    if (!std::setlocale(LC_CTYPE, "") || !XSupportsLocale()) Restore();
  }
  ~UserCharacterLocale() { Restore(); }
  UserCharacterLocale(const UserCharacterLocale&) = delete;
  UserCharacterLocale& operator=(const UserCharacterLocale&) = delete;

 private:
  void Restore() {
    if (previous_.empty()) return;
    std::setlocale(LC_CTYPE, previous_.c_str());
    previous_.clear();
  }
  std::string previous_;
};

std::wstring FromUtf8(const char* bytes, int length) {
  if (length <= 0) return {};
  // The first call only measures. With an explicit length no terminator is counted: the two bytes
  // C3 A9 give a count of 1.
  const int count = MultiByteToWideChar(CP_UTF8, 0, bytes, length, nullptr, 0);
  std::wstring text(static_cast<size_t>(count > 0 ? count : 0), L'\0');
  if (count > 0) MultiByteToWideChar(CP_UTF8, 0, bytes, length, text.data(), count);
  return text;
}

KeyLookup PlainLookup(XKeyEvent& key) {
  char bytes[16];
  KeySym keysym = 0;
  const int length = XLookupString(&key, bytes, sizeof bytes, &keysym, nullptr);
  KeyLookup lookup{keysym, {}};
  // XLookupString gives Latin-1 text.
  for (int i = 0; i < length; ++i) lookup.text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i])));
  return lookup;
}

}  // namespace

X11InputMethod::X11InputMethod(Display* display) : display_(display) {
  UserCharacterLocale locale;
  // The empty string takes the modifiers from the user's XMODIFIERS; if they are refused, no
  // external input method is asked for.
  if (!XSetLocaleModifiers("")) XSetLocaleModifiers("@im=none");
  im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
  if (!im_) return;
  XIMCallback destroyed{reinterpret_cast<XPointer>(this), reinterpret_cast<XIMProc>(&X11InputMethod::Destroyed)};
  XSetIMValues(im_, XNDestroyCallback, &destroyed, nullptr);
}

X11InputMethod::~X11InputMethod() { Close(); }

void X11InputMethod::Close() {
  // Contexts belong to the method, so they go before XCloseIM. Clearing both members makes a
  // second Close, such as the destructor's, do nothing.
  for (const auto& [window, context] : contexts_) XDestroyIC(context);
  contexts_.clear();
  if (im_) XCloseIM(im_);
  im_ = nullptr;
}

void X11InputMethod::Destroyed(XIM, char* self, char*) {
  auto* method = reinterpret_cast<X11InputMethod*>(self);
  // The server went away: its contexts are gone with it.
  method->contexts_.clear();
  // A null im_ keeps Close from closing a method that no longer exists, and makes Attach and
  // Filter decline from now on.
  method->im_ = nullptr;
}

long X11InputMethod::Attach(unsigned long window) {
  if (!im_ || contexts_.count(window)) return 0;
  // With these styles the input method shows its composition itself, so no drawing callbacks are
  // needed here.
  XIC context = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                          XNFocusWindow, window, nullptr);
  if (!context) return 0;
  contexts_[window] = context;
  long filterEvents = 0;
  XGetICValues(context, XNFilterEvents, &filterEvents, nullptr);
  return filterEvents;
}

// Windows without a context are ignored, so the presenter can call this for each window it
// forgets.
void X11InputMethod::Detach(unsigned long window) {
  const auto it = contexts_.find(window);
  if (it == contexts_.end()) return;
  XDestroyIC(it->second);
  contexts_.erase(it);
}

void X11InputMethod::SetFocus(unsigned long window, bool focused) {
  const auto it = contexts_.find(window);
  if (it == contexts_.end()) return;
  if (focused) {
    XSetICFocus(it->second);
  } else {
    XUnsetICFocus(it->second);
  }
}

bool X11InputMethod::Filter(XEvent& event) { return im_ && XFilterEvent(&event, None); }

KeyLookup X11InputMethod::LookUpPress(XEvent& keyPress) {
  XKeyEvent& key = keyPress.xkey;
  const auto it = contexts_.find(key.window);
  if (it == contexts_.end()) return PlainLookup(key);
  std::vector<char> bytes(64);
  KeySym keysym = 0;
  Status status = 0;
  int length = Xutf8LookupString(it->second, &key, bytes.data(), static_cast<int>(bytes.size()), &keysym, &status);
  // On overflow the call returns the size it needs and leaves the text to be fetched again: 90
  // bytes of committed text grow the buffer from 64 to 90.
  if (status == XBufferOverflow) {
    bytes.resize(static_cast<size_t>(length));
    length = Xutf8LookupString(it->second, &key, bytes.data(), length, &keysym, &status);
  }
  KeyLookup lookup;
  // The status tells which outputs were set; a keysym of 0 tells the presenter that only text
  // came.
  if (status == XLookupKeySym || status == XLookupBoth) lookup.keysym = keysym;
  if (status == XLookupChars || status == XLookupBoth) lookup.text = FromUtf8(bytes.data(), length);
  return lookup;
}

}  // namespace qw::present
