// What the operator does from the event pane: the alarm list's commands on
// the alarm's device, the alarm-shield button and vehicles dropped from the
// device tree; and the main window's talk-back request for an alarm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "DevBase.h"
#include "DevCtrlMgr.h"
#include "DevGroup.h"
#include "DlgAlarmPic.h"
#include "DlgCmdSend.h"
#include "DlgDevList.h"
#include "DlgSendCMD.h"
#include "DlgSendCtrlSet.h"
#include "DlgSnapshot.h"
#include "DlgPaneEvent.h"
#include "DownSnapshot.h"
#include "GpsRecords.h"
#include "OleDropInfo.h"
#include "ShellTestSupport.h"
#include "SvrVersion.h"
#include "TrakonDlg.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "VehicleBase.h"
#include "XTPExcelTabCtrl.h"
#include "qt/FleetFixture.h"
#include "qt/ModalCloser.h"
#include "qt/MessageRecorder.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"
#include "wirox_testhook.h"

namespace {

struct TalkbackRequest {
  int devId;
  CString vehicle;
  CString time;
};

// Takes the place of the window that would ask the operator, so a talk-back alarm leaves an entry
// that a test can read.
class RequestRecordingMain : public shelltest::CBareMainWindow {
 public:
  std::vector<TalkbackRequest> requests;

 protected:
  void ShowTalkbackRequest(int devId, const CString& vehicleName, const CString& alarmTime) override {
    requests.push_back({devId, vehicleName, alarmTime});
  }
};

// Records the commands that reach the pane; with `swallow` they stop there.
class CommandRecordingPane : public CDlgPaneEvent {
 public:
  std::vector<UINT> commands;
  // Set where a test only asks which commands arrive, so that no snapshot or command window starts
  // as a side effect.
  bool swallow = false;

 protected:
  // The command is noted before it is passed on or stopped, so the record is the same either way.
  // Only the low word is kept, which is the command's id without the notification code.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(LOWORD(wParam));
    return swallow ? TRUE : CDlgPaneEvent::OnCommand(wParam, lParam);
  }
};

// Builds an alarm at 05:06:07 for the vehicle's main device. A given idno replaces the device's
// own, which is how the tests name a device that nobody knows. The copy stops one byte short of
// the zeroed field, so the text stays terminated.
_GPSVehicleAlarm AlarmOf(CVehicleBase* vehicle, const char* idno = nullptr) {
  _GPSVehicleAlarm alarm = {};
  std::strncpy(alarm.szDevIDNO, idno != nullptr ? idno : vehicle->GetMainDevice()->GetIdno(),
               sizeof(alarm.szDevIDNO) - 1);
  // A type that opens no window on a double click; the tests that need another type overwrite it.
  alarm.sAlarmType = 10;
  alarm.AlarmTime.SetHour(5);
  alarm.AlarmTime.SetMinute(6);
  alarm.AlarmTime.SetSecond(7);
  return alarm;
}

class EventPaneCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::UseTestFolders();
    // The shield settings are a singleton, so they are emptied here to keep what an earlier test
    // set away from the alarms listed below.
    CVMgrDeviceUserAlarmShield::GetInstance()->SetUserShield({});
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
    ASSERT_TRUE(pane_.Create(CDlgPaneEvent::IDD, &main_));
    pane_.MoveWindow(0, 0, 900, 260);
    pane_.SendMessage(WM_PANE_EVENT_RELOAD);
  }
  // The server version is global and goes back to what it was before the test. The pane is
  // destroyed before the main window, which is its parent.
  void TearDown() override {
    CSvrVersion::Set(version_);
    pane_.DestroyWindow();
    main_.DestroyWindow();
    qt::PumpUntilIdle();
  }
  // `module` holds the device's ability bits. Tests that must tell a device id from a vehicle id
  // pass a `devId` from qt::NextFleetId(), so that mixing up the two shows.
  static CVehicleBase* AddVehicle(const char* name, int module, int devId = 0) {
    qt::FleetVehicle wanted;
    wanted.online = 1;
    wanted.module = module;
    wanted.devId = devId;
    return qt::AddFleetVehicle(name, wanted);
  }
  // Lists the alarm as the selected row.
  void ListSelected(const _GPSVehicleAlarm& alarm) {
    // Alarms from earlier calls may still be listed, so the check is for one more and not for a
    // total.
    const int before = pane_.GetAlarmCount();
    pane_.AddVehiAlarm(&alarm, 0);
    EXPECT_EQ(pane_.GetAlarmCount(), before + 1);
    // The list has to be refreshed before the selection, or the new alarm would have no row to
    // select. Row 0 is taken as the alarm just added, also when older ones are listed below it.
    pane_.RefreshAlarmList();
    CXListCtrl& list = pane_.GetList(CDlgPaneEvent::LIST_ALARM);
    list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The selection mark is a value of its own in a list control and is set along with the item
    // state, so both point to row 0.
    list.SetSelectionMark(0);
  }
  // Lists the alarm, selects it and chooses `command` from the row's menu.
  void ChooseFromMenu(const _GPSVehicleAlarm& alarm, UINT command) {
    ListSelected(alarm);
    // The answer is prepared before the right click, because the menu holds the call until it is
    // closed.
    qt::ModalScript script;
    script.AnswerMenu(command);
    Notify(NM_RCLICK, 0);
    // Pumping lets a command that the menu posted reach the pane before the caller looks for it.
    qt::PumpUntilIdle();
  }
  // A click of `code` on the alarm list's row.
  void Notify(UINT code, int row) {
    // Imitates the notification a list control sends its parent. `row` is passed on unchecked, so
    // -1 stands for a click beside the rows.
    NMITEMACTIVATE click = {};
    click.hdr.hwndFrom = pane_.GetList(CDlgPaneEvent::LIST_ALARM).GetSafeHwnd();
    click.hdr.idFrom = CDlgPaneEvent::IDC_LIST_ALARM;
    click.hdr.code = code;
    click.iItem = row;
    pane_.SendMessage(WM_NOTIFY, CDlgPaneEvent::IDC_LIST_ALARM, reinterpret_cast<LPARAM>(&click));
  }
  bool Received(UINT command) const {
    return std::find(pane_.commands.begin(), pane_.commands.end(), command) != pane_.commands.end();
  }

  // Read when the fixture is constructed, so before a test can set another version; TearDown puts
  // it back.
  const int version_ = CSvrVersion::Get();
  RequestRecordingMain main_;
  CommandRecordingPane pane_;
};

// The device's abilities decide which commands the menu offers, and only a
// version-2 server's menu offers any.
TEST_F(EventPaneCommands, TheMenuOffersWhatTheAlarmsDeviceCanDo) {
  // Each ability is one bit: 8 for text, 32 for snapshot and 64 for listening, so a device with
  // all three has 104.
  constexpr int kText = 1 << 3, kSnapshot = 1 << 5, kListen = 1 << 6;
  const struct {
    int version;
    int module;
    std::set<UINT> offered;
  } cases[] = {
      {2, kListen | kSnapshot | kText,
       {CDlgPaneEvent::ID_ALARM_LISTEN, CDlgPaneEvent::ID_ALARM_SNAPSHOT, CDlgPaneEvent::ID_ALARM_TEXT}},
      {2, kListen, {CDlgPaneEvent::ID_ALARM_LISTEN}},
      {2, kSnapshot | kText, {CDlgPaneEvent::ID_ALARM_SNAPSHOT, CDlgPaneEvent::ID_ALARM_TEXT}},
      {2, 0, {}},
      {1, kListen | kSnapshot | kText, {}},
  };
  // Only the arrival of a command matters here, so the pane stops it before it acts.
  pane_.swallow = true;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    CSvrVersion::Set(c.version);
    CVehicleBase* vehicle = AddVehicle(("menu van " + std::to_string(n++)).c_str(), c.module);
    // All three commands are tried in each case, including those the menu should lack: choosing
    // one that is not offered must leave no trace in the pane.
    for (UINT command :
         {CDlgPaneEvent::ID_ALARM_LISTEN, CDlgPaneEvent::ID_ALARM_SNAPSHOT, CDlgPaneEvent::ID_ALARM_TEXT}) {
      // Emptied for each try, or a command received earlier would pass for this one.
      pane_.commands.clear();
      ChooseFromMenu(AlarmOf(vehicle), command);
      EXPECT_EQ(Received(command), c.offered.count(command) == 1) << command;
    }
    pane_.ClearAlarms();
  }
}

// The commands are sent to the pane directly, without the menu, and here they run for real. The
// snapshot makes the main window busy at once, and the text message opens the command window with
// the alarm's vehicle already in it.
TEST_F(EventPaneCommands, SnapshotAndTextMessageGoToTheAlarmsVehicle) {
  CSvrVersion::Set(2);
  CVehicleBase* vehicle = AddVehicle("command van", 0xFF);
  ListSelected(AlarmOf(vehicle));
  pane_.SendMessage(WM_COMMAND, CDlgPaneEvent::ID_ALARM_SNAPSHOT);
  EXPECT_TRUE(main_.IsSnapshotBusy());
  // Ended before the download window starts it.
  main_.SendMessage(WM_SNAPSHOT_DONE, SNAPSHOT_FAILED, 0);

  pane_.SendMessage(WM_COMMAND, CDlgPaneEvent::ID_ALARM_TEXT);
  CDlgCmdSend* window = main_.GetCmdSendDlg();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsWindowVisible());
  ASSERT_EQ(window->GetDeviceList().GetItemCount(), 1);
  // The row carries the id of the vehicle's main device, not the vehicle's own id.
  EXPECT_EQ(static_cast<int>(window->GetDeviceList().GetItemData(0)), vehicle->GetMainDevice()->GetDevId());
}

// An alarm whose device has left the registry: the command window still
// comes up, empty; no snapshot is taken.
TEST_F(EventPaneCommands, CommandsOnAnUnknownDeviceDoNothingButShowTheCommandWindow) {
  CVehicleBase* vehicle = AddVehicle("gone van", 0xFF);
  // The vehicle exists, but the alarm names a device that does not, so the lookup by the alarm's
  // IDNO has to fail.
  ListSelected(AlarmOf(vehicle, "no-such-device"));
  pane_.SendMessage(WM_COMMAND, CDlgPaneEvent::ID_ALARM_SNAPSHOT);
  pane_.SendMessage(WM_COMMAND, CDlgPaneEvent::ID_ALARM_LISTEN);
  EXPECT_FALSE(main_.IsSnapshotBusy());
  pane_.SendMessage(WM_COMMAND, CDlgPaneEvent::ID_ALARM_TEXT);
  ASSERT_NE(main_.GetCmdSendDlg(), nullptr);
  EXPECT_TRUE(main_.GetCmdSendDlg()->IsWindowVisible());
  EXPECT_EQ(main_.GetCmdSendDlg()->GetDeviceList().GetItemCount(), 0);
}

TEST_F(EventPaneCommands, TheShieldButtonOpensTheShieldSettings) {
  qt::ModalCloser closer;
  // Set up before the click, because the command does not return until the modal window is closed.
  closer.CloseNext(IDCANCEL);
  pane_.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPaneEvent::IDC_BTN_SHIELD, BN_CLICKED),
                    reinterpret_cast<LPARAM>(pane_.GetDlgItem(CDlgPaneEvent::IDC_BTN_SHIELD)->GetSafeHwnd()));
  // The count is the evidence that the button opened a window and that it was just one.
  EXPECT_EQ(closer.Closed(), 1);
}

// A click on an alarm row selects its vehicle in the device tree, unless the
// tree is busy with its own selection.
TEST_F(EventPaneCommands, AClickedAlarmSelectsItsVehicleInTheTree) {
  constexpr UINT kTreeSelectsVehicle = 5683;
  CVehicleBase* vehicle = AddVehicle("clicked van", 0);
  qt::MessageRecorder tree;
  int treeSelecting = 0;
  // The pane gets the address of the flag and not its value, so the later change to 1 takes effect
  // without another call.
  pane_.SetDevPane(tree.hwnd(), &treeSelecting);
  ListSelected(AlarmOf(vehicle));
  // With a single alarm listed, row 0 is the alarm, row 1 lies past the end and -1 is no row at
  // all. Only the first click may reach the tree.
  for (int row : {0, 1, -1}) Notify(NM_CLICK, row);
  const auto selected = tree.MessagesOf(kTreeSelectsVehicle);
  ASSERT_EQ(selected.size(), 1u) << "rows past the list select nothing";
  EXPECT_EQ(static_cast<int>(selected[0].wParam), vehicle->GetId());
  treeSelecting = 1;
  Notify(NM_CLICK, 0);
  EXPECT_EQ(tree.Count(kTreeSelectsVehicle), 1u);
  // The recorder and the flag are locals while the pane belongs to the fixture, so the pane must
  // let go of both before they vanish.
  pane_.SetDevPane(nullptr, nullptr);
}

// A right click shows the vehicle of the alarm's device in the tree even
// while the tree is busy; its device id is not its vehicle id.
TEST_F(EventPaneCommands, ARightClickedAlarmSelectsItsVehicleEvenInABusyTree) {
  constexpr UINT kTreeSelectsVehicle = 5683;
  CVehicleBase* vehicle = AddVehicle("right-clicked van", 0, qt::NextFleetId());
  qt::MessageRecorder tree;
  // Busy from the start: a left click would be held back in this state, a right click is not.
  int treeSelecting = 1;
  pane_.SetDevPane(tree.hwnd(), &treeSelecting);
  // Answering with 0 picks no command, so only the right click itself can cause a selection.
  ChooseFromMenu(AlarmOf(vehicle, "no-such-device"), 0);
  EXPECT_EQ(tree.Count(kTreeSelectsVehicle), 0u) << "an unknown device selects nothing";
  // The alarm of the unknown device is removed, so the next right click can only concern the known
  // one.
  pane_.ClearAlarms();
  ChooseFromMenu(AlarmOf(vehicle), 0);
  const auto selected = tree.MessagesOf(kTreeSelectsVehicle);
  ASSERT_EQ(selected.size(), 1u);
  // The tree is given the vehicle's id. The device has an id of its own here, so sending that one
  // instead would be noticed.
  EXPECT_EQ(static_cast<int>(selected[0].wParam), vehicle->GetId());
  pane_.SetDevPane(nullptr, nullptr);
}

// A double click opens the window of the alarm's type; the modal windows on
// the way are answered with `answer`.
TEST_F(EventPaneCommands, ADoubleClickOpensTheWindowOfTheAlarmsType) {
  CVehicleBase* vehicle = AddVehicle("double-clicked van", 0);
  // Starts from the common alarm and sets what decides the window: the type, the info value and,
  // in nParam[1], the length of the attached file.
  auto alarmOf = [&](int16_t type, int16_t info, int fileLength) {
    _GPSVehicleAlarm alarm = AlarmOf(vehicle);
    alarm.sAlarmType = type;
    alarm.sAlarmInfo = info;
    alarm.nParam[1] = fileLength;
    std::strcpy(alarm.szGuid, "guid-7");
    return alarm;
  };
  // Type alone does not settle the case. Type 130 opens a download only with a file length, here
  // 4000, and nothing with 0. Type 113 opens the vehicle picker with info 7 but nothing with info
  // 1, and only a picker closed with OK goes on to the dispatch window.
  const struct {
    const char* what;
    _GPSVehicleAlarm alarm;
    int answer;  // 0: no modal window expected
    bool pictures;
    bool dispatch;
  } cases[] = {
      {"pictures", alarmOf(38, 0, 0), 0, true, false},
      {"attachment naming a file: its download", alarmOf(130, 0, 4000), IDCANCEL, false, false},
      {"attachment naming no file", alarmOf(130, 0, 0), 0, false, false},
      {"device event: picker cancelled", alarmOf(113, 7, 0), IDCANCEL, false, false},
      {"device event: vehicles picked", alarmOf(113, 7, 0), IDOK, false, true},
      {"client page event without its plug-in", alarmOf(113, 1, 0), 0, false, false},
      {"other type", alarmOf(10, 0, 0), 0, false, false},
  };
  // Created up front so that each round can check that the snapshot window stays hidden.
  main_.CreateSnapshotDlg();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both windows outlast a round, so they are hidden first; one that is visible afterwards was
    // opened by this double click.
    main_.GetAlarmPicDlg()->ShowWindow(SW_HIDE);
    main_.GetSendCmdDlg()->ShowWindow(SW_HIDE);
    ListSelected(c.alarm);
    qt::ModalCloser closer;
    // Armed only where a modal window is expected, and the count below is 0 for the others.
    if (c.answer != 0) closer.CloseNext(c.answer);
    Notify(NM_DBLCLK, 0);
    qt::PumpUntilIdle();
    EXPECT_EQ(closer.Closed(), c.answer != 0 ? 1 : 0);
    EXPECT_EQ(main_.GetAlarmPicDlg()->IsWindowVisible() != FALSE, c.pictures);
    EXPECT_EQ(main_.GetSendCmdDlg()->IsWindowVisible() != FALSE, c.dispatch);
    EXPECT_FALSE(main_.GetSnapshotDlg()->IsWindowVisible());
  }
  main_.GetAlarmPicDlg()->ShowWindow(SW_HIDE);
}

// The clear-alarm control asks the password first and goes to the alarm's
// device only when confirmed.
TEST_F(EventPaneCommands, TheClearAlarmControlGoesToTheAlarmsDeviceWithThePassword) {
  CVehicleBase* vehicle = AddVehicle("cleared van", 0, qt::NextFleetId());
  ListSelected(AlarmOf(vehicle));
  // The start of the call record, made of the function, the device's IDNO and the control number.
  // The device has its own id, but the call names it by IDNO.
  const std::string expected = std::string("WIROX_MCSendCtrl ") + vehicle->GetMainDevice()->GetIdno() + " 18";
  for (int answer : {IDCANCEL, IDOK}) {
    wiroxhook::ClearCalls();
    qt::ModalCloser closer;
    // The password is typed in both rounds before the prompt is closed. The cancelled round
    // therefore shows that the answer decides, and not whether a password is there.
    closer.CloseNext(answer, [](HWND prompt) { SetDlgItemTextW(prompt, CDlgSendCtrlSet::IDC_PASSWORD, L"secret"); });
    pane_.SendMessage(WM_COMMAND, CDlgPaneEvent::ID_ALARM_CLEAR_CONTROL);
    EXPECT_EQ(closer.Closed(), 1);
    const auto calls = wiroxhook::Calls();
    const bool sent = std::any_of(calls.begin(), calls.end(), [&](const std::string& call) {
      return call.rfind(expected, 0) == 0;
    });
    EXPECT_EQ(sent, answer == IDOK) << answer;
  }
}

// ---- Drag and drop --------------------------------------------------------------------------

class DroppedData {
 public:
  // Puts the fields into a movable global block, the form in which OLE passes memory data, and
  // registers the format by name so that the pane arrives at the same number. The data source
  // takes over the block, so it is not freed here.
  DroppedData(const wchar_t* format, std::vector<int32_t> fields) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, fields.size() * sizeof(int32_t));
    std::memcpy(GlobalLock(memory), fields.data(), fields.size() * sizeof(int32_t));
    GlobalUnlock(memory);
    source_.CacheGlobalData(static_cast<CLIPFORMAT>(RegisterClipboardFormat(format)), memory);
    // GetIDataObject(TRUE) adds a reference, which the attached data object releases when it is
    // destroyed.
    data_.Attach(source_.GetIDataObject(TRUE));
  }
  COleDataObject* Get() { return &data_; }

 private:
  // Declared before data_, so it is destroyed after it and the attached object never outlives its
  // source.
  COleDataSource source_;
  COleDataObject data_;
};

// The drag data name devices; the truck's device id is not its vehicle id.
TEST_F(EventPaneCommands, VehiclesDroppedFromTheTreeAreMonitored) {
  CVehicleBase* van = AddVehicle("drop van", 0);
  CVehicleBase* truck = AddVehicle("drop truck", 0, qt::NextFleetId());
  const int truckDevice = truck->GetMainDevice()->GetDevId();
  ASSERT_NE(truckDevice, truck->GetId());
  // A channel drag starts with a device id. A node drag starts with a kind: 3 is followed by a
  // device id, and 1 with 0 brings in both vehicles. Kind 3 with the truck's vehicle id, the id
  // -42 and the kind 9 monitor nothing, yet the drop is still accepted, because acceptance depends
  // on the format alone.
  const struct {
    const wchar_t* format;
    std::vector<int32_t> fields;
    LRESULT accepted;
    std::vector<CVehicleBase*> monitored;
  } cases[] = {
      {L"V_DEV_CHN_DRAG", {van->GetMainDevice()->GetDevId(), 1}, 1, {van}},
      {L"V_DEV_NODE_DRAG", {3, truckDevice}, 1, {truck}},
      {L"V_DEV_CHN_DRAG", {truckDevice, 0}, 1, {truck}},
      {L"V_DEV_NODE_DRAG", {3, truck->GetId()}, 1, {}},
      {L"V_DEV_NODE_DRAG", {3, -42}, 1, {}},
      {L"V_DEV_NODE_DRAG", {9, van->GetId()}, 1, {}},
      {L"V_DEV_NODE_DRAG", {1, 0}, 1, {van, truck}},
      {L"OTHER_DRAG", {3, van->GetId()}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // The monitored vehicles of the last round are removed, and the alarm tab is chosen so that a
    // switch to the monitored tab can be seen.
    pane_.ClearVehiRunning();
    pane_.SelectTab(CDlgPaneEvent::LIST_ALARM);
    DroppedData data(c.format, c.fields);
    COleDropInfo info(data.Get(), 0, DROPEFFECT_COPY, DROPEFFECT_COPY, CPoint(10, 10));
    // Dragging over the pane already switches to the monitored tab if the format is known; the
    // drop below needs that tab in front.
    EXPECT_EQ(pane_.SendMessage(WM_OLE_DRAG_OVER, reinterpret_cast<WPARAM>(&info)), c.accepted ? DROPEFFECT_COPY : 0);
    EXPECT_EQ(pane_.GetTabCtrl()->GetCurSel(),
              pane_.GetTabOf(c.accepted ? CDlgPaneEvent::LIST_MONITOR : CDlgPaneEvent::LIST_ALARM));
    // In MFC, -1 from the extended drop means "not handled here", and the framework then makes the
    // plain drop, which is sent next.
    EXPECT_EQ(static_cast<DROPEFFECT>(pane_.SendMessage(WM_OLE_DROP_EX, reinterpret_cast<WPARAM>(&info))),
              static_cast<DROPEFFECT>(-1));
    EXPECT_EQ(pane_.SendMessage(WM_OLE_DROP, reinterpret_cast<WPARAM>(&info)), c.accepted);
    qt::PumpUntilIdle();
    for (CVehicleBase* vehicle : c.monitored) EXPECT_TRUE(pane_.IsMonitored(vehicle->GetId())) << vehicle->GetId();
    // A case that lists vehicles checks that each is monitored; an empty list has to check the
    // count, since it has nothing to loop over.
    if (c.monitored.empty()) {
      EXPECT_EQ(pane_.GetMonitorCount(), 0);
    }
  }
}

// A drop lands only on the monitored tab.
TEST_F(EventPaneCommands, ADropOnAnotherTabIsRefused) {
  CVehicleBase* van = AddVehicle("late van", 0);
  pane_.SelectTab(CDlgPaneEvent::LIST_EVENT);
  DroppedData data(L"V_DEV_NODE_DRAG", {3, van->GetMainDevice()->GetDevId()});
  COleDropInfo info(data.Get(), 0, DROPEFFECT_COPY, DROPEFFECT_COPY, CPoint(10, 10));
  // No drag-over is sent first, as that would bring the monitored tab to the front and the drop
  // would be accepted.
  EXPECT_EQ(pane_.SendMessage(WM_OLE_DROP, reinterpret_cast<WPARAM>(&info)), FALSE);
  EXPECT_FALSE(pane_.IsMonitored(van->GetId()));
}

// ---- Talk-back request ------------------------------------------------------------------------

TEST_F(EventPaneCommands, ATalkbackAlarmAsksTheOperatorAboutItsDevice) {
  CVehicleBase* van = AddVehicle("talking van", 0);
  // Minimized first, so that the window coming back up is a visible sign of a request. No alarm
  // and an unknown device must leave it minimized.
  main_.ShowWindow(SW_MINIMIZE);
  main_.DoAlarmAction(CTrakonDlg::ALARM_ACTION_TALKBACK, nullptr);
  const _GPSVehicleAlarm unknown = AlarmOf(van, "no-such-device");
  main_.DoAlarmAction(CTrakonDlg::ALARM_ACTION_TALKBACK, &unknown);
  EXPECT_TRUE(main_.requests.empty());
  EXPECT_TRUE(main_.IsIconic());

  const _GPSVehicleAlarm alarm = AlarmOf(van);
  main_.DoAlarmAction(CTrakonDlg::ALARM_ACTION_TALKBACK, &alarm);
  ASSERT_EQ(main_.requests.size(), 1u);
  EXPECT_EQ(main_.requests[0].devId, van->GetMainDevice()->GetDevId());
  EXPECT_EQ(main_.requests[0].vehicle, L"talking van");
  // Only the time of day is handed over, with two digits for each part: 5, 6 and 7 become
  // 05:06:07.
  EXPECT_EQ(main_.requests[0].time, L"05:06:07");
  EXPECT_FALSE(main_.IsIconic());
}

// ---- Dispatch to an alarm ---------------------------------------------------------------------

// The tree fills a branch as it opens.
HTREEITEM ItemOf(CWndTree& tree, HTREEITEM parent, const CVehicleBase* vehicle) {
  // Searches depth first below `parent`, which is not compared itself. The item data is only
  // compared as an address and never read through, so it does no harm if a node holds something
  // other than a vehicle.
  for (HTREEITEM child = tree.GetChildItem(parent); child != nullptr; child = tree.GetNextSiblingItem(child)) {
    if (reinterpret_cast<const CVehicleBase*>(tree.GetItemData(child)) == vehicle) return child;
    // Opened before the search goes down, because the children do not exist until then.
    tree.Expand(child, TVE_EXPAND);
    if (HTREEITEM found = ItemOf(tree, child, vehicle)) return found;
  }
  return nullptr;
}

// The vehicles ticked in the picker reach the dispatch window by their main
// devices (the dispatch goes to terminals of type 2), also where a vehicle's id
// is another vehicle's device id.
TEST_F(EventPaneCommands, TheDispatchListsTheTickedVehiclesThemselves) {
  CDevGroup* company = qt::AddFleetGroup(0, "Dispatch Crossed Co");
  const std::vector<CVehicleBase*> fleet =
      qt::AddCrossedFleet("dispatch van", 2, {.groupId = company->GetInfo()->nID, .online = 1, .devType = 2});
  CDevCtrlMgr::GetInstance()->InvalidateLayout();
  // The alarm comes from the first vehicle and the tick goes to the second, so a dispatch window
  // that simply listed the alarm's own vehicle would fail.
  CVehicleBase* ticked = fleet[1];
  bool found = false;
  qt::ModalCloser closer;
  closer.CloseNext(IDOK, [&](HWND window) {
    // FromHandlePermanent gives null for a window without a lasting MFC object, and the cast gives
    // null for another class. In both cases `found` stays false and the test fails below.
    auto* picker = dynamic_cast<CDlgDevList*>(CWnd::FromHandlePermanent(window));
    if (picker == nullptr) return;
    CWndTree& tree = picker->GetTree();
    const HTREEITEM item = ItemOf(tree, tree.GetRootItem(), ticked);
    found = item != nullptr;
    // The state image number sits in bits 12 to 15, so 0x2000 selects image 2, the ticked box of a
    // tree with check boxes.
    if (found) tree.SetItemState(item, 0x2000, TVIS_STATEIMAGEMASK);
  });
  // Returns only after the picker is closed, so the callback has run and `found` is settled by the
  // next line.
  main_.DispatchToAlarm(AlarmOf(fleet[0]), &pane_);
  ASSERT_TRUE(found) << "the picker shows the vehicle";
  CDlgSendCMD* dispatch = main_.GetSendCmdDlg();
  ASSERT_NE(dispatch, nullptr);
  ASSERT_EQ(dispatch->GetList().GetItemCount(), 1);
  // Compared by name, since the ids of the two vehicles cross: taking one kind of id for the other
  // would still list one vehicle, but the wrong one.
  EXPECT_EQ(dispatch->GetList().GetItemText(0, 0), ticked->GetName());
  dispatch->ShowWindow(SW_HIDE);
}

}  // namespace
