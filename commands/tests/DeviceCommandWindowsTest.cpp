// The SMS command texts, the version of an upgrade file's name, the upgrade
// notice and the task event window's answer and report, headless against
// the client network library's test hook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CmdWindowHelpers.h"
#include "DevGroup.h"
#include "DlgDevSendMessage.h"
#include "DlgDevSendMsgModNum.h"
#include "DevUserAnswer.h"
#include "DlgDevUpgrade.h"
#include "DlgSendCMD.h"
#include "DlgTaskEventInfo.h"
#include "LangMgr.h"
#include "Language.h"
#include "LoginInfo.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/MessageRecorder.h"
#include "qt/ProcessRecorder.h"
#include "qt/Pump.h"
#include "SimServer.h"
#include "TaskDesk.h"
#include "qt/SimLogin.h"
#include "qt/TipCloser.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

// Loads the English texts and drops the library calls made during set-up, so a test sees only its
// own.
class DeviceCommandWindowsTest : public qt::MainWindowFixture {
 protected:
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
    wiroxhook::ClearCalls();
  }
};

// The help button's document is in the program folder for each language.
TEST(SmsCommandDocument, TheHelpOpensTheDocumentOfTheCurrentLanguage) {
  const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
  ASSERT_NE(programDir, nullptr);
  CLangMgr* languages = CLangMgr::GetInstance();
  languages->SetFolder(CString(programDir) + L"/", CString(programDir) + L"/");
  CString languageFile;
  languages->GetLangFilePath(languageFile);
  // The document is chosen by the current language, so the file name expected below holds only if
  // this does.
  ASSERT_EQ(CString(L"english"), languages->GetCurLangName());
  // Records the launch, so that the test can check the program's arguments.
  qt::ProcessRecorder launches;
  CmdWindow::OpenSmsCommandDoc(nullptr);
  ASSERT_EQ(1u, launches.Launches().size());
  const std::vector<std::string> argv = launches.Launches()[0].argv;
  // argv[0] is the program and argv[1] the document, with nothing after it.
  ASSERT_EQ(2u, argv.size());
  EXPECT_EQ("english.pdf", std::filesystem::path(argv[1]).filename());
  EXPECT_TRUE(std::filesystem::is_regular_file(argv[1])) << argv[1];
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(argv[1]).parent_path() / "chinese.pdf"));
}

TEST(SmsCommandText, LoginReceiptAndCommandInTheirPlaces) {
  const CString longAddress(std::wstring(60, L'a').c_str());
  // The order is user, password, receipt flag, phone and command. Without a receipt the phone is
  // replaced by 110; with one it is used as given, even when empty, which leaves two commas side
  // by side. The last command is 68 characters (6 for "SETIP:", 60 and 2), 85 with what goes
  // before it; the result is then empty rather than a cut command.
  const struct {
    const wchar_t* user;
    bool receipt;
    const wchar_t* phone;
    CString command;
    const wchar_t* expected;
  } cases[] = {
      {L"admin", false, L"13900001111", L"REBOOT:5,10", L"*admin,888,0,110,REBOOT:5,10"},
      {L"admin", true, L"13900001111", L"SETIP:10.0.0.1:6608", L"*admin,888,1,13900001111,SETIP:10.0.0.1:6608"},
      {L"", true, L"", L"GETSTATE:3G", L"*,888,1,,GETSTATE:3G"},
      {L"admin", false, L"", L"SETIP:" + longAddress + L":1", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CString(c.expected), CmdWindow::BuildSmsCommand(c.user, L"888", c.receipt, c.phone, c.command))
        << c.expected;
  }
}

TEST_F(DeviceCommandWindowsTest, TheSmsCommandWindowBuildsTheChosenCommandFromItsFields) {
  CDlgDevSendMessage dialog(&main_);
  ASSERT_TRUE(dialog.Create(CDlgDevSendMessage::IDD, &main_));
  // All fields are filled once and stay filled, so each case also shows that values belonging to
  // another command do not get into the text.
  dialog.SetDlgItemText(CDlgDevSendMessage::IDC_CLOSE_DELAY, L"5");
  dialog.SetDlgItemText(CDlgDevSendMessage::IDC_RESTART_DELAY, L"30");
  dialog.SetDlgItemText(CDlgDevSendMessage::IDC_CENTRE_ADDRESS, L"10.1.2.3");
  dialog.SetDlgItemText(CDlgDevSendMessage::IDC_CENTRE_PORT, L"6608");
  dialog.SetDlgItemText(CDlgDevSendMessage::IDC_PHONE, L"13900001111");
  // Switch index 1 gives OFF. An index of -1 clears the combo box, and the command then ends after
  // its colon.
  const struct {
    int command;
    int sw;
    BOOL receipt;
    const wchar_t* expected;
  } cases[] = {
      {CDlgDevSendMessage::CMD_REBOOT, 0, FALSE, L"*u,p,0,110,REBOOT:5,30"},
      {CDlgDevSendMessage::CMD_SET_IP, 0, TRUE, L"*u,p,1,13900001111,SETIP:10.1.2.3:6608"},
      {CDlgDevSendMessage::CMD_SET_3G, 1, FALSE, L"*u,p,0,110,SET3G:OFF"},
      {CDlgDevSendMessage::CMD_SET_3G, -1, FALSE, L"*u,p,0,110,SET3G:"},
  };
  for (const auto& c : cases) {
    dialog.SelectCommand(c.command);
    dialog.SendDlgItemMessage(CDlgDevSendMessage::IDC_SWITCH, CB_SETCURSEL, static_cast<WPARAM>(c.sw));
    dialog.CheckDlgButton(CDlgDevSendMessage::IDC_RECEIPT, c.receipt);
    // Copies the state of the controls into the window's members, so that the command is built
    // from this case's choices.
    dialog.UpdateData(TRUE);
    EXPECT_EQ(CString(c.expected), dialog.BuildCommand(L"u", L"p"));
    // Reads the style bit of the control itself. IsWindowVisible() would also depend on the dialog
    // being shown, which this test does not ask for.
    const bool rebootShown = (dialog.GetDlgItem(CDlgDevSendMessage::IDC_CLOSE_DELAY)->GetStyle() & WS_VISIBLE) != 0;
    const bool addressShown = (dialog.GetDlgItem(CDlgDevSendMessage::IDC_CENTRE_ADDRESS)->GetStyle() & WS_VISIBLE) != 0;
    // Each group of fields belongs to one command: the delays to the reboot, the address to the IP
    // setting. For the 3G switch both are hidden.
    EXPECT_EQ(c.command == CDlgDevSendMessage::CMD_REBOOT, rebootShown);
    EXPECT_EQ(c.command == CDlgDevSendMessage::CMD_SET_IP, addressShown);
  }
  dialog.DestroyWindow();
}

// The prompts are answered from a thread timer, which runs on real time.
class SmsCommandDropTest : public qt::MainWindowFixture {
 protected:
  SmsCommandDropTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
  }
};

// A cancelled prompt still adds the vehicle, with the login entered before.
TEST_F(SmsCommandDropTest, DroppedVehiclesAskTheDeviceLoginAndCarryItInTheirRows) {
  CVehicleBase* first = qt::AddFleetVehicle("SMS-1", {.sim = "13900002001"});
  CVehicleBase* second = qt::AddFleetVehicle("SMS-2", {.sim = "13900002002"});
  CDlgDevSendMessage dialog(&main_);
  ASSERT_TRUE(dialog.Create(CDlgDevSendMessage::IDD, &main_));
  DevUserAnswer answers;
  // Answers are used up in order, one for each prompt. The second is a cancel whose "zzz" and
  // "999" must not turn up in any row.
  answers.Queue({L"abc", L"123456"});
  answers.Queue({L"zzz", L"999", false, false, IDCANCEL});
  dialog.AddDroppedDevices(CmdWindow::KIND_DEVICE, first->GetMainDevId());
  // The first prompt comes up with "admin" as the suggested user.
  EXPECT_EQ(CString(L"admin"), answers.ShownUser());
  EXPECT_TRUE(answers.ShownApplyAll());
  dialog.AddDroppedDevices(CmdWindow::KIND_DEVICE, second->GetMainDevId());
  // The first vehicle is dropped a second time: it brings neither a prompt nor a third row.
  dialog.AddDroppedDevices(CmdWindow::KIND_DEVICE, first->GetMainDevId());
  EXPECT_EQ(2, answers.Prompts()) << "a listed vehicle is not asked again";
  CListCtrl& list = dialog.GetList();
  ASSERT_EQ(2, list.GetItemCount());
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(CString(L"abc"), list.GetItemText(row, CDlgDevSendMessage::COL_USER));
    EXPECT_EQ(CString(L"123456"), list.GetItemText(row, CDlgDevSendMessage::COL_PASSWORD));
  }
  dialog.DestroyWindow();
}

// On a server of version 2 a vehicle's id may be another vehicle's device id:
// every text-message window takes the vehicle it was given, never the one
// whose device carries that number.
TEST_F(SmsCommandDropTest, TheTextMessageWindowsTakeTheVehicleTheyWereGiven) {
  // Static, so the crossed fleet is added once in a process even if the test is run repeatedly.
  static const std::vector<CVehicleBase*> fleet = qt::AddCrossedFleet("SMS-CROSSED", 3, {.sim = "13900002101"});
  CVehicleBase* given = fleet[1];
  DevUserAnswer answers;
  answers.Queue({L"abc", L"123456"});
  // The windows are opened and filled in different ways, so each case is a function that returns
  // the vehicle name its window ended up showing and closes the window again.
  struct Case {
    const char* what;
    std::function<CString()> shown;
  };
  const Case cases[] = {
      {"dropped on the command window (a tree node names the vehicle's device)",
       [&] {
         CDlgDevSendMessage dialog(&main_);
         dialog.Create(CDlgDevSendMessage::IDD, &main_);
         // A drop passes the device id, while AddDevices() in the next case passes the vehicle id.
         // In a crossed fleet mixing up the two finds another vehicle instead of none, which is
         // why the name is compared.
         dialog.AddDroppedDevices(CmdWindow::KIND_DEVICE, given->GetMainDevId());
         // Anything but exactly one row gives an empty name, so a missing or doubled row fails the
         // comparison as well.
         const CString name = dialog.GetList().GetItemCount() == 1 ? dialog.GetList().GetItemText(0, 0) : CString();
         dialog.DestroyWindow();
         return name;
       }},
      {"added to the command window by id",
       [&] {
         CDlgDevSendMessage dialog(&main_);
         dialog.Create(CDlgDevSendMessage::IDD, &main_);
         dialog.AddDevices(0, given->GetId());
         const CString name = dialog.GetList().GetItemCount() == 1 ? dialog.GetList().GetItemText(0, 0) : CString();
         dialog.DestroyWindow();
         return name;
       }},
      {"the number window's title and device number",
       [&] {
         CDlgDevSendMsgModNum dialog(&main_);
         dialog.SetDevUser(given->GetId(), L"abc", L"123456");
         dialog.SetCommand(CDlgDevSendMsgModNum::CMD_SET_NUMBER);
         dialog.Create(CDlgDevSendMsgModNum::IDD, &main_);
         CString title, number;
         dialog.GetWindowText(title);
         dialog.GetDlgItemText(CDlgDevSendMsgModNum::IDC_DEVICE_NUMBER, number);
         dialog.DestroyWindow();
         const CString prefix = LangText(61002) + L"-";
         // The title is the text, a dash and the vehicle's name, so the name is what follows the
         // prefix. If the number or the title is wrong, "number ..." is returned instead, and the
         // failure message shows what the window held.
         return number == given->GetMainDevIdnoText() && title.Find(prefix) == 0 ? title.Mid(prefix.GetLength())
                                                                                 : CString(L"number " + number);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(given->GetName(), c.shown());
  }
}

// The dispatch window keys its rows by device: a dropped vehicle node names
// the vehicle's main device, a dropped group its vehicles, and neither may
// end up with the vehicle whose device carries the other's vehicle id.
TEST_F(DeviceCommandWindowsTest, TheDispatchWindowListsEachDroppedVehicleByItsOwnDevice) {
  CDevGroup* group = qt::AddFleetGroup(0, "DSP-CROSSED");
  constexpr int kDispatchModule = 1 << 3;
  const std::vector<CVehicleBase*> fleet =
      qt::AddCrossedFleet("DSP-CROSSED", 3, {.groupId = group->GetInfo()->nID, .module = kDispatchModule});
  // listed holds the vehicles expected in row order: one for the vehicle node, all three for the
  // group.
  const struct {
    const char* what;
    int kind;
    int id;
    std::vector<CVehicleBase*> listed;
  } cases[] = {
      {"a vehicle node", CmdWindow::KIND_DEVICE, fleet[1]->GetMainDevId(), {fleet[1]}},
      {"its group", CmdWindow::KIND_GROUP, group->GetInfo()->nID, fleet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CDlgSendCMD dialog(&main_);
    ASSERT_TRUE(dialog.Create(CDlgSendCMD::IDD, &main_));
    dialog.AddDevices(c.kind, c.id);
    dialog.SetDlgItemText(CDlgSendCMD::IDC_TEXT, L"go");
    // Cleared after the devices are listed and the text is set, so that only the calls of the send
    // itself are looked at.
    wiroxhook::ClearCalls();
    dialog.SendMessage(WM_COMMAND, IDOK);
    std::vector<std::string> shown, sentTo;
    for (int row = 0; row < dialog.GetList().GetItemCount(); ++row) {
      // Joins the name with the row's key, so a row that shows the right name but is keyed by
      // another device still fails.
      shown.push_back(CStringA(dialog.GetList().GetItemText(row, CDlgSendCMD::COL_NAME)).GetString() +
                      std::string(" ") + std::to_string(dialog.GetList().GetItemKey(row)));
    }
    for (const std::string& call : wiroxhook::Calls()) {
      // What follows the first space is the call's recorded arguments, which must be the device's
      // number and nothing else.
      if (call.rfind("WIROX_MCSendDispatchCommand ", 0) == 0) sentTo.push_back(call.substr(call.find(' ') + 1));
    }
    std::vector<std::string> expectedRows, expectedIdnos;
    for (CVehicleBase* vehicle : c.listed) {
      expectedRows.push_back(CStringA(vehicle->GetName()).GetString() + std::string(" ") +
                             std::to_string(vehicle->GetMainDevId()));
      expectedIdnos.push_back(vehicle->GetMainDevIdno());
    }
    EXPECT_EQ(expectedRows, shown);
    // One dispatch call goes to each listed vehicle's main device, in the order of the rows.
    EXPECT_EQ(expectedIdnos, sentTo);
    dialog.DestroyWindow();
  }
}

TEST(UpgradeNoticeFile, TheVersionRunsFromTheFirstUnderscoreVToTheNextUnderscore) {
  // In "tool_V1.2_x.bin" the version starts after the first underscore that a V follows, keeps the
  // V and stops before the next underscore. "tool_V1.2.bin" has no closing underscore and so no
  // version. Of two candidates the first wins, and "_V_" leaves just "V".
  const struct {
    const wchar_t* name;
    const wchar_t* version;
  } cases[] = {{L"tool_V1.2_x.bin", L"V1.2"}, {L"tool.bin", L""}, {L"tool_V1.2.bin", L""},
               {L"a_V3_b_V4_c", L"V3"}, {L"_V_", L"V"}};
  for (const auto& c : cases) EXPECT_EQ(CString(c.version), CDlgDevUpgrade::VersionOfFileName(c.name)) << c.name;
}

TEST_F(DeviceCommandWindowsTest, TheUpgradeNoticeNamesTheFileItsAddressAndEscapesWhatWouldBreakTheXml) {
  CLoginInfo::GetInstance()->SetLogin(L"192.168.7.9", 6605, L"", L"admin");
  _GPSAppInfo info = *CLoginInfo::GetInstance()->GetAppInfo();
  // The web port and the second host go into the notice's address, so both are set to known values
  // on a copy of the settings, which is then written back.
  info.nWebPort = 8080;
  strncpy(info.szSecondHost, "files.example", sizeof(info.szSecondHost) - 1);
  CLoginInfo::GetInstance()->SetAppInfo(&info);
  CDlgDevUpgrade dialog(&main_);
  ASSERT_TRUE(dialog.Create(CDlgDevUpgrade::IDD, &main_));
  CListCtrl& files = dialog.GetFileList();
  // The ampersand must appear as &amp; in both the file name and the address. The version ends at
  // the second underscore and so does not contain it.
  files.InsertItem(0, L"cam_V2.1_a&b.bin");
  EXPECT_EQ(CString(L"<Message><FileName>cam_V2.1_a&amp;b.bin</FileName><SoftVersion>V2.1</SoftVersion>"
                    L"<Url>http://files.example:8080/devfile/cam_V2.1_a&amp;b.bin</Url><Ip>files.example</Ip>"
                    L"<Port>8080</Port><UserName>admin</UserName><Pwd>wernu</Pwd></Message>"),
            dialog.BuildNotice(0));
  // With no second host the notice falls back to the login address and the web base address. The
  // local copy has no effect until SetAppInfo() is called again.
  memset(info.szSecondHost, 0, sizeof(info.szSecondHost));
  CLoginInfo::GetInstance()->SetAppInfo(&info);
  const CString notice = dialog.BuildNotice(0);
  EXPECT_GE(notice.Find(L"<Ip>192.168.7.9</Ip>"), 0) << notice.GetString();
  EXPECT_GE(notice.Find(L"<Url>" + CLoginInfo::GetInstance()->GetWebBaseUrl() + L"devfile/"), 0) << notice.GetString();
  dialog.DestroyWindow();
}

// The task event window against the sim: an answer to the device, a report
// to the server after the device took it, and the server's confirmation.
class TaskEventWindowTest : public qt::MainWindowFixture {
 protected:
  TaskEventWindowTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
    std::string error;
    // The login has to succeed first: the device number below is taken from the simulator's fleet.
    ASSERT_TRUE(login_.Start(&error)) << error;
    idno_ = login_.GetFleet().vehicles[0].devices[0].idno;
    login_.Sim().SetOnline(idno_, true);
    // Attaches the recorder's window as the dialog's parent, so that the messages the dialog sends
    // its parent are recorded and can be counted.
    parent_.Attach(recorder_.hwnd());
    // Byte i holds i * 7 modulo 256, so byte 37 is 3. The pattern repeats only every 256 bytes,
    // which makes a shifted or partly copied record show up.
    for (size_t i = 0; i < sizeof(record_.ucData); ++i) record_.ucData[i] = static_cast<uint8_t>(i * 7);
    // Set after the fill, which would overwrite it: the first 4 bytes now hold 4242, the value
    // expected later in the done message.
    record_.SetWord(0, 4242);
  }
  void TearDown() override {
    // parent_ only borrows the recorder's window. Still attached, it would destroy that window
    // when the fixture's members are destroyed.
    parent_.Detach();
    qt::MainWindowFixture::TearDown();
  }

  // The answer bytes end the request's body, after its parameter line.
  static std::string LastRequestData() {
    const auto requests = wiroxhook::OpenHandles("MCRequest");
    wiroxhook::HandleInfo info;
    // With no open request, or none that can be read, the result is empty. Otherwise the last
    // handle in the list is used.
    if (requests.empty() || !wiroxhook::GetHandleInfo(requests.back(), &info)) return {};
    const size_t lineEnd = info.data.find('\n');
    return lineEnd == std::string::npos ? info.data : info.data.substr(lineEnd + 1);
  }

  qt::SimLogin login_{"task-event", 2, 81};
  std::string idno_;
  qt::MessageRecorder recorder_;
  CWnd parent_;
  TaskEventRecord record_{};
};

TEST_F(TaskEventWindowTest, AnAnswerIsThePrefixAndTheRemarkCutTo256Bytes) {
  // Accepting sends "0," and rejecting "1,", and the comma stays even without a remark. For 256
  // characters the prefix counts towards the limit: 2 bytes and 254 of the remark make 256.
  const struct {
    UINT button;
    CString remark;
    std::string sent;
  } cases[] = {{CDlgTaskEventInfo::IDC_ACCEPT, L"abc", "0,abc"},
               {CDlgTaskEventInfo::IDC_REJECT, L"abc", "1,abc"},
               {CDlgTaskEventInfo::IDC_ACCEPT, L"", "0,"},
               {CDlgTaskEventInfo::IDC_REJECT, CString(std::wstring(256, L'r').c_str()), "1," + std::string(254, 'r')}};
  for (const auto& c : cases) {
    CDlgTaskEventInfo dialog(&parent_);
    dialog.SetDevIdno(idno_.c_str());
    dialog.SetRemark(c.remark);
    ASSERT_TRUE(dialog.Create(CDlgTaskEventInfo::IDD, &parent_));
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
    // Read while the dialog is still open, straight after the click has been handled.
    EXPECT_EQ(c.sent, LastRequestData());
    dialog.DestroyWindow();
  }
}

TEST_F(TaskEventWindowTest, TheDevicesTakingReportsTheEventOnceOpenedChannelAndTheServersYesClosesTheWindow) {
  CDlgTaskEventInfo dialog(&parent_);
  dialog.SetDevIdno(idno_.c_str());
  dialog.SetEventRecord(record_);
  ASSERT_TRUE(dialog.Create(CDlgTaskEventInfo::IDD, &parent_));
  TipCloser tips;
  // Pumps messages for a span of real time, so that something which must not happen has had the
  // chance to happen before it is checked.
  auto settle = [&](ULONGLONG ms) {
    const ULONGLONG until = ::GetTickCount64() + ms;
    qt::PumpUntil([&] { return ::GetTickCount64() >= until; });
  };
  // Counts from the ClearCalls() below to the end of the test, so the second report makes the
  // total 2.
  auto reports = [] {
    size_t count = 0;
    for (const std::string& call : wiroxhook::Calls()) count += call.rfind("WIROX_SetUserTransData", 0) == 0 ? 1 : 0;
    return count;
  };
  wiroxhook::ClearCalls();

  // The device turns the answer down. The window shows a tip, and no channel to the server is
  // opened.
  login_.Sim().Tasks().SetRefusal(idno_, 3);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgTaskEventInfo::IDC_ACCEPT, BN_CLICKED), 0);
  ASSERT_TRUE(qt::PumpUntil([&] { return tips.Closed() >= 1; }));
  settle(300);
  EXPECT_EQ(nullptr, dialog.GetChannel()) << "a refused answer reports nothing";

  // The server refuses the first report and confirms the second.
  login_.Sim().Tasks().SetRefusal(idno_, 0);
  // The server refuses one report and accepts the next, while the device takes both answers.
  login_.Sim().Update([](qorvisim::SimSettings& settings) { settings.userTransRefusals = 1; });
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgTaskEventInfo::IDC_ACCEPT, BN_CLICKED), 0);
  ASSERT_TRUE(qt::PumpUntil([&] { return reports() == 1; }));
  // The call is counted as soon as it is made; the server's refusal needs this time to come back.
  settle(300);
  // Kept for comparison: the second report must go through this same channel.
  void* channel = dialog.GetChannel();
  ASSERT_NE(nullptr, channel);
  settle(300);
  EXPECT_EQ(0u, recorder_.Count(WM_TASK_EVENT_DONE)) << "a refused report changes nothing";
  // The confirmed word still holds its value from the fill pattern.
  EXPECT_EQ(record_.GetWord(CDlgTaskEventInfo::kWordConfirmed),
            dialog.GetEventRecord().GetWord(CDlgTaskEventInfo::kWordConfirmed));

  // A refused report leaves the window usable, so the answer can simply be given again. This time
  // the server confirms, and the parent is told once.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgTaskEventInfo::IDC_ACCEPT, BN_CLICKED), 0);
  ASSERT_TRUE(qt::PumpUntil([&] { return recorder_.Count(WM_TASK_EVENT_DONE) == 1; }));
  EXPECT_EQ(2u, reports());
  EXPECT_EQ(channel, dialog.GetChannel());
  EXPECT_EQ(1u, wiroxhook::OpenHandles("UserTrans").size()) << "one channel serves both reports";
  wiroxhook::HandleInfo info;
  ASSERT_TRUE(wiroxhook::GetHandleInfo(channel, &info));
  ASSERT_EQ(1090u, info.data.size());
  // The data start with a head of 10 bytes, 7 characters and 3 zeros, and the record follows.
  // memcmp is used because a string comparison would stop at the first zero.
  EXPECT_EQ(0, memcmp(info.data.data(), "@PUXA05\0\0\0", 10));
  TaskEventRecord sent{};
  // Copied out instead of read in place, since offset 10 is not aligned for the record's words.
  memcpy(&sent, info.data.data() + 10, sizeof(sent));
  EXPECT_EQ(2u, sent.GetWord(CDlgTaskEventInfo::kWordReported));
  EXPECT_EQ(1u, sent.GetWord(CDlgTaskEventInfo::kWordConfirmed));
  EXPECT_EQ(4242u, sent.GetWord(0));
  // From byte 4 up to the reported word the record must arrive unchanged; the word offsets are
  // counted in bytes.
  EXPECT_EQ(0, memcmp(sent.ucData + 4, record_.ucData + 4, CDlgTaskEventInfo::kWordReported - 4));
  const auto done = recorder_.MessagesOf(WM_TASK_EVENT_DONE);
  // The parent gets the record's first word as wParam and -1 as lParam.
  EXPECT_EQ(4242u, done[0].wParam);
  EXPECT_EQ(-1, done[0].lParam);
  // The window's own copy is marked as confirmed too, not just the one that was sent.
  EXPECT_EQ(1u, dialog.GetEventRecord().GetWord(CDlgTaskEventInfo::kWordConfirmed));
  dialog.DestroyWindow();
  EXPECT_TRUE(wiroxhook::OpenHandles("UserTrans").empty()) << "the window closes its channel";
}

}  // namespace
