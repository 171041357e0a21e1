// The hot-key control: shows the key combination typed into it ("Ctrl + Alt + A")
// and keeps it as a virtual key with HOTKEYF_* modifiers.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace qc {

class HotKeyState {
 public:
  HotKeyState(HWND hwnd, const CREATESTRUCTW* create);
  HotKeyState(const HotKeyState&) = delete;
  HotKeyState& operator=(const HotKeyState&) = delete;

  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // "Ctrl + Shift + Alt + Key" for the modifiers and key given; "None" when both are empty.
  static std::wstring Describe(BYTE modifiers, BYTE key);

 private:
  static BYTE HeldModifiers();
  BYTE ApplyRules(BYTE modifiers) const;
  void OnKeyDown(UINT key, LPARAM keyData);
  void OnKeyUp();
  void SetHotKey(BYTE key, BYTE modifiers);
  std::wstring ShownText() const;
  void OnPaint();
  void PlaceCaret();

  HWND hwnd_;
  BYTE key_ = 0;
  BYTE modifiers_ = 0;
  BYTE pendingModifiers_ = 0;  // held while no key has been pressed yet
  WORD invalidCombinations_ = 0;
  BYTE defaultModifiers_ = 0;
  HFONT font_ = nullptr;
  bool focused_ = false;
};

}  // namespace qc
