// A visible top-level parent that records the notifications of its controls
// (copied while they are alive) and answers them from a table, on the manual
// clock with the mouse parked.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/Input.h"

struct Notification {
  UINT code = 0;
  NMTREEVIEWW tree{};  // filled for tree-view notifications that carry the record
  WORD key = 0;
  HWND from = nullptr;
  UINT_PTR id = 0;
};

class TreeFixture : public ::testing::Test {
 protected:
  static constexpr int kParentX = 100;
  static constexpr int kParentY = 100;

  void SetUp() override {
    Park();
    SetWindowPos(parent_.hwnd(), HWND_TOP, kParentX, kParentY, 400, 300, SWP_NOACTIVATE);
    parent_.SetHandler([this](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message != WM_NOTIFY) return std::nullopt;
      return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    });
    qt::PumpUntilIdle();
  }

  void TearDown() override {
    qt::PumpUntilIdle();
    Park();
  }

  // Moves the mouse away and lets any double-click time run out.
  void Park() {
    qw::InjectMouse(qw::MouseKind::Move, -5000, -5000);
    clock_.Advance(1000);
  }

  virtual LRESULT OnNotify(NMHDR* header) {
    Notification copy;
    copy.code = header->code;
    copy.from = header->hwndFrom;
    copy.id = header->idFrom;
    if (IsTreeRecord(header->code)) copy.tree = *reinterpret_cast<NMTREEVIEWW*>(header);
    if (header->code == TVN_KEYDOWN) copy.key = reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey;
    notifications_.push_back(copy);
    auto answer = answers_.find(header->code);
    return answer == answers_.end() ? 0 : answer->second;
  }

  static bool IsTreeRecord(UINT code) {
    return code == TVN_SELCHANGINGW || code == TVN_SELCHANGEDW || code == TVN_ITEMEXPANDINGW ||
           code == TVN_ITEMEXPANDEDW || code == TVN_DELETEITEMW || code == TVN_BEGINDRAGW ||
           code == TVN_BEGINRDRAGW;
  }

  std::vector<Notification> NotificationsOf(UINT code) const {
    std::vector<Notification> found;
    for (const Notification& n : notifications_) {
      if (n.code == code) found.push_back(n);
    }
    return found;
  }

  std::vector<UINT> Codes() const {
    std::vector<UINT> codes;
    for (const Notification& n : notifications_) codes.push_back(n.code);
    return codes;
  }

  void Click(POINT client, HWND window, qw::MouseKind down = qw::MouseKind::LeftDown,
             qw::MouseKind up = qw::MouseKind::LeftUp) {
    ClientToScreen(window, &client);
    qw::InjectMouse(down, client.x, client.y);
    qw::InjectMouse(up, client.x, client.y);
    qt::PumpUntilIdle();
  }

  void Key(UINT vk) {
    qw::InjectKey(vk, true);
    qw::InjectKey(vk, false);
    qt::PumpUntilIdle();
  }

  // Declared before the parent, so they outlive the controls it destroys.
  std::vector<Notification> notifications_;
  std::map<UINT, LRESULT> answers_;
  qt::ManualClock clock_;
  qt::MessageRecorder parent_{nullptr, WS_POPUP | WS_VISIBLE};
};

inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
