// The WiFi download task list and editor against the sim: pages of twenty,
// tasks added for one or more vehicles, refusals, deletions; the editor's
// time check and record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DlgAddTask.h"
#include "DlgTaskQuery.h"
#include "Language.h"
#include "OfflineTestFleet.h"
#include "TaskDesk.h"
#include "qt/Pump.h"
#include "qt/TipCloser.h"
#include "wirox.h"

namespace {

class WifiTaskWindowsTest : public qt::MainWindowFixture {
 protected:
  WifiTaskWindowsTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
  }
  static DloadTaskRecord Task(const char* idno, const char* label) {
    DloadTaskRecord record{};
    std::strncpy(record.szIdno, idno, sizeof(record.szIdno) - 1);
    record.nChannel = kDloadAllChannels;
    record.nRecordType = 1;
    SYSTEMTIME now = {};
    ::GetLocalTime(&now);
    record.stBegin = SYSTEMTIME{now.wYear, now.wMonth, 0, now.wDay, 8, 0, 0, 0};
    record.stEnd = SYSTEMTIME{now.wYear, now.wMonth, 0, now.wDay, 9, 0, 0, 0};
    std::strncpy(record.szLabel, label, sizeof(record.szLabel) - 1);
    return record;
  }
  // Adds `count` tasks for `idno` straight through the library.
  static void AddTasks(const char* idno, int count, const char* label) {
    std::vector<DloadTaskRecord> records(static_cast<size_t>(count), Task(idno, label));
    struct Reply {
      static void On(int code, intptr_t, void* user) { static_cast<std::atomic<int>*>(user)->store(code); }
    };
    std::atomic<int> code{0};
    void* request = nullptr;
    ASSERT_EQ(WIROX_OK, WIROX_MCAddDevDloadTask(records.data(), count, &code, &Reply::On, &request));
    ASSERT_TRUE(qt::PumpUntil([&] { return code.load() != 0; }, 10000));
    EXPECT_EQ(WIROX_CMD_SUCCESS, code.load());
    WIROX_CMDReleaseHandle(request);
  }
  static bool Settle(CDlgTaskQuery& list) {
    return qt::PumpUntil([&] { return !list.IsBusy(); }, 10000) && (qt::PumpUntilIdle(), true);
  }
  static std::vector<std::wstring> Column(CListCtrl& list, int column) {
    std::vector<std::wstring> cells;
    for (int row = 0; row < list.GetItemCount(); ++row) cells.emplace_back(list.GetItemText(row, column).GetString());
    return cells;
  }
};

TEST_F(WifiTaskWindowsTest, TasksComeTwentyToAPage) {
  qt::SimLogin login("wifi-pages", 2, 81);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  const std::vector<CVehicleBase*> vehicles = OnlineFleetVehicles(login);
  const struct {
    CVehicleBase* vehicle;
    int tasks;
    std::vector<int> rowsPerPage;
  } cases[] = {{vehicles[0], 45, {20, 20, 5}}, {vehicles[1], 40, {20, 20, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tasks);
    AddTasks(c.vehicle->GetIdno(), c.tasks, "yard");
    CDlgTaskQuery list(c.vehicle->GetMainDevId(), &main_);
    ASSERT_TRUE(list.Create(CDlgTaskQuery::IDD, &main_));
    list.OnQuery();
    ASSERT_TRUE(Settle(list));
    EXPECT_EQ(c.tasks, list.GetTotal());
    EXPECT_EQ(2, list.GetLastPage());
    int number = 0;
    for (size_t page = 0; page < c.rowsPerPage.size(); ++page) {
      if (page > 0) {
        ASSERT_TRUE(list.GetDlgItem(CDlgTaskQuery::IDC_NEXT)->IsWindowEnabled());
        list.OnNextPage();
        ASSERT_TRUE(Settle(list));
      }
      EXPECT_EQ(static_cast<int>(page), list.GetPage());
      CListCtrl& rows = list.GetTaskList();
      ASSERT_EQ(c.rowsPerPage[page], rows.GetItemCount());
      for (const std::wstring& cell : Column(rows, 0)) EXPECT_EQ(std::to_wstring(++number), cell);
    }
    EXPECT_FALSE(list.GetDlgItem(CDlgTaskQuery::IDC_NEXT)->IsWindowEnabled());
    EXPECT_TRUE(list.GetDlgItem(CDlgTaskQuery::IDC_PREVIOUS)->IsWindowEnabled());
    list.DestroyWindow();
  }
}

TEST_F(WifiTaskWindowsTest, AnAddedTaskGoesToEveryChosenVehicleOnce) {
  qt::SimLogin login("wifi-add", 3, 82);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  const std::vector<CVehicleBase*> vehicles = OnlineFleetVehicles(login);
  TipCloser tips;
  CDlgTaskQuery list(vehicles[0]->GetMainDevId(), &main_);
  ASSERT_TRUE(list.Create(CDlgTaskQuery::IDD, &main_));
  const struct {
    std::vector<CVehicleBase*> chosen;
    int sent;
  } cases[] = {{{}, 1}, {{vehicles[1], vehicles[0], vehicles[2]}, 3}};
  int rows = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    list.SendTasks(Task(vehicles[0]->GetIdno(), "copy"), c.chosen);
    ASSERT_TRUE(Settle(list));
    EXPECT_EQ(c.sent, list.GetAddCount());
    EXPECT_EQ(++rows, list.GetTaskList().GetItemCount()) << "one row for the list's own vehicle";
  }
  // Each vehicle holds what was sent for it: the first two tasks, the others one.
  for (size_t i = 0; i < vehicles.size(); ++i) {
    CDlgTaskQuery other(vehicles[i]->GetMainDevId(), &main_);
    ASSERT_TRUE(other.Create(CDlgTaskQuery::IDD, &main_));
    other.OnQuery();
    ASSERT_TRUE(Settle(other));
    EXPECT_EQ(i == 0 ? 2 : 1, other.GetTaskList().GetItemCount()) << i;
    other.DestroyWindow();
  }
  // A refused task (for a vehicle the platform does not know) gets no row.
  list.SendTasks(Task("NO-SUCH-VEHICLE", "refused"), {});
  ASSERT_TRUE(Settle(list));
  EXPECT_EQ(rows, list.GetTaskList().GetItemCount());
  ASSERT_TRUE(qt::PumpUntil([&] { return tips.Closed() == 3; }, 5000));
  EXPECT_EQ((std::vector<CString>{LangText(69514), LangText(69514), LangText(69515)}), tips.Messages());
  list.DestroyWindow();
}

TEST_F(WifiTaskWindowsTest, ADeletedTaskLeavesTheListAndARefusedOneStays) {
  qt::SimLogin login("wifi-delete", 1, 83);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  CVehicleBase* vehicle = OnlineFleetVehicles(login)[0];
  AddTasks(vehicle->GetIdno(), 2, "old");
  TipCloser tips;
  CDlgTaskQuery list(vehicle->GetMainDevId(), &main_);
  ASSERT_TRUE(list.Create(CDlgTaskQuery::IDD, &main_));
  list.OnDelete();
  list.OnQuery();
  ASSERT_TRUE(Settle(list));
  CListCtrl& rows = list.GetTaskList();
  ASSERT_EQ(2, rows.GetItemCount());
  rows.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  list.OnDelete();
  ASSERT_TRUE(Settle(list));
  EXPECT_EQ(1, rows.GetItemCount());
  // The remaining task is deleted behind the window's back: its deletion is refused.
  rows.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  const int id = reinterpret_cast<DloadTaskRecord*>(rows.GetItemData(0))->nTaskId;
  void* request = nullptr;
  std::atomic<int> code{0};
  WIROX_MCDelDevDloadTask(&id, 1, &code, [](int c, intptr_t, void* user) { static_cast<std::atomic<int>*>(user)->store(c); },
                          &request);
  ASSERT_TRUE(qt::PumpUntil([&] { return code.load() != 0; }, 10000));
  WIROX_CMDReleaseHandle(request);
  list.OnDelete();
  ASSERT_TRUE(Settle(list));
  EXPECT_EQ(1, rows.GetItemCount()) << "a refused deletion keeps its row";
  ASSERT_TRUE(qt::PumpUntil([&] { return tips.Closed() == 3; }, 5000));
  EXPECT_EQ((std::vector<CString>{LangText(82516), LangText(69514), LangText(69515)}), tips.Messages());
  list.DestroyWindow();
}

// The tree hands both windows the vehicle's main device; on a server of
// version 2 that number may be another vehicle's own id.
TEST_F(WifiTaskWindowsTest, BothWindowsTakeTheVehicleOfTheDeviceTheyAreGiven) {
  const std::vector<CVehicleBase*> fleet = qt::AddCrossedFleet("WIFI-CROSSED", 3, {.online = 1});
  CVehicleBase* given = fleet[1];
  TipCloser tips;
  CString title;
  {
    CDlgTaskQuery list(given->GetMainDevId(), &main_);
    ASSERT_TRUE(list.Create(CDlgTaskQuery::IDD, &main_));
    list.GetWindowText(title);
    list.DestroyWindow();
  }
  EXPECT_EQ(0, title.Find(given->GetName() + L" - ")) << CStringA(title).GetString();
  CDlgAddTask editor(given->GetMainDevId(), &main_);
  ASSERT_TRUE(editor.Create(CDlgAddTask::IDD, &main_));
  editor.GetWindowText(title);
  EXPECT_NE(-1, title.Find(L" - " + given->GetName() + L" - ")) << CStringA(title).GetString();
  const struct {
    int picker;
    COleDateTime value;
  } times[] = {{CDlgAddTask::IDC_BEGIN_DATE, {2026, 3, 1, 0, 0, 0}},
               {CDlgAddTask::IDC_BEGIN_TIME, {2026, 3, 1, 8, 0, 0}},
               {CDlgAddTask::IDC_END_DATE, {2026, 3, 1, 0, 0, 0}},
               {CDlgAddTask::IDC_END_TIME, {2026, 3, 1, 9, 0, 0}}};
  for (const auto& t : times) static_cast<CDateTimeCtrl*>(editor.GetDlgItem(t.picker))->SetTime(t.value);
  editor.OnSave();
  qt::PumpUntilIdle();
  EXPECT_STREQ(given->GetIdno(), editor.GetRecord().szIdno);
  editor.DestroyWindow();
}

TEST_F(WifiTaskWindowsTest, RowTextsFollowTheRecord) {
  const struct {
    int value;
    int typeText;
    int stateText;
  } cases[] = {{-1, 0, 82502}, {0, 0, 82508}, {1, 82511, 82509}, {2, 82512, 82510}, {5, 82515, 0}, {7, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.typeText != 0 ? LangText(c.typeText) : CString(), CDlgTaskQuery::RecordTypeText(c.value));
    EXPECT_EQ(c.stateText != 0 ? LangText(c.stateText) : CString(), CDlgTaskQuery::StateText(c.value));
  }
}

TEST_F(WifiTaskWindowsTest, TheEditorChecksTheTimesAndFillsTheRecord) {
  CVehicleBase* vehicle = qt::AddFleetVehicle("W-1", {.online = 1});
  TipCloser tips;
  const struct {
    COleDateTime beginDate, beginTime, endDate, endTime;
    bool accepted;
  } cases[] = {
      {{2026, 3, 2, 0, 0, 0}, {2026, 3, 2, 8, 0, 0}, {2026, 3, 1, 0, 0, 0}, {2026, 3, 1, 9, 0, 0}, false},
      {{2026, 3, 1, 0, 0, 0}, {2026, 3, 1, 9, 0, 0}, {2026, 3, 1, 0, 0, 0}, {2026, 3, 1, 9, 0, 0}, false},
      {{2026, 3, 1, 0, 0, 0}, {2026, 3, 1, 8, 0, 0}, {2026, 3, 1, 0, 0, 0}, {2026, 3, 1, 9, 0, 1}, true},
  };
  int refusals = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accepted);
    CDlgAddTask editor(vehicle->GetMainDevId(), &main_);
    ASSERT_TRUE(editor.Create(CDlgAddTask::IDD, &main_));
    const int pickers[] = {CDlgAddTask::IDC_BEGIN_DATE, CDlgAddTask::IDC_BEGIN_TIME, CDlgAddTask::IDC_END_DATE,
                           CDlgAddTask::IDC_END_TIME};
    const COleDateTime* values[] = {&c.beginDate, &c.beginTime, &c.endDate, &c.endTime};
    for (int i = 0; i < 4; ++i) static_cast<CDateTimeCtrl*>(editor.GetDlgItem(pickers[i]))->SetTime(*values[i]);
    // 200 two-byte characters typed: cut to whole characters within 255 bytes.
    editor.SetDlgItemText(CDlgAddTask::IDC_LABEL, CString(L'\x00e9', 200));
    editor.SetDlgItemText(CDlgAddTask::IDC_REMARK, L"cab");
    editor.OnSave();
    qt::PumpUntilIdle();
    if (!c.accepted) {
      ++refusals;
      EXPECT_EQ(0, editor.GetRecord().nRecordType);
    } else {
      const DloadTaskRecord& record = editor.GetRecord();
      EXPECT_STREQ(vehicle->GetIdno(), record.szIdno);
      EXPECT_EQ(kDloadAllChannels, record.nChannel);
      EXPECT_EQ(1, record.nRecordType);
      EXPECT_EQ((std::vector<int>{2026, 3, 0, 1, 8, 0, 0, 0}),
                (std::vector<int>{record.stBegin.wYear, record.stBegin.wMonth, record.stBegin.wDayOfWeek,
                                  record.stBegin.wDay, record.stBegin.wHour, record.stBegin.wMinute,
                                  record.stBegin.wSecond, record.stBegin.wMilliseconds}));
      EXPECT_EQ(1, record.stEnd.wSecond);
      EXPECT_EQ(254u, std::strlen(record.szLabel));
      EXPECT_STREQ("cab", record.szRemark);
      EXPECT_EQ(0, record.nAlarmMask);
      EXPECT_EQ(0, record.nState);
    }
    editor.DestroyWindow();
  }
  ASSERT_TRUE(qt::PumpUntil([&] { return tips.Closed() == refusals; }, 5000));
  for (const CString& text : tips.Messages()) EXPECT_EQ(LangText(27029), text);
}

}  // namespace
