// The "BUTTON" class: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons.
#pragma once

#include <windows.h>

namespace qc {

class ButtonControl {
 public:
  ButtonControl(HWND hwnd, const CREATESTRUCTW* create);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  DWORD Style() const;
  UINT Type() const;
  bool IsCheckable() const;
  bool IsRadio() const;
  bool SendsDoubleClicks() const;
  UINT DialogCode() const;
  UINT StateBits() const;

  void SetCheck(WPARAM check);
  void SetPushed(bool pushed);
  void SetFocused(bool focused);
  LRESULT SetImage(WPARAM type, HANDLE image);
  LRESULT SetStyle(WPARAM style, bool redraw);
  void ButtonDown();
  void DoubleClick();
  void MouseMove(LPARAM lParam);
  void ButtonUp();
  void CaptureLost();
  void KeyDown(WPARAM key);
  void KeyUp(WPARAM key);
  // What a completed press does: the automatic types change their check,
  // then the parent hears BN_CLICKED.
  void Click();
  void UncheckOtherRadios();
  void Redraw(UINT action);
  void Paint();

  HWND hwnd_;
  UINT check_ = BST_UNCHECKED;
  bool pushed_ = false;
  bool focused_ = false;
  bool mouseHeld_ = false;
  bool spaceHeld_ = false;
  HFONT font_ = nullptr;
  HANDLE image_ = nullptr;
  UINT imageType_ = IMAGE_BITMAP;
};

}  // namespace qc
