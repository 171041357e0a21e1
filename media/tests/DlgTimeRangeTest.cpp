/*
 * Checks the dialog that picks a time range within a recording. Open gives it a file with limits
 * in seconds of the day, Choose sets both pickers and reports the change as the control would, and
 * the tests then read the range check and the state of the controls. The last test runs the dialog
 * modally to see that confirming keeps the range and fills in the playback options.
 */
#include <gtest/gtest.h>

#include "DlgTimeRange.h"
#include "RecFileItem.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"

namespace {

class DlgTimeRangeTest : public ::testing::Test {
 protected:
  void Open(unsigned begin, unsigned end, BOOL editable = TRUE) {
    // File, limits and editability are set before the window exists, so they are known when its
    // controls are made.
    range_.SetFile(&file_, begin, end);
    range_.SetTimesEditable(editable);
    ASSERT_TRUE(range_.Create(CDlgTimeRange::IDD, nullptr));
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    // A failed Create, or a test that never opened the dialog, leaves no window to destroy.
    if (range_.GetSafeHwnd()) range_.DestroyWindow();
    qt::PumpUntilIdle();
  }
  void Choose(int beginHms, int endHms) {
    // Times are written as hhmmss numbers: 95959 splits into 9, 59 and 59.
    auto at = [](int hms) { return COleDateTime(2026, 3, 14, hms / 10000, hms / 100 % 100, hms % 100); };
    static_cast<CDateTimeCtrl*>(range_.GetDlgItem(CDlgTimeRange::IDC_BEGIN))->SetTime(at(beginHms));
    static_cast<CDateTimeCtrl*>(range_.GetDlgItem(CDlgTimeRange::IDC_END))->SetTime(at(endHms));
    // One notification, sent after both pickers are set, lets the dialog judge the final pair and
    // not a half-changed range.
    NMHDR change{range_.GetDlgItem(CDlgTimeRange::IDC_END)->GetSafeHwnd(), CDlgTimeRange::IDC_END,
                 static_cast<UINT>(DTN_DATETIMECHANGE)};
    range_.SendMessage(WM_NOTIFY, CDlgTimeRange::IDC_END, reinterpret_cast<LPARAM>(&change));
  }
  CString Text(UINT id) {
    CString text;
    range_.GetDlgItemText(id, text);
    return text;
  }

  RecFileInfo file_{};
  CDlgTimeRange range_;
};

TEST_F(DlgTimeRangeTest, RangesInsideTheFileOnly) {
  // 36000 seconds is 10:00:00 and 37800 is 10:30:00.
  Open(36000, 37800);
  EXPECT_EQ(Text(CDlgTimeRange::IDC_BEGIN_LIMIT), L"(>=10:00:00)");
  EXPECT_EQ(Text(CDlgTimeRange::IDC_END_LIMIT), L"(=<10:30:00)");
  struct Case {
    int begin, end;
    bool valid;
  } cases[] = {{95959, 103000, false}, {100000, 103001, false}, {101000, 101000, false},
               {100000, 103000, true}, {100500, 101500, true}};
  for (const auto& c : cases) {
    Choose(c.begin, c.end);
    unsigned begin = 0, end = 0;
    EXPECT_EQ(range_.CheckRange(&begin, &end, false), c.valid) << c.begin << "-" << c.end;
  }
}

TEST_F(DlgTimeRangeTest, TheFormatShowsForANarrowerRange) {
  Open(36000, 37800);
  CWnd* format = range_.GetDlgItem(CDlgTimeRange::IDC_FORMAT);
  // Reads the control's own style, because IsWindowVisible would also depend on the dialog around
  // it.
  auto shown = [&] { return (format->GetStyle() & WS_VISIBLE) != 0; };
  EXPECT_FALSE(shown());
  Choose(100500, 103000);
  EXPECT_TRUE(shown());
  Choose(100000, 103000);
  EXPECT_FALSE(shown()) << "the whole file";
  EXPECT_EQ(range_.GetFormat(), L".grec");
}

TEST_F(DlgTimeRangeTest, AnEndOfZeroIsTheDaysEnd) {
  Open(0, 0);
  // Starting from 1 proves that both values are written. The expected end is 24 * 3600 - 1, or
  // 23:59:59.
  unsigned begin = 1, end = 1;
  EXPECT_TRUE(range_.CheckRange(&begin, &end, false));
  EXPECT_EQ(begin, 0u);
  EXPECT_EQ(end, 86399u);
}

TEST_F(DlgTimeRangeTest, FixedTimesDisableThePickers) {
  Open(36000, 37800, FALSE);
  EXPECT_FALSE(range_.GetDlgItem(CDlgTimeRange::IDC_BEGIN)->IsWindowEnabled());
  EXPECT_FALSE(range_.GetDlgItem(CDlgTimeRange::IDC_END)->IsWindowEnabled());
  EXPECT_FALSE(range_.GetDlgItem(CDlgTimeRange::IDC_MODE)->GetStyle() & WS_VISIBLE);
}

TEST(DlgTimeRangeModalTest, ConfirmKeepsTheChosenRangeAndOptions) {
  RecFileInfo file{};
  CDlgTimeRange range;
  // -1 cannot be mistaken for the zeros that the dialog is expected to store.
  int mode = -1, speed = -1;
  range.SetFile(&file, 36000, 37800);
  range.SetPlaybackOptions(&mode, &speed);
  qt::ModalCloser closer;
  // Arranged beforehand, since DoModal does not return until the dialog is closed.
  closer.CloseNext(CDlgTimeRange::IDC_CONFIRM);
  EXPECT_EQ(range.DoModal(), IDOK);
  EXPECT_EQ(range.GetBeginSecond(), 36000u);
  EXPECT_EQ(range.GetEndSecond(), 37800u);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(speed, 0);
}

}  // namespace
