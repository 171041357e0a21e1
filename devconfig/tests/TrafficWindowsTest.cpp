// The data traffic windows: the billing-day count and the correction's check
// as tables, and the traffic window and statistics list against the sim.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DevBase.h"
#include "Dlg3gFlowManualAdjust.h"
#include "DlgDev3gConfig.h"
#include "DlgDev3gFlowStatistic.h"
#include "Language.h"
#include "SimServer.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"
#include "wirox_testhook.h"

namespace {

// Checks the traffic dialogs at two levels: static helper functions run against value tables with
// no window, and real windows exchange data with a simulated server. The fixture loads a language
// file, logs in and gathers one client vehicle for each vehicle of the simulated fleet. The window
// tests then press buttons or call handlers and pump messages until a status text, an enabled
// button or a row count shows that the answer came. Expected texts are looked up by id in the
// loaded language file.
TEST(TrafficFigures, DaysToTheBillingDay) {
  // Both end days count: from day 5 to billing day 10 gives 6, and day 31 to day 1 gives 2. On the
  // billing day itself the answer is the whole month, 30, not 1.
  const struct {
    int today;
    int billingDay;
    int daysInMonth;
    int days;
  } cases[] = {{5, 10, 30, 6}, {10, 10, 30, 30}, {11, 10, 30, 30}, {20, 10, 30, 21}, {31, 1, 31, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.days, CDlgDev3gConfig::DaysToBillingDay(c.today, c.billingDay, c.daysInMonth)) << c.today;
  }
  // 1900 and 2000 pin the century rule: a year divisible by 100 is a leap year only if 400 divides
  // it too.
  const struct {
    int year;
    int month;
    int days;
  } months[] = {{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2026, 4, 30}, {2026, 12, 31}};
  for (const auto& m : months) EXPECT_EQ(m.days, CDlgDev3gConfig::DaysInMonth(m.year, m.month)) << m.year << m.month;
}

TEST(TrafficFigures, TheCorrectionTakesWholeOrDecimalMegabytesUpTo10240) {
  // A decimal point needs a digit on both sides, and signs, exponents and empty text are refused.
  // The limit holds for the fraction too, so 10240.5 fails although its whole part passes.
  const struct {
    const wchar_t* text;
    bool valid;
  } cases[] = {{L"0", true},    {L"10240", true}, {L"10241", false}, {L"12.5", true}, {L".5", false},
               {L"5.", false},  {L"1.2.3", false}, {L"", false},     {L"-1", false},  {L"10240.5", false},
               {L"1e3", false}, {L"99999999999", false}};
  for (const auto& c : cases) EXPECT_EQ(c.valid, CDlg3gFlowManualAdjust::IsValidValue(c.text)) << c.text;
}

class TrafficWindowsTest : public qt::MainWindowFixture {
 protected:
  TrafficWindowsTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    // A fatal failure here ends SetUp and googletest skips the test body, so no path is built from
    // a null pointer.
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
    std::string error;
    ASSERT_TRUE(login_.Start(&error)) << error;
    const auto& fleet = login_.GetFleet();
    // Entries follow the fleet's order, so an index means the same vehicle in both lists. A
    // vehicle the client already knows by its first device is reused rather than added twice.
    for (size_t i = 0; i < fleet.vehicles.size(); ++i) {
      const std::string& idno = fleet.vehicles[i].devices[0].idno;
      CVehicleBase* known = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
      const std::string name = "Flow " + std::to_string(i);
      vehicles_.push_back(known != nullptr ? known
                                           : qt::AddFleetVehicle(name.c_str(), {.online = 1, .idno = idno.c_str()}));
    }
  }

  static CString Text(CWnd& window, int id) {
    CString text;
    window.GetDlgItemText(id, text);
    return text;
  }
  static CString Language(int id) {
    CString text;
    return CLanguage::GetInstance()->GetText(text, id);
  }
  // Returns false if the text has not appeared when the wait runs out, so callers wrap it in
  // ASSERT_TRUE.
  bool WaitStatus(CDlgDev3gConfig& dialog, int textId) {
    return qt::PumpUntil([&] { return Text(dialog, CDlgDev3gConfig::IDC_STATUS) == Language(textId); }, 10000);
  }

  qt::SimLogin login_{"traffic", 3, 87};
  std::vector<CVehicleBase*> vehicles_;
};

// Read, send with monitoring off (no range checks, billing day 40 goes as 1),
// clear, and read again.
TEST_F(TrafficWindowsTest, TheTrafficWindowReadsSendsAndClears) {
  CDevBase* device = vehicles_[0]->GetMainDevice();
  CDlgDev3gConfig dialog(&main_);
  // The device is set before Create because creating the window starts the first read: no refresh
  // is called before the wait below.
  dialog.SetDevice(device);
  ASSERT_TRUE(dialog.Create(CDlgDev3gConfig::IDD, &main_));
  ASSERT_TRUE(WaitStatus(dialog, 68022));
  const NetFlowParam read = dialog.GetParam();
  CString left;
  left.Format(L"%0.2f", static_cast<double>(read.fMonthLimit) - read.fMonthUsed);
  EXPECT_EQ(left, Text(dialog, CDlgDev3gConfig::IDC_MONTH_LEFT));
  EXPECT_TRUE(dialog.GetDlgItem(CDlgDev3gConfig::IDC_MONTH_LIMIT)->IsWindowEnabled());

  // CB_SETCURSEL sends the parent no CBN_SELCHANGE, so the new choice has to be picked up from the
  // control when OK is handled.
  dialog.SendDlgItemMessage(CDlgDev3gConfig::IDC_MONITOR, CB_SETCURSEL, 0);
  dialog.SetDlgItemText(CDlgDev3gConfig::IDC_MONTH_LIMIT, L"500");
  dialog.SetDlgItemText(CDlgDev3gConfig::IDC_BILLING_DAY, L"40");
  dialog.SetDlgItemText(CDlgDev3gConfig::IDC_DAY_PERCENT, L"");
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  // SendMessage returns before any answer is pumped, so the button must already be disabled here.
  EXPECT_FALSE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
  ASSERT_TRUE(WaitStatus(dialog, 68025));
  EXPECT_EQ(Language(60007), Text(dialog, IDOK));

  // A call the library refuses leaves the window free at once, saying so.
  wiroxhook::SetResult("WIROX_MCSetNetFlowParam", 5, 1);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_TRUE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
  EXPECT_EQ(Language(60007), Text(dialog, IDOK));
  // Find returning 0 means the status starts with this text; whatever follows it is left open.
  EXPECT_EQ(0, Text(dialog, CDlgDev3gConfig::IDC_STATUS).Find(Language(68026)));
  wiroxhook::ClearResults();

  dialog.OnClear();
  ASSERT_TRUE(qt::PumpUntil([&] { return dialog.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE; }, 10000));
  dialog.OnRefresh();
  ASSERT_TRUE(WaitStatus(dialog, 68022));
  const NetFlowParam again = dialog.GetParam();
  EXPECT_EQ(0u, again.uiMonitorOn);
  EXPECT_EQ(500.0f, again.fMonthLimit);
  // The read brings back the corrected values: day 40 became 1 and the blank percentage became 0.
  EXPECT_EQ(1, again.nBillingDay);
  EXPECT_EQ(0, again.nDayRemindPercent);
  EXPECT_EQ(CString(L"0.00"), Text(dialog, CDlgDev3gConfig::IDC_MONTH_USED));
  // Clearing resets the used amount but keeps the limit: 500 - 0 leaves 500.00.
  EXPECT_EQ(CString(L"500.00"), Text(dialog, CDlgDev3gConfig::IDC_MONTH_LEFT));
  EXPECT_FALSE(dialog.GetDlgItem(CDlgDev3gConfig::IDC_MONTH_LIMIT)->IsWindowEnabled()) << "monitoring is off";
  dialog.DestroyWindow();
}

TEST_F(TrafficWindowsTest, TheStatisticsListHasARowForEachOnlineDevice) {
  // The device goes offline both in the simulator and in the client's own object, so the test need
  // not wait for the change to travel.
  login_.Sim().SetOnline(vehicles_[1]->GetMainDevice()->GetIdno(), false);
  vehicles_[1]->GetMainDevice()->SetOnline(0);
  CDlgDev3gFlowStatistic::VehicleMap vehicles;
  for (CVehicleBase* vehicle : vehicles_) vehicles[vehicle->GetIdno()] = vehicle;
  CDlgDev3gFlowStatistic dialog(&main_);
  dialog.SetVehicles(vehicles);
  ASSERT_TRUE(dialog.Create(CDlgDev3gFlowStatistic::IDD, &main_));
  // All three devices count as read, the offline one included, though only two rows are expected.
  EXPECT_EQ(3u, dialog.GetReadCount());
  ASSERT_TRUE(qt::PumpUntil([&] { return dialog.GetList().GetItemCount() == 2; }, 10000));
  // Pumping on after the second row gives an unwanted third one the chance to arrive before the
  // count is checked again.
  qt::PumpUntilIdle();
  CListCtrl& list = dialog.GetList();
  EXPECT_EQ(2, list.GetItemCount());
  for (int row = 0; row < list.GetItemCount(); ++row) EXPECT_NE(vehicles_[1]->GetName(), list.GetItemText(row, 0));
  EXPECT_EQ(CString(L"100.00"), list.GetItemText(0, 3));
  dialog.DestroyWindow();
}

}  // namespace
