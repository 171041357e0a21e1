// A parent window that records the notifications of its tree controls and
// answers the ones a test sets answers for.
#pragma once

#include <afxcmn.h>

#include <map>
#include <utility>
#include <vector>

#include "UiKitFixture.h"
#include "qw/Input.h"

class NotifyParent : public CWnd {
 public:
  std::vector<UINT> codes;
  std::vector<std::pair<UINT, WPARAM>> messages;
  std::map<UINT, LRESULT> answers;
  NMTREEVIEWW beginDrag{};  // the last TVN_BEGINDRAGW

  std::vector<UINT> CodesOf(std::initializer_list<UINT> wanted) const {
    std::vector<UINT> found;
    for (UINT code : codes) {
      for (UINT w : wanted) {
        if (code == w) found.push_back(code);
      }
    }
    return found;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY) {
      const UINT code = reinterpret_cast<NMHDR*>(lParam)->code;
      codes.push_back(code);
      if (code == TVN_BEGINDRAGW) beginDrag = *reinterpret_cast<NMTREEVIEWW*>(lParam);
      const auto answer = answers.find(code);
      if (answer != answers.end()) return answer->second;
    }
    if (message >= WM_USER) messages.emplace_back(message, wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class TreeFixture : public UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), L"parent", WS_POPUP | WS_VISIBLE, 10, 10, 400, 400,
                                 nullptr, nullptr));
  }
  void TearDown() override {
    parent_.DestroyWindow();
    UiKitFixture::TearDown();
  }
  // A tree-view control of the parent, `rows` rows high plus `extra` pixels.
  HWND MakeTreeView(DWORD style, int height) {
    return ::CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 240, height, parent_.m_hWnd,
                             reinterpret_cast<HMENU>(1221), nullptr, nullptr);
  }

  NotifyParent parent_;
};

// The pointer rests on a point of a control as the program's loop delivers
// it: the control's pre-translation, which feeds its tooltip, sees each
// message first.
inline void RestOn(CWnd& control, CPoint point) {
  control.ClientToScreen(&point);
  qw::InjectMouse(qw::MouseKind::Move, point.x, point.y);
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.hwnd == control.m_hWnd && control.PreTranslateMessage(&msg)) continue;
    ::DispatchMessageW(&msg);
  }
  qt::PumpFor(1500);
}

// The text of the tooltip that shows, empty when none does.
inline CString ShownTip() {
  for (HWND tip = ::FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); tip;
       tip = ::FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
    if (!::IsWindowVisible(tip)) continue;
    wchar_t text[256] = {};
    ::GetWindowTextW(tip, text, 256);
    return text;
  }
  return CString();
}
