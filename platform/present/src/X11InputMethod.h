// The X input method (XIM) of the presenter: composed and input-method text
// (accented letters, Chinese) arrives as characters. Without an input method
// the lookup falls back to plain key translation.
#pragma once

#include <map>
#include <string>

struct _XDisplay;
struct _XIM;
struct _XIC;
union _XEvent;

namespace qw::present {

// What a key press gives: its key symbol (0: none, text only) and its text.
struct KeyLookup {
  unsigned long keysym = 0;
  std::wstring text;
};

class X11InputMethod {
 public:
  explicit X11InputMethod(_XDisplay* display);
  ~X11InputMethod();
  X11InputMethod(const X11InputMethod&) = delete;
  X11InputMethod& operator=(const X11InputMethod&) = delete;

  bool Open() const { return im_ != nullptr; }
  // Gives the window an input context; answers the X events the input method
  // needs besides the presenter's own (0 without an input method).
  long Attach(unsigned long window);
  void Detach(unsigned long window);
  void SetFocus(unsigned long window, bool focused);
  // True when the input method took the event (it is part of a composition).
  bool Filter(_XEvent& event);
  KeyLookup LookUpPress(_XEvent& keyPress);
  // Closes the method before the display closes; the destructor does it too.
  void Close();

 private:
  static void Destroyed(_XIM* im, char* self, char* unused);

  _XDisplay* display_;
  _XIM* im_ = nullptr;
  std::map<unsigned long, _XIC*> contexts_;
};

}  // namespace qw::present
