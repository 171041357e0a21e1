/*
 * Creates edit, slider, hot key, link and rich edit controls under a shared popup parent and
 * checks that what goes in through the MFC wrapper members comes back through the matching
 * getters. The controls are driven by direct member calls, without injected input. A test creates
 * its control on the stack, exercises it and destroys its window before the fixture's parent goes.
 * TearDown then pumps what is still queued.
 */
#include <gtest/gtest.h>

#include "afxcmn.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"

namespace {

class ControlWrapperTest : public ::testing::Test {
 protected:
  void SetUp() override { SetWindowPos(parent_.hwnd(), HWND_TOP, 50, 50, 400, 300, SWP_NOACTIVATE); }
  void TearDown() override { qt::PumpUntilIdle(); }

  CWnd* Parent() { return CWnd::FromHandle(parent_.hwnd()); }

  // Members are built in this order, so the clock is in place before the parent window is created
  // and outlives it.
  qt::ManualClock clock_;
  qt::MessageRecorder parent_{nullptr, WS_POPUP | WS_VISIBLE};
};

TEST_F(ControlWrapperTest, EditSelectionLinesAndLimit) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL, CRect(0, 0, 200, 100), Parent(), 7));
  EXPECT_EQ(edit.GetDlgCtrlID(), 7);
  // "first line" has 10 characters and the break two, so the second line starts at index 12 and is
  // 6 long.
  edit.SetWindowText(L"first line\r\nsecond");
  EXPECT_EQ(edit.GetLineCount(), 2);
  TCHAR buffer[32] = {};
  // EM_GETLINE adds no terminator, so the returned count alone bounds the string. The limit of 4
  // cuts "second" to "seco".
  const int copied = edit.GetLine(1, buffer, 4);
  EXPECT_EQ(std::wstring(buffer, static_cast<size_t>(copied)), L"seco");
  EXPECT_EQ(edit.LineIndex(1), 12);
  EXPECT_EQ(edit.LineLength(12), 6);

  // The end index is exclusive: 6 to 10 covers "line", which ReplaceSel swaps for "row" below.
  edit.SetSel(6, 10);
  int start = 0;
  int end = 0;
  edit.GetSel(start, end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 10);
  EXPECT_EQ(edit.GetSel(), static_cast<DWORD>(MAKELONG(6, 10)));
  // TRUE makes the replacement undoable, and the CanUndo and Undo checks depend on it.
  edit.ReplaceSel(L"row", TRUE);
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(text, CString(L"first row\r\nsecond"));
  EXPECT_TRUE(edit.CanUndo());
  EXPECT_TRUE(edit.Undo());
  edit.GetWindowText(text);
  EXPECT_EQ(text, CString(L"first line\r\nsecond"));

  // The limit governs what a user can enter, so a value below the 18 characters already present is
  // accepted.
  edit.SetLimitText(5);
  EXPECT_EQ(edit.GetLimitText(), 5u);
  edit.SetMargins(3, 4);
  EXPECT_EQ(edit.GetMargins(), static_cast<DWORD>(MAKELONG(3, 4)));
  // The first character starts right after the left margin of 3.
  EXPECT_EQ(edit.PosFromChar(0).x, 3);
  edit.DestroyWindow();
}

TEST_F(ControlWrapperTest, SliderRangeTakesWholeIntegers) {
  CSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(0, 0, 200, 30), Parent(), 8));
  // 3600000 does not fit in 16 bits, so a range packed as two words into one parameter would lose
  // its upper part.
  slider.SetRange(0, 3600000, TRUE);
  int minimum = -1;
  int maximum = -1;
  slider.GetRange(minimum, maximum);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 3600000);
  slider.SetPos(1800000);
  EXPECT_EQ(slider.GetPos(), 1800000);
  // Positions are clamped to the range, so -5 lands on the minimum, 0.
  slider.SetPos(-5);
  EXPECT_EQ(slider.GetPos(), 0);
  // The setter returns the previous page size, which defaults to a fifth of the range: 3600000 / 5
  // = 720000.
  EXPECT_EQ(slider.SetPageSize(10), 720000);
  EXPECT_EQ(slider.GetPageSize(), 10);
  CRect channel;
  slider.GetChannelRect(&channel);
  EXPECT_GT(channel.Width(), 150);
  slider.DestroyWindow();
}

TEST_F(ControlWrapperTest, HotKeyRoundTrip) {
  CHotKeyCtrl hotKey;
  ASSERT_TRUE(hotKey.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 24), Parent(), 9));
  EXPECT_EQ(hotKey.GetHotKeyName(), CString());
  hotKey.SetHotKey('P', HOTKEYF_CONTROL | HOTKEYF_SHIFT);
  WORD key = 0;
  WORD modifiers = 0;
  hotKey.GetHotKey(key, modifiers);
  EXPECT_EQ(key, 'P');
  EXPECT_EQ(modifiers, HOTKEYF_CONTROL | HOTKEYF_SHIFT);
  // The overload without arguments packs the key into the low byte and the modifiers into the high
  // byte.
  EXPECT_EQ(hotKey.GetHotKey(), static_cast<DWORD>(MAKEWORD('P', HOTKEYF_CONTROL | HOTKEYF_SHIFT)));
  EXPECT_EQ(hotKey.GetHotKeyName(), CString(L"Ctrl + Shift + P"));
  hotKey.DestroyWindow();
}

TEST_F(ControlWrapperTest, LinkItemsByIndex) {
  CLinkCtrl link;
  ASSERT_TRUE(link.Create(L"See <a href=\"https://example.org/help\" id=\"help\">help</a>.",
                          WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 20), Parent(), 10));
  CString url;
  ASSERT_TRUE(link.GetItemUrl(0, url));
  EXPECT_EQ(url, CString(L"https://example.org/help"));
  CString id;
  ASSERT_TRUE(link.GetItemID(0, id));
  EXPECT_EQ(id, CString(L"help"));
  // The markup holds a single link, so index 1 is out of range and the call fails.
  EXPECT_FALSE(link.GetItemUrl(1, url));
  ASSERT_TRUE(link.SetItemUrl(0, L"https://example.org/other"));
  link.GetItemUrl(0, url);
  EXPECT_EQ(url, CString(L"https://example.org/other"));
  UINT state = 0;
  ASSERT_TRUE(link.GetItemState(0, &state, LIS_ENABLED));
  EXPECT_EQ(state, static_cast<UINT>(LIS_ENABLED));
  EXPECT_GT(link.GetIdealHeight(), 0);
  link.DestroyWindow();
}

TEST_F(ControlWrapperTest, RichEditTextRangesAndFormats) {
  CRichEditCtrl rich;
  ASSERT_TRUE(rich.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, CRect(0, 0, 200, 100), Parent(), 11));
  rich.SetWindowText(L"Vehicle:A1\r\nChannel:2\r\n");
  // The closing break starts a third, empty line.
  EXPECT_EQ(rich.GetLineCount(), 3);
  CString range;
  // "Vehicle:" takes indexes 0 to 7, so 8 to 10 is "A1" and the result is its length.
  EXPECT_EQ(rich.GetTextRange(8, 10, range), 2);
  EXPECT_EQ(range, CString(L"A1"));
  rich.SetSel(0, 7);
  EXPECT_EQ(rich.GetSelText(), CString(L"Vehicle"));
  long start = 0;
  long end = 0;
  rich.GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 7);
  EXPECT_EQ(rich.LineFromChar(14), 1);
  // Returns the colour it replaces, here the system window colour. FALSE selects the given RGB
  // value over the system one.
  EXPECT_EQ(rich.SetBackgroundColor(FALSE, RGB(9, 9, 9)), GetSysColor(COLOR_WINDOW));
  CHARFORMAT format{};
  format.dwMask = CFM_COLOR;
  format.crTextColor = RGB(0, 0, 200);
  EXPECT_TRUE(rich.SetDefaultCharFormat(format));
  CHARFORMAT got{};
  rich.GetDefaultCharFormat(got);
  EXPECT_EQ(got.crTextColor, RGB(0, 0, 200));
  rich.DestroyWindow();
}

}  // namespace
