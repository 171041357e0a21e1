// The FTP task editor, its alarm chooser and the task list against the sim:
// tasks composed and added, queried for one device or all, paused,
// cancelled and deleted; refusals told with their message boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DlgDevList.h"
#include "DlgFtpTaskAdd.h"
#include "DlgFtpTaskAlarmType.h"
#include "DlgFtpTaskSetUp.h"
#include "Language.h"
#include "StringHelpers.h"
#include "VMgrVehicle.h"
#include "wirox.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"
#include "TaskDesk.h"
#include "qt/SimLogin.h"

namespace {

// Gives the tests the main window as parent of the dialogs, the English language file and helpers
// to read and tick list rows. The tests that log in start their own simulated server, each with
// its own name and number.
class FtpTaskWindowsTest : public qt::MainWindowFixture {
 protected:
  FtpTaskWindowsTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    // The environment must name the program directory. A fatal failure here keeps the test body
    // from running without its language file.
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
  }
  static std::vector<std::wstring> Shown(const qt::ModalScript& script) {
    std::vector<std::wstring> texts;
    for (const auto& request : script.Shown()) texts.push_back(request.text);
    return texts;
  }
  static std::wstring Cell(CListCtrl& list, int row, int column) {
    return list.GetItemText(row, column).GetString();
  }
  // Queries and waits for `rows` rows.
  static bool QueryRows(CDlgFtpTaskSetUp& list, int rows) {
    list.OnQuery();
    // Only the number of rows is awaited. A caller that needs new cell contents must compare the
    // cells as well, as the state changes below do.
    return qt::PumpUntil([&] { return list.GetTaskList().GetItemCount() == rows; }, 10000);
  }
  // Ticks the rows whose task is in the state shown.
  static void TickState(CListCtrl& tasks, const wchar_t* state) {
    // Sets every row, on or off, so ticks left from an earlier step do not remain.
    for (int row = 0; row < tasks.GetItemCount(); ++row) tasks.SetCheck(row, Cell(tasks, row, 2) == state);
  }
};

// Saves three tasks through one editor and compares the record built each time. The editor's
// channels count from 1 and the record's from 0, so 1 is stored as 0 and 32 as 31, while choice 0
// is stored as -1.
TEST_F(FtpTaskWindowsTest, TheEditorFillsTheRecordFromItsChoices) {
  qt::SimLogin login("ftp-editor", 1, 61);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  const std::string idno = login.GetFleet().vehicles[0].devices[0].idno;
  // With refusal code 0 the simulated server accepts this device's tasks; the refusal test sets 3
  // instead.
  login.Sim().Tasks().SetRefusal(idno, 0);
  CDlgFtpTaskAdd editor(&main_);
  ASSERT_TRUE(editor.Create(CDlgFtpTaskAdd::IDD, &main_));
  const struct {
    int channel;
    int8_t stored;
    std::vector<int> boxes;
    // The sum of the ticked boxes: Wifi 1, Lan 2 and mobile 4, so all three give 7.
    uint8_t network;
  } cases[] = {{0, -1, {}, 0},
               {1, 0, {CDlgFtpTaskAdd::IDC_WIFI}, 1},
               {32, 31, {CDlgFtpTaskAdd::IDC_WIFI, CDlgFtpTaskAdd::IDC_LAN, CDlgFtpTaskAdd::IDC_MOBILE}, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    editor.m_strIdno = CString(idno.c_str());
    editor.m_nChannel = c.channel;
    editor.m_nType = 2;
    editor.m_nStream = 1;
    editor.m_nStorage = 2;
    editor.m_BeginDate = COleDateTime(2026, 3, 1, 0, 0, 0);
    editor.m_BeginTime = COleDateTime(2026, 3, 1, 8, 30, 0);
    editor.m_EndDate = COleDateTime(2026, 3, 2, 0, 0, 0);
    editor.m_EndTime = COleDateTime(2026, 3, 2, 6, 0, 0);
    // A preset text is shown, not sent: the mask sent is the stored one.
    editor.m_strAlarmText = L"111";
    editor.UpdateControls();
    // Each box is set on or off, because the editor is reused and would otherwise keep the ticks
    // of the case before.
    for (int box : {CDlgFtpTaskAdd::IDC_WIFI, CDlgFtpTaskAdd::IDC_LAN, CDlgFtpTaskAdd::IDC_MOBILE}) {
      editor.CheckDlgButton(box, std::find(c.boxes.begin(), c.boxes.end(), box) != c.boxes.end());
    }
    // Shown again for each case; otherwise the later check that saving hides the editor would pass
    // on a window hidden before.
    editor.ShowWindow(SW_SHOW);
    editor.OnSave();
    ASSERT_TRUE(qt::PumpUntil([&] { return editor.GetReplyCode() == WIROX_CMD_SUCCESS; }, 10000));
    const FtpTaskRecord1078& record = editor.GetRecord();
    EXPECT_FALSE(editor.IsWindowVisible());
    EXPECT_EQ(c.stored, record.cChannel);
    EXPECT_EQ(c.network, record.ucNetwork);
    EXPECT_EQ(0, record.nTaskId);
    EXPECT_STREQ("S1", record.szServer);
    EXPECT_EQ(idno, record.szIdno);
    // The preset "111" would be 7 if it were read as binary; 0 shows that the text is not parsed
    // back.
    EXPECT_EQ(0u, record.uAlarmMask);
    EXPECT_EQ((std::vector<int>{2, 1, 2, 0}),
              (std::vector<int>{record.ucResourceType, record.ucStreamType, record.ucStorageType, record.ucState}));
    EXPECT_EQ((std::vector<int>{2026, 3, 0, 1, 8, 30, 0, 0}),
              (std::vector<int>{record.stBegin.wYear, record.stBegin.wMonth, record.stBegin.wDayOfWeek,
                                record.stBegin.wDay, record.stBegin.wHour, record.stBegin.wMinute,
                                record.stBegin.wSecond, record.stBegin.wMilliseconds}));
    EXPECT_EQ(2, record.stEnd.wDay);
    EXPECT_EQ(6, record.stEnd.wHour);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
    // These checks go by byte offset, not by member, so a change to the record's layout must be
    // carried over to this list.
    for (size_t at : {84, 100, 116, 150, 151, 165, 166, 167}) EXPECT_EQ(0, bytes[at]) << at;
  }
  editor.DestroyWindow();
}

// Two kinds of refusal are covered. The editor itself turns down an id of 40 characters or a start
// after the end, and stays open; the other two tasks go out and are turned down by the server,
// after the editor has closed.
TEST_F(FtpTaskWindowsTest, RefusedTasksAreToldAndNotSent) {
  qt::SimLogin login("ftp-refused", 1, 62);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  const std::string refusing = login.GetFleet().vehicles[0].devices[0].idno;
  login.Sim().Tasks().SetRefusal(refusing, 3);
  CDlgFtpTaskAdd editor(&main_);
  ASSERT_TRUE(editor.Create(CDlgFtpTaskAdd::IDD, &main_));
  const struct {
    std::wstring idno;
    // The begin date differs from the fixed end date of 2 March in each row, so the dates alone
    // decide the range check and no times need to be set.
    COleDateTime beginDate;
    std::wstring told;
    bool sent;
  } cases[] = {
      {std::wstring(40, L'7'), COleDateTime(2026, 3, 1, 0, 0, 0), L"车辆设备编号过长，请修改车辆设备编号", false},
      {L"T5001", COleDateTime(2026, 3, 3, 0, 0, 0), L"开始时间必须大于结束时间，请重新输入", false},
      // 39 characters pass the editor; the platform knows no such device.
      {std::wstring(39, L'7'), COleDateTime(2026, 3, 1, 0, 0, 0), L"添加失败!", true},
      {xStringToWString(refusing), COleDateTime(2026, 3, 1, 0, 0, 0), L"添加失败!", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.idno);
    qt::ModalScript script;
    // The answer is queued before OnSave, since a message box may open inside that call and would
    // otherwise wait for a user.
    script.AnswerMessageBox(IDOK);
    editor.m_strIdno = c.idno.c_str();
    editor.m_BeginDate = c.beginDate;
    editor.m_EndDate = COleDateTime(2026, 3, 2, 0, 0, 0);
    editor.UpdateControls();
    editor.ShowWindow(SW_SHOW);
    editor.OnSave();
    EXPECT_EQ(!c.sent, editor.IsWindowVisible() != FALSE);
    // For a task that was sent, the box appears only once the server's reply has been pumped
    // through, so the test has to wait for it.
    ASSERT_TRUE(qt::PumpUntil([&] { return script.Shown().size() == 1; }, 10000));
    EXPECT_EQ(c.told, Shown(script)[0]);
  }
  editor.DestroyWindow();
}

// Follows ticks in the chooser to the editor's mask and its text. No login is needed, as nothing
// is sent.
TEST_F(FtpTaskWindowsTest, TheChooserSendsTheTickedBits) {
  CDlgFtpTaskAdd editor(&main_);
  ASSERT_TRUE(editor.Create(CDlgFtpTaskAdd::IDD, &main_));
  editor.OnChooseAlarms();
  CDlgFtpTaskAlarmType* chooser = editor.GetAlarmChooser();
  ASSERT_NE(chooser, nullptr);
  CListCtrl& rows = chooser->GetAlarmList();
  // 35 of the 64 table entries have an alarm type. The last of them is bit 38, which is why the
  // last row's number is not 34.
  ASSERT_EQ(35, rows.GetItemCount());
  EXPECT_EQ(L"38", std::wstring(rows.GetItemText(rows.GetItemCount() - 1, 0).GetString()));
  const auto alarmText = [&] {
    CString text;
    editor.GetDlgItemText(CDlgFtpTaskAdd::IDC_ALARM_TEXT, text);
    return std::wstring(text.GetString());
  };
  const struct {
    std::vector<int> ticked;  // rows; empty: nothing touched
    // False leaves the ticks as they are: confirming the reopened chooser must give the same mask
    // again. An empty list with true clears all ticks instead and must give mask 0 and an empty
    // text.
    bool touch;
    uint64_t mask;
    std::wstring text;
  } cases[] = {{{rows.GetItemCount() - 1}, true, uint64_t{1} << 38, L"1" + std::wstring(38, L'0')},
               {{}, false, uint64_t{1} << 38, L"1" + std::wstring(38, L'0')},
               {{0, 2}, true, 0b1001, L"1001"},
               {{}, true, 0, L""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.touch) {
      for (int row = 0; row < rows.GetItemCount(); ++row) {
        // Rows 0 and 2 stand for bits 0 and 3, because bit 2 has no row; hence the expected mask
        // 0b1001.
        rows.SetCheck(row, std::find(c.ticked.begin(), c.ticked.end(), row) != c.ticked.end());
      }
    }
    chooser->ShowWindow(SW_SHOW);
    chooser->OnConfirm();
    EXPECT_FALSE(chooser->IsWindowVisible());
    EXPECT_EQ(c.mask, editor.m_uAlarmMask);
    EXPECT_EQ(c.text, alarmText());
  }
  // A second opening must hand back the same chooser window.
  editor.OnChooseAlarms();
  EXPECT_EQ(chooser, editor.GetAlarmChooser()) << "the chooser is made once";
  editor.DestroyWindow();
}

// The picker answers a vehicle's own id; on a server of version 2 that id may
// be another vehicle's device id. Each vehicle chosen is named, queried and
// given tasks by its own device's IDNO.
TEST_F(FtpTaskWindowsTest, TheChosenVehicleIsQueriedByItsOwnDevice) {
  const std::vector<CVehicleBase*> fleet = qt::AddCrossedFleet("FTP-CROSSED", 3, {.online = 1});
  CDlgFtpTaskSetUp list(&main_);
  ASSERT_TRUE(list.Create(CDlgFtpTaskSetUp::IDD, &main_));
  // Visits the vehicles out of order, so a choice that merely kept the first or the previous
  // vehicle would show up.
  for (CVehicleBase* chosen : {fleet[1], fleet[2], fleet[0]}) {
    SCOPED_TRACE(CStringA(chosen->GetName()).GetString());
    // Stands in for the picker's answer, with the vehicle's id in wParam. SendMessage returns only
    // after the dialog has handled it, so the checks can follow at once.
    list.SendMessage(WM_DEVLIST_RESULT, static_cast<WPARAM>(chosen->GetId()), 0);
    CString shown;
    list.GetDlgItemText(CDlgFtpTaskSetUp::IDC_VEHICLE, shown);
    EXPECT_EQ(chosen->GetName(), shown);
    EXPECT_EQ(chosen->GetMainDevIdnoText(), list.GetChosenIdno());
    list.OnAdd();
    ASSERT_NE(list.GetEditor(), nullptr);
    // The editor must take over the device chosen last, also when it was opened before for another
    // vehicle.
    EXPECT_EQ(chosen->GetMainDevIdnoText(), list.GetEditor()->m_strIdno);
    list.GetEditor()->ShowWindow(SW_HIDE);
  }
  list.DestroyWindow();
}

// Three tasks added through the list's editor for two devices; queried for
// one and for all; paused, cancelled and deleted.
TEST_F(FtpTaskWindowsTest, TasksAreAddedQueriedChangedAndDeleted) {
  qt::SimLogin login("ftp-list", 2, 63);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  std::vector<CVehicleBase*> vehicles;
  for (size_t i = 0; i < 2; ++i) {
    const std::string& idno = login.GetFleet().vehicles[i].devices[0].idno;
    login.Sim().Tasks().SetRefusal(idno, 0);
    CVehicleBase* known = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
    const std::string name = "Ftp " + std::to_string(i);
    // The login may already have brought in a vehicle with this device; one is added only when
    // none is found, to avoid a second vehicle for the same id.
    if (known == nullptr) known = qt::AddFleetVehicle(name.c_str(), {.online = 1, .idno = idno.c_str()});
    vehicles.push_back(known);
  }
  CDlgFtpTaskSetUp list(&main_);
  ASSERT_TRUE(list.Create(CDlgFtpTaskSetUp::IDD, &main_));
  {
    qt::ModalScript script;
    script.AnswerMessageBox(IDOK);
    // Two answers, one for the box from OnAdd and one for the box from OnQuery. Without a chosen
    // vehicle both must stop there, with no editor made and no query running.
    script.AnswerMessageBox(IDOK);
    list.OnAdd();
    list.OnQuery();
    EXPECT_EQ((std::vector<std::wstring>{L"未选择车辆设备，请选择一台车辆设备", L"未选择车辆设备，请选择一台车辆设备"}),
              Shown(script));
    EXPECT_EQ(nullptr, list.GetEditor());
    EXPECT_FALSE(list.IsQuerying());
  }
  const COleDateTime today = COleDateTime::GetCurrentTime();
  for (int task = 0; task < 3; ++task) {
    // Tasks 0 and 1 go to the first vehicle and task 2 to the second, so a query for the second
    // finds one task and a query for all finds three.
    CVehicleBase* vehicle = vehicles[task == 2 ? 1 : 0];
    list.SendMessage(WM_DEVLIST_RESULT, static_cast<WPARAM>(vehicle->GetId()), 0);
    EXPECT_EQ(vehicle->GetMainDevIdnoText(), list.GetChosenIdno());
    list.OnAdd();
    CDlgFtpTaskAdd* editor = list.GetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsWindowVisible());
    editor->m_nChannel = task + 1;
    // One-hour ranges from 8:00, 9:00 and 10:00. Begin and end lie on the same day, so each begin
    // time has to be earlier than its end time.
    editor->m_BeginTime = COleDateTime(today.GetYear(), today.GetMonth(), today.GetDay(), 8 + task, 0, 0);
    editor->m_EndTime = COleDateTime(today.GetYear(), today.GetMonth(), today.GetDay(), 9 + task, 0, 0);
    editor->UpdateControls();
    editor->CheckDlgButton(CDlgFtpTaskAdd::IDC_WIFI, BST_CHECKED);
    editor->CheckDlgButton(CDlgFtpTaskAdd::IDC_MOBILE, BST_CHECKED);
    editor->OnSave();
    // Waits for each reply before the next task is composed, so the replies cannot be mixed up.
    ASSERT_TRUE(qt::PumpUntil([&] { return editor->GetReplyCode() == WIROX_CMD_SUCCESS; }, 10000)) << task;
  }
  // The last choice was the second vehicle: one task.
  ASSERT_TRUE(QueryRows(list, 1));
  EXPECT_TRUE(list.IsQuerying());
  CListCtrl& tasks = list.GetTaskList();
  const std::wstring second(vehicles[1]->GetMainDevIdnoText().GetString());
  // The row shows channel 3, the number chosen in the editor, counted from 1.
  EXPECT_EQ((std::vector<std::wstring>{second, L"新建", L"S1", L"通道3"}),
            (std::vector<std::wstring>{Cell(tasks, 0, 1), Cell(tasks, 0, 2), Cell(tasks, 0, 3), Cell(tasks, 0, 4)}));
  EXPECT_EQ(L"Wifi,3G/4G", Cell(tasks, 0, 11));
  EXPECT_EQ(L"", Cell(tasks, 0, 7));

  list.CheckDlgButton(CDlgFtpTaskSetUp::IDC_ALL_DEVICES, BST_CHECKED);
  // The second vehicle is still the chosen one; the ticked box must override it.
  ASSERT_TRUE(QueryRows(list, 3)) << tasks.GetItemCount();
  {
    qt::ModalScript script;
    script.AnswerMessageBox(IDOK);
    // No row is ticked yet, so the only result may be the request to choose a record.
    list.OnChangeState(CDlgFtpTaskSetUp::kPause);
    EXPECT_EQ((std::vector<std::wstring>{L"请选择一条记录"}), Shown(script));
  }
  const struct {
    uint8_t operation;
    // Pausing the first two rows and then cancelling the first leaves one cancelled, one paused
    // and one new task. The deletion below counts on this, and so on the rows keeping their order
    // between queries.
    int ticked;  // rows ticked, from the first
    const wchar_t* state;
  } changes[] = {{CDlgFtpTaskSetUp::kPause, 2, L"已暂停"}, {CDlgFtpTaskSetUp::kCancel, 1, L"已取消"}};
  for (const auto& change : changes) {
    for (int row = 0; row < tasks.GetItemCount(); ++row) tasks.SetCheck(row, row < change.ticked);
    list.OnChangeState(change.operation);
    ASSERT_TRUE(qt::PumpUntil(
        [&] {
          // Queries again on each try, because the reply to a change and the list's next contents
          // arrive at different times. The row count stays 3 throughout, so the state cells have
          // to be counted too.
          if (!QueryRows(list, 3)) return false;
          int shown = 0;
          for (int row = 0; row < 3; ++row) shown += Cell(tasks, row, 2) == change.state ? 1 : 0;
          return shown == change.ticked;
        },
        10000))
        << change.state;
  }
  // A deletion answered No sends nothing; Yes deletes the ticked tasks.
  for (int answer : {IDNO, IDYES}) {
    qt::ModalScript script;
    script.AnswerMessageBox(answer);
    // Ticks the one paused task anew in each pass. OnDelete must ask exactly once, whichever
    // answer follows.
    TickState(tasks, L"已暂停");
    list.OnDelete();
    EXPECT_EQ(1u, script.Shown().size());
  }
  // Three tasks less the paused one leave two, the cancelled and the new one.
  ASSERT_TRUE(qt::PumpUntil([&] { return QueryRows(list, 2); }, 10000));
  for (int row = 0; row < 2; ++row) EXPECT_NE(L"已暂停", Cell(tasks, row, 2));

  // Closing the window while querying empties it and stops the refresh.
  list.SendMessage(WM_CLOSE);
  EXPECT_FALSE(list.IsQuerying());
  // The list can still be read here: WM_CLOSE ends the querying but does not destroy the window,
  // which is done separately below.
  EXPECT_EQ(0, tasks.GetItemCount());
  list.DestroyWindow();
}

}  // namespace
