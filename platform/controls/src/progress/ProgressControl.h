// The progress bar ("msctls_progress32"): a position in a range shown as a
// filled bar, in blocks unless smooth, or a moving block in marquee mode.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace qc {

class ProgressControl {
 public:
  ProgressControl(HWND hwnd, const CREATESTRUCTW* create);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  DWORD Style() const;
  LRESULT SetRange(int low, int high);
  LRESULT SetPos(long long pos);
  LRESULT StepIt();
  LRESULT GetRange(WPARAM wantLow, PBRANGE* range) const;
  LRESULT SetColor(COLORREF* slot, COLORREF color);
  LRESULT SetMarquee(bool on, UINT interval);
  void AdvanceMarquee();
  void Paint();
  void PaintBar(HDC dc, const RECT& inner);
  void PaintMarquee(HDC dc, const RECT& inner);

  HWND hwnd_;
  int low_ = 0;
  int high_ = 100;
  int pos_ = 0;
  int step_ = 10;
  UINT state_ = PBST_NORMAL;
  COLORREF barColor_ = CLR_DEFAULT;
  COLORREF backColor_ = CLR_DEFAULT;
  bool marquee_ = false;
  int marqueeOffset_ = 0;
};

}  // namespace qc
