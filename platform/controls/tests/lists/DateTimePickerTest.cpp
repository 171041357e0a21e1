#include <algorithm>

#include "ListsFixture.h"

namespace {

SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0) {
  SYSTEMTIME time{};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  return time;
}

class DateTimePickerTest : public ListsFixture {
 protected:
  HWND MakePicker(DWORD style, const wchar_t* format, const SYSTEMTIME& time) {
    HWND picker = Make(DATETIMEPICK_CLASSW, style, 20, 20, 200, 24);
    if (format) SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format));
    EXPECT_TRUE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time)));
    parent_.Clear();
    return picker;
  }

  static SYSTEMTIME Get(HWND picker, LRESULT expected = GDT_VALID) {
    SYSTEMTIME time{};
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)), expected);
    return time;
  }

  // The parent copies the notification records while they live.
  void SetUp() override {
    ListsFixture::SetUp();
    auto codes = codes_;
    auto changes = changes_;
    parent_.SetHandler([codes, changes](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message != WM_NOTIFY) return std::nullopt;
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      codes->push_back(header->code);
      if (header->code == DTN_DATETIMECHANGE) changes->push_back(*reinterpret_cast<const NMDATETIMECHANGE*>(lParam));
      return std::nullopt;
    });
  }

  std::shared_ptr<std::vector<NMDATETIMECHANGE>> RecordChanges() {
    changes_->clear();
    return changes_;
  }

  size_t NotifyCount(UINT code) const { return static_cast<size_t>(std::count(codes_->begin(), codes_->end(), code)); }

  std::shared_ptr<std::vector<UINT>> codes_ = std::make_shared<std::vector<UINT>>();
  std::shared_ptr<std::vector<NMDATETIMECHANGE>> changes_ = std::make_shared<std::vector<NMDATETIMECHANGE>>();
};

TEST_F(DateTimePickerTest, TheDisplayFormatDecidesTheText) {
  const SYSTEMTIME time = Time(2024, 3, 7, 8, 5, 3);
  struct Case {
    const wchar_t* format;
    const wchar_t* text;
  } cases[] = {
      {L"HH':'mm':'ss", L"08:05:03"},
      {L"HH':'mm':'ss'", L"08:05:03"},  // an unclosed quote runs to the end
      {L"yyyy-MM-dd", L"2024-03-07"},
      {L"yyyy-MM-dd HH:mm:ss", L"2024-03-07 08:05:03"},
      {L"d/M/yy", L"7/3/24"},
      {L"h:mm tt", L"8:05 AM"},
      {L"'Day' dd 'of' MMMM", L"Day 07 of March"},
      {L"ddd, MMM d", L"Thu, Mar 7"},
      {L"'it''s' H", L"it's 8"},
  };
  HWND picker = MakePicker(0, nullptr, time);
  for (const auto& c : cases) {
    SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(c.format));
    EXPECT_EQ(TextOf(picker), c.text);
    EXPECT_EQ(GetWindowTextLengthW(picker), static_cast<int>(wcslen(c.text)));
  }
  SendMessageW(picker, DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>("HH.mm"));
  EXPECT_EQ(TextOf(picker), L"08.05");
}

TEST_F(DateTimePickerTest, StylesGiveTheDefaultFormats) {
  struct Case {
    DWORD style;
    const wchar_t* text;
  } cases[] = {{DTS_TIMEFORMAT, L"08:05:03"}, {DTS_SHORTDATEFORMAT, L"2024-03-07"},
               {DTS_LONGDATEFORMAT, L"Thursday, March 07, 2024"}};
  for (const auto& c : cases) {
    HWND picker = MakePicker(c.style, nullptr, Time(2024, 3, 7, 8, 5, 3));
    EXPECT_EQ(TextOf(picker), c.text);
    SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(L"yy"));
    SendMessageW(picker, DTM_SETFORMATW, 0, 0);  // back to the style's format
    EXPECT_EQ(TextOf(picker), c.text);
    DestroyWindow(picker);
  }
}

TEST_F(DateTimePickerTest, UpAndDownStepTheFocusedFieldWithWrapAndReportEachChange) {
  auto changes = RecordChanges();
  HWND picker = MakePicker(DTS_TIMEFORMAT, L"HH':'mm':'ss", Time(2024, 3, 7, 23, 59, 0));
  SetFocus(picker);
  struct Step {
    UINT vk;
    const wchar_t* text;
  } steps[] = {
      {VK_UP, L"00:59:00"},   {VK_DOWN, L"23:59:00"}, {VK_RIGHT, L"23:59:00"}, {VK_UP, L"23:00:00"},
      {VK_RIGHT, L"23:00:00"}, {VK_DOWN, L"23:00:59"}, {VK_RIGHT, L"23:00:59"}, {VK_UP, L"00:00:59"},
      {VK_LEFT, L"00:00:59"},  {VK_DOWN, L"00:00:58"},
  };
  for (const auto& step : steps) {
    qt::Key(step.vk);
    EXPECT_EQ(TextOf(picker), step.text) << "after key " << step.vk;
  }
  ASSERT_EQ(changes->size(), 6u);
  EXPECT_EQ(changes->back().dwFlags, static_cast<DWORD>(GDT_VALID));
  EXPECT_EQ(changes->back().st.wSecond, 58);
  EXPECT_EQ(changes->back().nmhdr.hwndFrom, picker);
  EXPECT_EQ(changes->back().nmhdr.idFrom, static_cast<UINT_PTR>(kControlId));
}

TEST_F(DateTimePickerTest, StepsKeepTheDateValid) {
  HWND picker = MakePicker(0, L"yyyy-MM-dd", Time(2024, 1, 31));
  SetFocus(picker);
  qt::Key(VK_RIGHT);
  qt::Key(VK_UP);  // February has no 31st
  EXPECT_EQ(TextOf(picker), L"2024-02-29");
  qt::Key(VK_LEFT);
  qt::Key(VK_UP);  // nor has it in 2025
  EXPECT_EQ(TextOf(picker), L"2025-02-28");
  EXPECT_EQ(Get(picker).wDayOfWeek, 5);  // a Friday
}

TEST_F(DateTimePickerTest, DigitsTypeIntoTheFocusedField) {
  auto changes = RecordChanges();
  HWND picker = MakePicker(0, L"yyyy-MM-dd", Time(2024, 3, 7));
  SetFocus(picker);
  qt::Type(L"1999");
  EXPECT_EQ(TextOf(picker), L"1999-03-07");
  qt::Key(VK_RIGHT);
  qt::Type(L"12");
  EXPECT_EQ(TextOf(picker), L"1999-12-07");
  qt::Type(L"9");  // a new number after a full field
  EXPECT_EQ(TextOf(picker), L"1999-09-07");
  qt::Key(VK_RIGHT);
  qt::Type(L"31");  // 3 then 31; September has no 31st, so 3 stays and 1 starts over
  EXPECT_EQ(TextOf(picker), L"1999-09-01");
  EXPECT_FALSE(changes->empty());
}

TEST_F(DateTimePickerTest, TheRangeLimitsWhatIsSetAndWhatTheUserReaches) {
  HWND picker = MakePicker(0, L"yyyy-MM-dd", Time(2024, 6, 15));
  SYSTEMTIME range[2] = {Time(2024, 6, 1), Time(2024, 6, 20)};
  EXPECT_TRUE(SendMessageW(picker, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range)));
  SYSTEMTIME read[2] = {};
  EXPECT_EQ(SendMessageW(picker, DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(read)), GDTR_MIN | GDTR_MAX);
  EXPECT_EQ(read[1].wDay, 20);
  const SYSTEMTIME outside = Time(2024, 7, 1);
  EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&outside)));
  SetFocus(picker);
  qt::Key(VK_RIGHT);
  qt::Key(VK_UP);
  EXPECT_EQ(TextOf(picker), L"2024-06-20");
}

TEST_F(DateTimePickerTest, BadTimesAreRefusedAndNoneNeedsTheShowNoneStyle) {
  HWND picker = MakePicker(0, L"yyyy-MM-dd", Time(2024, 6, 15));
  const SYSTEMTIME bad[] = {Time(2023, 2, 29), Time(2024, 13, 1), Time(2024, 1, 1, 24), Time(1500, 1, 1)};
  for (const auto& time : bad) {
    EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time)));
  }
  EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, 0));
  EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0));
  EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, 0), GDT_ERROR);
  EXPECT_EQ(Get(picker).wDay, 15);

  auto changes = RecordChanges();
  HWND optional = MakePicker(DTS_SHOWNONE, L"yyyy-MM-dd", Time(2024, 6, 15));
  EXPECT_TRUE(SendMessageW(optional, DTM_SETSYSTEMTIME, GDT_NONE, 0));
  Get(optional, GDT_NONE);
  SetFocus(optional);
  qt::Key(VK_UP);  // an unchecked picker does not edit
  qt::Key(VK_SPACE);
  Get(optional, GDT_VALID);
  ASSERT_EQ(changes->size(), 1u);
  EXPECT_EQ(changes->front().dwFlags, static_cast<DWORD>(GDT_VALID));
}

TEST_F(DateTimePickerTest, TheMonthCalendarDropsDownAndAClickedDayBecomesTheDate) {
  auto changes = RecordChanges();
  HWND picker = MakePicker(DTS_SHORTDATEFORMAT, L"yyyy-MM-dd HH:mm", Time(2024, 3, 7, 9, 30));
  EXPECT_EQ(SendMessageW(picker, DTM_GETMONTHCAL, 0, 0), 0);
  SetFocus(picker);
  qt::Key(VK_F4);
  HWND calendar = reinterpret_cast<HWND>(SendMessageW(picker, DTM_GETMONTHCAL, 0, 0));
  ASSERT_NE(calendar, nullptr);
  EXPECT_TRUE(IsWindowVisible(calendar));
  EXPECT_EQ(NotifyCount(DTN_DROPDOWN), 1u);
  SYSTEMTIME shown{};
  ASSERT_TRUE(SendMessageW(calendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&shown)));
  EXPECT_EQ(shown.wDay, 7);

  // March 2024 starts on a Friday: the 20th is in the fourth row, fourth column.
  RECT client{};
  GetClientRect(calendar, &client);
  const int cellWidth = client.right / 7;
  const int gridTop = 24 + 18;
  const int cellHeight = (client.bottom - gridTop) / 6;
  qt::Click(calendar, 3 * cellWidth + cellWidth / 2, gridTop + 3 * cellHeight + cellHeight / 2);
  EXPECT_EQ(TextOf(picker), L"2024-03-20 09:30");
  EXPECT_EQ(SendMessageW(picker, DTM_GETMONTHCAL, 0, 0), 0);
  EXPECT_EQ(NotifyCount(DTN_CLOSEUP), 1u);
  ASSERT_EQ(changes->size(), 1u);
  EXPECT_EQ(changes->front().st.wDay, 20);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DateTimePickerTest, AClickOutsideTheCalendarClosesItWithoutAChange) {
  HWND picker = MakePicker(0, L"yyyy-MM-dd", Time(2024, 3, 7));
  RECT client{};
  GetClientRect(picker, &client);
  qt::Click(picker, client.right - 5, client.bottom / 2);
  ASSERT_NE(SendMessageW(picker, DTM_GETMONTHCAL, 0, 0), 0);
  qt::Click(parent_.hwnd(), 450, 350);
  EXPECT_EQ(SendMessageW(picker, DTM_GETMONTHCAL, 0, 0), 0);
  EXPECT_EQ(NotifyCount(DTN_CLOSEUP), 1u);
  EXPECT_EQ(TextOf(picker), L"2024-03-07");
}

TEST_F(DateTimePickerTest, RightAlignedPickersDropTheCalendarUnderTheirRightEdge) {
  struct Case {
    DWORD style;
    bool rightAligned;
  } cases[] = {{0, false}, {DTS_RIGHTALIGN, true}};
  for (const auto& c : cases) {
    HWND picker = MakePicker(c.style, L"yyyy-MM-dd", Time(2024, 3, 7));
    SetFocus(picker);
    qt::Key(VK_DOWN, MOD_ALT);
    HWND calendar = reinterpret_cast<HWND>(SendMessageW(picker, DTM_GETMONTHCAL, 0, 0));
    ASSERT_NE(calendar, nullptr);
    RECT pickerRect{};
    RECT calendarRect{};
    GetWindowRect(picker, &pickerRect);
    GetWindowRect(calendar, &calendarRect);
    EXPECT_EQ(calendarRect.top, pickerRect.bottom);
    if (c.rightAligned) {
      EXPECT_EQ(calendarRect.right, pickerRect.right);
    } else {
      EXPECT_EQ(calendarRect.left, pickerRect.left);
    }
    qt::Key(VK_ESCAPE);
    EXPECT_EQ(SendMessageW(picker, DTM_GETMONTHCAL, 0, 0), 0);
    DestroyWindow(picker);
  }
}

TEST_F(DateTimePickerTest, TheCheckBoxOfAShowNonePickerTogglesTheNoneState) {
  HWND picker = MakePicker(DTS_SHOWNONE, L"yyyy-MM-dd", Time(2024, 3, 7));
  RECT client{};
  GetClientRect(picker, &client);
  qt::Click(picker, 8, client.bottom / 2);
  Get(picker, GDT_NONE);
  clock_.Advance(1000);
  qt::Click(picker, 8, client.bottom / 2);
  Get(picker, GDT_VALID);
  ASSERT_EQ(changes_->size(), 2u);
  EXPECT_EQ((*changes_)[0].dwFlags, static_cast<DWORD>(GDT_NONE));
}

TEST_F(DateTimePickerTest, UpDownPickersStepWithTheirArrowsAndDropNothing) {
  HWND picker = MakePicker(DTS_UPDOWN | DTS_TIMEFORMAT, L"HH:mm", Time(2024, 3, 7, 10, 0));
  RECT client{};
  GetClientRect(picker, &client);
  qt::Click(picker, client.right - 5, 4);
  EXPECT_EQ(TextOf(picker), L"11:00");
  clock_.Advance(1000);
  qt::Click(picker, client.right - 5, client.bottom - 4);
  clock_.Advance(1000);
  qt::Click(picker, client.right - 5, client.bottom - 4);
  EXPECT_EQ(TextOf(picker), L"09:00");
  qt::Key(VK_F4);
  EXPECT_EQ(SendMessageW(picker, DTM_GETMONTHCAL, 0, 0), 0);
}

}  // namespace
