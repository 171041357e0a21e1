// Ends every message tip of the thread with OK while it is up, from a thread
// timer that also fires inside the tips' own modal loops: tips that replies
// from the far end open at any moment.
#pragma once

#include <afxwin.h>

#include <vector>

#include "DlgMsgTip.h"

class TipCloser {
 public:
  TipCloser() : timer_(::SetTimer(nullptr, 0, 20, &TipCloser::OnTimer)) {
    Count() = 0;
    Texts().clear();
  }
  ~TipCloser() { ::KillTimer(nullptr, timer_); }
  TipCloser(const TipCloser&) = delete;
  TipCloser& operator=(const TipCloser&) = delete;

  // How many tips were ended.
  int Closed() const { return Count(); }
  // Their messages, in the order they came.
  const std::vector<CString>& Messages() const { return Texts(); }

 private:
  static int& Count() {
    static int count = 0;
    return count;
  }
  static std::vector<CString>& Texts() {
    static std::vector<CString> texts;
    return texts;
  }
  static HWND& LastTip() {
    static HWND last = nullptr;
    return last;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &TipCloser::Visit, 0);
  }
  static BOOL CALLBACK Visit(HWND hwnd, LPARAM) {
    const auto* tip = dynamic_cast<CDlgMsgTip*>(CWnd::FromHandlePermanent(hwnd));
    if (!::IsWindowVisible(hwnd) || tip == nullptr) return TRUE;
    if (LastTip() != hwnd) {
      ++Count();
      Texts().push_back(tip->GetMessage());
    }
    LastTip() = hwnd;
    ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
  }

  UINT_PTR timer_;
};
