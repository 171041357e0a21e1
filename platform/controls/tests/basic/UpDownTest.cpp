/*
 * Tests the up-down control together with its buddy, a static whose text shows the position. SetUp
 * attaches the pair with a range of 0 to 1200; tests then step it with arrow clicks, keys or a
 * held button and compare the position, the buddy's text and the messages at the parent. A step
 * first asks the parent with UDN_DELTAPOS, then changes the position and the text. Two tests
 * create a further control of their own, for the default range and for arrow keys.
 */
#include <optional>
#include <string>

#include "BasicFixture.h"

namespace {

class UpDownTest : public BasicFixture {
 protected:
  // The buddy has to exist before UDM_SETBUDDY can name it. The range is set because the default
  // one runs from 100 down to 0. The last line drops the messages of this set-up from the record.
  void SetUp() override {
    BasicFixture::SetUp();
    buddy_ = Make(WC_STATICW, SS_LEFT, 1, RECT{10, 10, 110, 40}, L"0");
    // Created with a height of 0: on attaching, UDS_ALIGNRIGHT makes it take its place and height
    // from the buddy, while the width of 16 stays.
    updown_ = Make(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 2, RECT{0, 0, 16, 0});
    SendMessageW(updown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy_), 0);
    SendMessageW(updown_, UDM_SETRANGE32, 0, 1200);
    parent_.Clear();
  }

  std::wstring BuddyText() const {
    wchar_t text[32] = {};
    GetWindowTextW(buddy_, text, 32);
    return text;
  }

  // Upper half steps up, lower half down.
  void ClickArrow(bool up) {
    RECT r{};
    GetWindowRect(updown_, &r);
    // Three pixels in from the top or bottom edge lies clearly within the matching half.
    const int y = up ? r.top + 3 : r.bottom - 3;
    qw::InjectMouse(qw::MouseKind::LeftDown, r.left + 4, y);
    qw::InjectMouse(qw::MouseKind::LeftUp, r.left + 4, y);
    qt::PumpUntilIdle();
    Park();
  }

  HWND buddy_ = nullptr;
  HWND updown_ = nullptr;
};

TEST_F(UpDownTest, SitsAgainstTheBuddysRightEdge) {
  RECT buddy{}, own{};
  GetWindowRect(buddy_, &buddy);
  GetWindowRect(updown_, &own);
  // The control takes its width out of the buddy: the right edge moves from 110 to 110 - 16 = 94.
  EXPECT_EQ(buddy.right, Screen(94, 0).x);
  EXPECT_EQ(own.left, buddy.right);
  EXPECT_EQ(own.right - own.left, 16);
  EXPECT_EQ(own.top, buddy.top);
  EXPECT_EQ(own.bottom, buddy.bottom);
}

TEST_F(UpDownTest, AnArrowClickAsksTheParentThenWritesTheNumberIntoTheBuddy) {
  std::vector<NMUPDOWN> asked;
  parent_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == UDN_DELTAPOS) {
      asked.push_back(*reinterpret_cast<NMUPDOWN*>(lParam));
    }
    return std::nullopt;
  });
  ClickArrow(true);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].hdr.hwndFrom, updown_);
  // The parent is asked before the step, so iPos is still the old position and iDelta the planned
  // change.
  EXPECT_EQ(asked[0].iPos, 0);
  EXPECT_EQ(asked[0].iDelta, 1);
  EXPECT_EQ(BuddyText(), L"1");
  const auto scrolls = parent_.MessagesOf(WM_VSCROLL);
  // The first message carries the new position in its high word; the second marks the end of the
  // click.
  ASSERT_EQ(scrolls.size(), 2u);
  EXPECT_EQ(LOWORD(scrolls[0].wParam), SB_THUMBPOSITION);
  EXPECT_EQ(HIWORD(scrolls[0].wParam), 1);
  EXPECT_EQ(reinterpret_cast<HWND>(scrolls[0].lParam), updown_);
  EXPECT_EQ(LOWORD(scrolls[1].wParam), SB_ENDSCROLL);
}

TEST_F(UpDownTest, ANonZeroDeltaPosAnswerCancelsTheStep) {
  parent_.SetHandler([](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == UDN_DELTAPOS) return 1;
    return std::nullopt;
  });
  ClickArrow(true);
  EXPECT_EQ(BuddyText(), L"0");
  EXPECT_EQ(SendMessageW(updown_, UDM_GETPOS32, 0, 0), 0);
  // The position must not be reported, but other scroll codes such as SB_ENDSCROLL are allowed.
  for (const auto& m : parent_.MessagesOf(WM_VSCROLL)) EXPECT_NE(LOWORD(m.wParam), SB_THUMBPOSITION);
}

TEST_F(UpDownTest, StepsStopAtTheEndsOrWrapAround) {
  struct Case {
    DWORD extra;
    int start;
    bool up;
    int expected;
    std::wstring text;
  };
  // Without UDS_WRAP a step past an end stays there; with it, 1200 goes to 0 and 0 to 1200.
  // Numbers from 1000 up get a thousands separator unless UDS_NOTHOUSANDS is set.
  const Case cases[] = {
      {0, 1200, true, 1200, L"1,200"},
      {0, 0, false, 0, L"0"},
      {UDS_WRAP, 1200, true, 0, L"0"},
      {UDS_WRAP, 0, false, 1200, L"1,200"},
      {UDS_NOTHOUSANDS, 999, true, 1000, L"1000"},
  };
  const LONG base = GetWindowLongW(updown_, GWL_STYLE);
  for (const Case& c : cases) {
    // Built from the style saved before the loop, so the extra bits of one row do not reach the
    // next.
    SetWindowLongW(updown_, GWL_STYLE, base | static_cast<LONG>(c.extra));
    SendMessageW(updown_, UDM_SETPOS32, 0, c.start);
    ClickArrow(c.up);
    EXPECT_EQ(SendMessageW(updown_, UDM_GETPOS32, 0, 0), c.expected) << c.start << " " << c.extra;
    EXPECT_EQ(BuddyText(), c.text);
  }
}

TEST_F(UpDownTest, TheBuddysTextIsThePositionAndBadTextIsAnError) {
  SetWindowTextW(buddy_, L"1,024");
  BOOL error = TRUE;
  EXPECT_EQ(SendMessageW(updown_, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 1024);
  EXPECT_FALSE(error);
  SetWindowTextW(buddy_, L"abc");
  // Text that is no number sets the error flag, and the last good position, 1024, is answered.
  EXPECT_EQ(SendMessageW(updown_, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 1024);
  EXPECT_TRUE(error);
  // UDM_GETPOS has no pointer for the error and reports it as a nonzero high word.
  EXPECT_NE(HIWORD(SendMessageW(updown_, UDM_GETPOS, 0, 0)), 0);
  // The answer is the base used until now. In base 16 the position 255 is written with a prefix
  // and four digits.
  EXPECT_EQ(SendMessageW(updown_, UDM_SETBASE, 16, 0), 10);
  SendMessageW(updown_, UDM_SETPOS32, 0, 255);
  EXPECT_EQ(BuddyText(), L"0x00FF");
}

TEST_F(UpDownTest, TheDefaultRangeRunsDownwardsSoTheUpArrowLowersTheValue) {
  HWND plain = Make(UPDOWN_CLASSW, 0, 3, RECT{200, 10, 216, 40});
  // The low word is the upper end, 0, and the high word the lower end, 100. Up moves towards the
  // upper end, so 50 becomes 49.
  EXPECT_EQ(SendMessageW(plain, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
  SendMessageW(plain, UDM_SETPOS, 0, 50);
  RECT r{};
  GetWindowRect(plain, &r);
  Click(POINT{r.left + 4, r.top + 3});
  EXPECT_EQ(SendMessageW(plain, UDM_GETPOS, 0, 0), 49);
}

TEST_F(UpDownTest, ArrowKeysInTheBuddyStepWhenAsked) {
  HWND keyed = Make(UPDOWN_CLASSW, UDS_ARROWKEYS | UDS_SETBUDDYINT, 4, RECT{200, 10, 216, 40});
  SendMessageW(keyed, UDM_SETRANGE32, 0, 10);
  SendMessageW(keyed, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy_), 0);
  SetFocus(buddy_);
  // From 0 the keys give 1, 2, 1 and 2.
  for (UINT key : {VK_UP, VK_UP, VK_DOWN, VK_UP}) {
    qw::InjectKey(key, true);
    qw::InjectKey(key, false);
  }
  qt::PumpUntilIdle();
  EXPECT_EQ(SendMessageW(keyed, UDM_GETPOS32, 0, 0), 2);
  EXPECT_EQ(BuddyText(), L"2");
  // Once the control is gone the buddy has its own procedure back.
  DestroyWindow(keyed);
  qw::InjectKey(VK_UP, true);
  qw::InjectKey(VK_UP, false);
  qt::PumpUntilIdle();
  EXPECT_EQ(BuddyText(), L"2");
  EXPECT_EQ(GetPropW(buddy_, L"QcUpDownControl"), nullptr);
}

TEST_F(UpDownTest, HoldingAnArrowRepeatsAndSpeedsUp) {
  RECT r{};
  GetWindowRect(updown_, &r);
  qw::InjectMouse(qw::MouseKind::LeftDown, r.left + 4, r.top + 3);
  qt::PumpUntilIdle();
  // The press itself steps once, before the repeats start; this is the leading 1 in the sum below.
  EXPECT_EQ(SendMessageW(updown_, UDM_GETPOS32, 0, 0), 1);
  qt::PumpFor(3000);
  const int afterThreeSeconds = static_cast<int>(SendMessageW(updown_, UDM_GETPOS32, 0, 0));
  // Repeats at 500, 600, ... 3000 ms: 1 at a time before 2 s (15), 5 at a time from then on (11).
  EXPECT_EQ(afterThreeSeconds, 1 + 15 * 1 + 11 * 5);
  qw::InjectMouse(qw::MouseKind::LeftUp, r.left + 4, r.top + 3);
  qt::PumpUntilIdle();
  qt::PumpFor(1000);
  // Another second with the button up must add nothing, so the repeating has ended with the
  // release.
  EXPECT_EQ(SendMessageW(updown_, UDM_GETPOS32, 0, 0), afterThreeSeconds);
}

}  // namespace
