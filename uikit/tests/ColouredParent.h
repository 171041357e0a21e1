// A parent window for control tests: it erases itself in one colour and
// records the notifications its controls send it.
#pragma once

#include <afxwin.h>

#include <vector>

class ColouredParent : public CWnd {
 public:
  struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };

  explicit ColouredParent(COLORREF colour) : colour_(colour) {}

  BOOL CreateAt(const CRect& rect, CWnd* owner) {
    return CreateEx(0, AfxRegisterWndClass(0), L"parent", WS_POPUP | WS_VISIBLE, rect, owner, 0);
  }
  size_t Count(UINT message, WPARAM wParam) const {
    size_t n = 0;
    for (const Received& r : received) n += r.message == message && r.wParam == wParam;
    return n;
  }

  std::vector<Received> received;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND || message == WM_HSCROLL || message >= WM_USER) {
      received.push_back({message, wParam, lParam});
    }
    if (message == WM_ERASEBKGND) {
      CRect client;
      GetClientRect(&client);
      CDC::FromHandle(reinterpret_cast<HDC>(wParam))->FillSolidRect(&client, colour_);
      return TRUE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  COLORREF colour_;
};
