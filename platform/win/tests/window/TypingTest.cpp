// Every key typed reaches the control being typed in: right after a window
// shows, right after a click moves the focus, and while other windows paint
// and run timers.
#include <cwctype>
#include <memory>
#include <string>

#include "WindowFixture.h"
#include "qt/MessageRecorder.h"
#include "qt/UiThread.h"

namespace {

// A control that takes the focus when clicked and keeps what is typed into it.
class TypedInto {
 public:
  TypedInto(HWND parent, int x) : control_(parent, WS_CHILD | WS_VISIBLE, x + 1) {
    SetWindowPos(control_.hwnd(), nullptr, x, 10, 80, 30, SWP_NOZORDER | SWP_NOACTIVATE);
    control_.SetHandler([](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_LBUTTONDOWN) SetFocus(hwnd);
      return std::nullopt;
    });
  }
  HWND hwnd() const { return control_.hwnd(); }
  std::wstring Text() const {
    std::wstring text;
    for (const auto& message : control_.MessagesOf(WM_CHAR)) text += static_cast<wchar_t>(message.wParam);
    return text;
  }

 private:
  qt::MessageRecorder control_;
};

void Type(const std::wstring& text) {
  for (const wchar_t character : text) {
    const UINT vk = static_cast<UINT>(std::towupper(character));
    qw::InjectKey(vk, true, 0, false, character);
    qw::InjectKey(vk, false);
  }
}

class TypingTest : public WindowFixture {
 protected:
  void TearDown() override {
    SetActiveWindow(nullptr);
    WindowFixture::TearDown();
  }

  qt::MessageRecorder window_{nullptr, WS_POPUP};
};

TEST_F(TypingTest, KeysTypedAsTheWindowShowsReachTheControlItFocusesWhenReady) {
  TypedInto field(window_.hwnd(), 10);
  constexpr UINT kReady = WM_APP + 7;
  window_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == kReady) SetFocus(field.hwnd());
    return std::nullopt;
  });
  SetWindowPos(window_.hwnd(), HWND_TOP, 0, 0, 300, 100, SWP_SHOWWINDOW);
  // The window finishes setting itself up from its queue, as a dialog does.
  PostMessageW(window_.hwnd(), kReady, 0, 0);
  Type(L"admin");
  qt::PumpUntilIdle();
  EXPECT_EQ(field.Text(), L"admin");
}

TEST_F(TypingTest, KeysTypedRightAfterAClickGoWhereTheClickPutsTheFocus) {
  TypedInto user(window_.hwnd(), 10);
  TypedInto password(window_.hwnd(), 100);
  SetWindowPos(window_.hwnd(), HWND_TOP, 0, 0, 300, 100, SWP_SHOWWINDOW);
  SetFocus(password.hwnd());
  qt::PumpUntilIdle();
  Click(20, 20);
  Type(L"admin");
  Click(110, 20);
  Type(L"secret");
  qt::PumpUntilIdle();
  EXPECT_EQ(user.Text(), L"admin");
  EXPECT_EQ(password.Text(), L"secret");
}

// Another thread's window repaints, moves, restacks and shows a child on
// every tick of its timer; a window of the typing thread does the same.
class Busy {
 public:
  explicit Busy(HWND window) : child_(window, WS_CHILD) {
    SetWindowPos(window, HWND_TOP, 400, 0, 200, 100, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    SetTimer(window, 1, 10, Tick);
  }

 private:
  static void CALLBACK Tick(HWND hwnd, UINT, UINT_PTR, DWORD) {
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    BringWindowToTop(hwnd);
    SetWindowPos(hwnd, nullptr, 400, 0, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
    if (HWND child = GetWindow(hwnd, GW_CHILD)) {
      ShowWindow(child, IsWindowVisible(child) ? SW_HIDE : SW_SHOW);
      BringWindowToTop(child);
    }
  }

  qt::MessageRecorder child_;
};

TEST_F(TypingTest, TheFocusStaysInTheEditWhileOtherWindowsRepaintAndRunTimers) {
  TypedInto text(window_.hwnd(), 10);
  SetWindowPos(window_.hwnd(), HWND_TOP, 0, 0, 300, 100, SWP_SHOWWINDOW);
  SetFocus(text.hwnd());
  qt::MessageRecorder sameThread{nullptr, WS_POPUP};
  Busy busyHere(sameThread.hwnd());
  qt::UiThread other;
  std::unique_ptr<qt::MessageRecorder> otherWindow;
  std::unique_ptr<Busy> busyThere;
  other.Run([&] {
    otherWindow = std::make_unique<qt::MessageRecorder>(nullptr, WS_POPUP);
    busyThere = std::make_unique<Busy>(otherWindow->hwnd());
  });
  const std::wstring sentence = L"Please return to depot 7";
  for (const wchar_t character : sentence) {
    Type(std::wstring(1, character));
    clock_.Advance(10);
    qt::PumpUntilIdle();
    other.Run([] {});
  }
  EXPECT_EQ(text.Text(), sentence);
  EXPECT_EQ(GetFocus(), text.hwnd());
  EXPECT_EQ(GetForegroundWindow(), window_.hwnd());
  other.Run([&] {
    busyThere.reset();
    otherWindow.reset();
  });
}

}  // namespace
