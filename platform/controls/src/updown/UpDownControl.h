// The up-down control ("msctls_updown32"): two arrows that step a position
// in a range, ask the parent first (UDN_DELTAPOS), report the result
// (WM_VSCROLL / WM_HSCROLL) and can write it into a buddy window.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <vector>

namespace qc {

class UpDownControl {
 public:
  UpDownControl(HWND hwnd, const CREATESTRUCTW* create);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // A step from the keyboard of the buddy (UDS_ARROWKEYS).
  void StepFromKey(bool up);

 private:
  DWORD Style() const;
  bool IsHorizontal() const;
  int Low() const;
  int High() const;
  LRESULT SetBuddy(HWND buddy);
  void AlignToBuddy();
  void SetPos(int pos);
  int ReadPos(bool* error);
  void WriteBuddy();
  void Step(bool up, int increment);
  int CurrentIncrement() const;
  bool UpperHalf(LPARAM lParam) const;
  void ButtonDown(LPARAM lParam);
  void Repeat();
  void ButtonUp();
  void Paint();

  HWND hwnd_;
  HWND buddy_ = nullptr;
  int lower_ = 100;
  int upper_ = 0;
  int pos_ = 0;
  int base_ = 10;
  std::vector<UDACCEL> accels_{{0, 1}, {2, 5}, {5, 20}};
  bool held_ = false;
  bool heldUp_ = false;
  ULONGLONG heldSince_ = 0;
};

}  // namespace qc
