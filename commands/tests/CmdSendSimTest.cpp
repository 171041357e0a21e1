// The text and port-data windows against an in-process qorvi-sim: a text to
// fifty devices in the server's encoding, each device's taking or refusal
// recorded, and port data to the first known device of the list with its answer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "CodeText.h"
#include "DlgCmdSend.h"
#include "DlgDevSendMsgModNum.h"
#include "DlgDoDevStatus.h"
#include "DlgMsgTip.h"
#include "DlgSendCMD.h"
#include "DlgSendSMS.h"
#include "Language.h"
#include "LoginInfo.h"
#include "SendMsg.h"
#include "SimServer.h"
#include "TaskDesk.h"
#include "UserTransSender.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/MessageRecorder.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"

namespace {

constexpr int kModule3 = 1 << 3;
// The result code the sim gives for a refusing device; the port data test looks up its wording
// with GetErrorCodeText.
constexpr int kRefused = 3;

// Changes a copy of the login's application info and sets it back, so the other fields keep their
// values. These are the settings ServerText reads when it picks the encoding and the call.
void SetTextMode(int mode, int longText) {
  _GPSAppInfo info = *CLoginInfo::GetInstance()->GetAppInfo();
  info.ucUtf8Text = static_cast<uint8_t>(mode);
  info.ucReserve[0] = static_cast<uint8_t>(longText);
  CLoginInfo::GetInstance()->SetAppInfo(&info);
}

std::string Encoded(const wchar_t* text, UINT codePage) {
  char bytes[1100] = {};
  // A length of -1 converts the terminator too, which lets the buffer be returned as a C string.
  // The text and its terminator must fit in 1100 bytes.
  WideCharToMultiByte(codePage, 0, text, -1, bytes, sizeof(bytes), nullptr, nullptr);
  return bytes;
}

int CountOf(const CString& text, const CString& part) {
  int count = 0;
  // The search resumes one character after each match, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (int at = text.Find(part); at >= 0; at = text.Find(part, at + 1)) ++count;
  return count;
}

// Keeps the client's vehicles in step with the sim's fleet: vehicles_[i] stands for
// fleet.vehicles[i], and the tests use one index for both. AddFleet must run after the login has
// started and before vehicles_ is used.
class CmdSendSimTest : public qt::MainWindowFixture {
 protected:
  CmdSendSimTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    // Checked before the path is built from it. The tests compare with English wording such as
    // "succeeded", so the English language file has to be found there.
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
  }

  // The sim's vehicles in the client's registries; every fifth of the first
  // 25 refuses its commands, the others take them.
  void AddFleet(const qorvisim::Fleet& fleet, qorvisim::SimServer& sim) {
    for (size_t i = 0; i < fleet.vehicles.size(); ++i) {
      const std::string& idno = fleet.vehicles[i].devices[0].idno;
      qt::FleetVehicle wanted;
      wanted.online = 1;
      wanted.module = kModule3;
      wanted.idno = idno.c_str();
      // Vehicle 2 is the one without a SIM number, which the SMS tests rely on. The others get
      // 1390000 followed by 1000 + i, so vehicle 1 has 13900001001.
      const std::string simNumber = i == 2 ? std::string() : "1390000" + std::to_string(1000 + i);
      wanted.sim = simNumber.c_str();
      const std::string name = "Cmd " + std::to_string(i);
      // The registries only grow: a fleet of another test may have brought
      // this device (the same IDNO at the same place) already.
      CVehicleBase* known = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
      vehicles_.push_back(known != nullptr ? known : qt::AddFleetVehicle(name.c_str(), wanted));
      // With fifty vehicles this picks 0, 5, 10, 15 and 20; in a fleet of five or fewer it is
      // vehicle 0 alone.
      const bool refuses = i % 5 == 0 && i < 25;
      sim.Tasks().SetRefusal(idno, refuses ? kRefused : 0);
      if (refuses) refusing_.push_back(i);
    }
  }

  // Fills the list afresh with one row per vehicle, in the order of vehicles_, with the vehicle's
  // id as the row's item data.
  void ListAll(CDlgCmdSend& dialog) {
    CListCtrl& list = dialog.GetDeviceList();
    list.DeleteAllItems();
    for (CVehicleBase* vehicle : vehicles_) {
      const int row = list.InsertItem(list.GetItemCount(), vehicle->GetName());
      list.SetItemData(row, static_cast<DWORD_PTR>(vehicle->GetId()));
    }
  }

  static CString Record(CDlgCmdSend& dialog) {
    CString text;
    dialog.GetDlgItemText(CDlgCmdSend::IDC_RECORD, text);
    return text;
  }

  std::vector<CVehicleBase*> vehicles_;
  std::vector<size_t> refusing_;
};

// Checks both ends of each send: the bytes the sim stored for a device and the line the record
// pane shows for it.
TEST_F(CmdSendSimTest, ATextReachesFiftyDevicesInTheServersEncodingAndRefusalsAreRecorded) {
  qt::SimLogin login("cmd-send", 50, 47);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  AddFleet(login.GetFleet(), login.Sim());
  ASSERT_EQ(5u, refusing_.size());

  CDlgCmdSend dialog(&main_);
  ASSERT_TRUE(dialog.Create(CDlgCmdSend::IDD, &main_));
  dialog.SetMsgType(CDlgCmdSend::MSG_TTS_TEXT);
  // Mode 0 goes out as ANSI, mode 1 as UTF-8 and mode 2 by the long ANSI call. The texts end in
  // A1, B2 and C3, so what an earlier round left in the sim cannot pass for the current one.
  const struct {
    int mode;
    UINT codePage;
    const wchar_t* text;
  } cases[] = {{0, CP_ACP, L"前方拥堵，请绕行 A1"}, {1, CP_UTF8, L"请减速慢行 B2"}, {2, CP_ACP, L"注意安全 C3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // The long-text flag stays 0; if it were set, mode 1 would take the long ANSI call instead of
    // UTF-8.
    SetTextMode(c.mode, 0);
    dialog.SetDlgItemText(CDlgCmdSend::IDC_RECORD, L"");
    ListAll(dialog);
    dialog.SetDlgItemText(CDlgCmdSend::IDC_SEND_TEXT, c.text);
    // SendMessage returns after the OK handler has run, so the emptied send box can be checked at
    // once, while the replies still need pumping.
    dialog.SendMessage(WM_COMMAND, IDOK);

    CString sendBox;
    dialog.GetDlgItemText(CDlgCmdSend::IDC_SEND_TEXT, sendBox);
    EXPECT_TRUE(sendBox.IsEmpty());
    // A refusal's line is the name, a colon, the device's text in brackets and text 39717, here
    // "(reply)". Five such lines mean that each refusing device has answered.
    ASSERT_TRUE(qt::PumpUntil([&] { return CountOf(Record(dialog), L":(device busy)(reply)") == 5; }))
        << Record(dialog).GetString();
    EXPECT_EQ(0, Record(dialog).Find(L"20")) << "the pane starts with the time stamp";
    EXPECT_GE(Record(dialog).Find(c.text), 0) << "the sent text is recorded";
    // The comparison is made on bytes, so a text sent in the wrong code page fails even if it
    // would read the same on screen.
    const std::string expected = Encoded(c.text, c.codePage);
    const qorvisim::Fleet& fleet = login.GetFleet();
    for (size_t i = 0; i < fleet.vehicles.size(); ++i) {
      const std::string& idno = fleet.vehicles[i].devices[0].idno;
      // Must stay the same rule as in AddFleet, or the loop expects the wrong outcome for a
      // vehicle.
      const bool refuses = i % 5 == 0 && i < 25;
      if (refuses) {
        EXPECT_GE(Record(dialog).Find(vehicles_[i]->GetName() + L":(device busy)"), 0) << idno;
      } else {
        // Devices answer in no fixed order, so both the stored text and the record line are waited
        // for, device by device.
        EXPECT_TRUE(qt::PumpUntil([&] { return login.Sim().Tasks().Stored("texts", idno) == expected; })) << idno;
        const CString taken = vehicles_[i]->GetName() + L":" + LangText(39742);
        EXPECT_TRUE(qt::PumpUntil([&] { return Record(dialog).Find(taken) >= 0; })) << "the device took it: " << idno;
      }
    }
  }
  dialog.DestroyWindow();
}

// Runs the same three-row list twice, once with a device that takes the data and once with one
// that refuses, and checks that either answer frees the window for the next send.
TEST_F(CmdSendSimTest, PortDataGoesToTheFirstKnownDeviceAndItsAnswerReleasesTheWindow) {
  qt::SimLogin login("cmd-port", 6, 48);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  AddFleet(login.GetFleet(), login.Sim());
  // UTF-8 mode makes no difference to this test's data: the port data sender encodes with the ANSI
  // code page in every mode.
  SetTextMode(1, 0);

  CDlgCmdSend dialog(&main_);
  ASSERT_TRUE(dialog.Create(CDlgCmdSend::IDD, &main_));
  dialog.SetMsgType(CDlgCmdSend::MSG_TRANSPARENT_SERIAL);
  CListCtrl& list = dialog.GetDeviceList();
  // Vehicle 1 takes its commands, vehicle 0 refuses them by the rule in AddFleet.
  const struct {
    size_t vehicle;
    bool refused;
  } cases[] = {{1, false}, {0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vehicle);
    dialog.SetDlgItemText(CDlgCmdSend::IDC_RECORD, L"");
    list.DeleteAllItems();
    // An id that no device has. The sender must pass over this row and use the next one, not stop
    // at it or fail on the null lookup.
    list.SetItemData(list.InsertItem(0, L"gone"), 987654321);
    list.SetItemData(list.InsertItem(1, L"first"), static_cast<DWORD_PTR>(vehicles_[c.vehicle]->GetId()));
    list.SetItemData(list.InsertItem(2, L"second"), static_cast<DWORD_PTR>(vehicles_[2]->GetId()));
    dialog.SetDlgItemText(CDlgCmdSend::IDC_SEND_TEXT, L"AT+GPS?");
    dialog.SendMessage(WM_COMMAND, IDOK);
    EXPECT_FALSE(dialog.GetDlgItem(IDOK)->IsWindowEnabled()) << "no second send before the answer";
    EXPECT_FALSE(dialog.GetDlgItem(IDCANCEL)->IsWindowEnabled());
    // The OK button coming back is the sign that the answer was handled, so the checks below need
    // no further waiting.
    ASSERT_TRUE(qt::PumpUntil([&] { return dialog.GetDlgItem(IDOK)->IsWindowEnabled(); }));
    // GetResultText releases the request once it has worded the reply, for a refusal just as for
    // an answer.
    EXPECT_EQ(nullptr, dialog.GetSender()->GetRequestHandle());
    const CString refusal = GetErrorCodeText(kRefused);
    // Comparing the two truth values checks both ways: the refusal must be there in the refused
    // round and must be absent in the other.
    EXPECT_EQ(c.refused, Record(dialog).Find(refusal) >= 0) << Record(dialog).GetString();
    EXPECT_GE(Record(dialog).Find(L"AT+GPS?"), 0);
    // The answer repeats the data that was sent, so the line holds "(AT+GPS?)" followed by text
    // 39717.
    EXPECT_EQ(!c.refused, Record(dialog).Find(L"(AT+GPS?)" + LangText(39717)) >= 0) << "the device's answer";
  }
  dialog.DestroyWindow();
}

// Builds the list the dispatch window takes, in the order given. Names are cut to 31 characters,
// and the rest of the item stays zero.
std::list<VehiNameItem> NameItems(const std::vector<CVehicleBase*>& vehicles) {
  std::list<VehiNameItem> items;
  for (CVehicleBase* vehicle : vehicles) {
    VehiNameItem item = {};
    item.nVehiId = vehicle->GetId();
    wcsncpy(item.szName, vehicle->GetName().GetString(), 31);
    items.push_back(item);
  }
  return items;
}

// Dispatch to four listed vehicles, one unticked and one refusing: each
// ticked vehicle gets its own command and its own answer; with the caller's
// fixed id every answer lands on the first vehicle's row.
TEST_F(CmdSendSimTest, ADispatchGoesToEachTickedVehicleWithItsOwnAnswer) {
  qt::SimLogin login("cmd-dispatch", 5, 50);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  AddFleet(login.GetFleet(), login.Sim());  // vehicle 0 refuses
  CDlgSendCMD dialog(&main_);
  ASSERT_TRUE(dialog.Create(CDlgSendCMD::IDD, &main_));
  const int longitude = 113943210;
  const int latitude = 22543210;
  dialog.SetPosition(&longitude, &latitude);
  CXListCtrl& list = dialog.GetList();
  // The rows are not in fleet order: row 0 is vehicle 1, and row 1 is vehicle 0, which refuses.
  const std::vector<CVehicleBase*> listed = {vehicles_[1], vehicles_[0], vehicles_[2], vehicles_[3]};
  // One status per row: "ok" stands for succeeded, "fail" for failed, an empty string for a row
  // that shows nothing, and "sending" for a row still waiting. With the fixed id, rows 1 and 3
  // keep waiting because their answers count for row 0.
  const struct {
    int useFixedId;
    std::vector<CString> statuses;
  } cases[] = {{0, {L"ok", L"fail", L"", L"ok"}}, {1, {L"ok", L"sending", L"", L"sending"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.useFixedId);
    dialog.SetUseCommandId(c.useFixedId);
    dialog.SetCommandId("ALARM-0001");
    dialog.SetDevList(NameItems(listed));
    // Row 2 is vehicle 2. Unticked, it gets no command and its status must stay empty in both
    // rounds.
    list.SetCheck(2, FALSE);
    const std::wstring text(200, L'\u8c03');  // 200 Chinese characters: over 256 ANSI bytes
    dialog.SetDlgItemText(CDlgSendCMD::IDC_TEXT, text.c_str());
    dialog.SendMessage(WM_COMMAND, IDOK);
    // The map is keyed by command id: three ticked rows with their own ids make three entries,
    // while one shared id makes a single entry.
    EXPECT_EQ(c.useFixedId ? 1u : 3u, dialog.GetCommandMap().size());
    EXPECT_FALSE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
    // Each pass looks at all four rows and gives up at the first that does not match, so the wait
    // ends only when they match together.
    ASSERT_TRUE(qt::PumpUntil([&] {
      for (int row = 0; row < 4; ++row) {
        const CString status = list.GetItemText(row, CDlgSendCMD::COL_STATUS);
        const CString& wanted = c.statuses[static_cast<size_t>(row)];
        const bool done = wanted == L"ok"     ? status == L"succeeded"
                          : wanted == L"fail" ? status == L"failed"
                          : wanted.IsEmpty()  ? status.IsEmpty()
                                              : status == L"Sending";
        if (!done) return false;
      }
      return true;
    }));
    // Vehicle 1 is in row 0, ticked and willing in both rounds, so its stored command can be
    // examined each time.
    const std::string stored = login.Sim().Tasks().Stored("dispatch", login.GetFleet().vehicles[1].devices[0].idno);
    // The size has to match before the bytes are copied into the structure below.
    ASSERT_EQ(sizeof(DispatchCommand), stored.size());
    DispatchCommand command = {};
    memcpy(&command, stored.data(), sizeof(command));
    EXPECT_EQ(1, command.nFlag);
    EXPECT_EQ(longitude, command.nLongitude);
    EXPECT_EQ(latitude, command.nLatitude);
    EXPECT_EQ(std::string(256, '\0').size(), sizeof(command.szText));
    // At two bytes a character, 128 of the 200 characters fill the 256 bytes exactly. No
    // terminator is left in szText, so the string is built with an explicit length.
    EXPECT_EQ(Encoded(text.substr(0, 128).c_str(), CP_ACP), std::string(command.szText, 256));
    if (c.useFixedId) {
      EXPECT_STREQ("ALARM-0001", command.szCmdId);
    } else {
      // Without the fixed id the window makes an id of its own, 32 characters long, in place of
      // ALARM-0001.
      EXPECT_EQ(32u, strlen(command.szCmdId));
    }
  }
  dialog.DestroyWindow();
}

// SMS to the listed vehicles' SIM numbers in both text modes; a vehicle
// without a SIM number is skipped.
TEST_F(CmdSendSimTest, AnSmsGoesToEverySimNumberAndEachRowSaysWhetherItWasTaken) {
  qt::SimLogin login("cmd-sms", 4, 51);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  AddFleet(login.GetFleet(), login.Sim());
  CDlgSendSMS dialog(&main_);
  ASSERT_TRUE(dialog.Create(CDlgSendSMS::IDD, &main_));
  for (CVehicleBase* vehicle : vehicles_) dialog.AddVehicle(vehicle->GetId());
  // Vehicle 0 is added a second time; the list must still have four rows.
  dialog.AddVehicle(vehicles_[0]->GetId());
  CXListCtrl& list = dialog.GetList();
  ASSERT_EQ(4, list.GetItemCount());
  EXPECT_EQ(L"13900001001", list.GetItemText(1, CDlgSendSMS::COL_SIM));
  // The last digit differs between the rounds, so an SMS stored in the first cannot satisfy the
  // second.
  const struct {
    int mode;
    const wchar_t* text;
  } cases[] = {{0, L"\u8bf7\u56de\u7535 0"}, {1, L"\u8bf7\u56de\u7535 1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    SetTextMode(c.mode, 0);
    dialog.SetDlgItemText(CDlgSendSMS::IDC_TEXT, c.text);
    dialog.SendMessage(WM_COMMAND, IDOK);
    for (size_t i = 0; i < vehicles_.size(); ++i) {
      const std::string idno = login.GetFleet().vehicles[i].devices[0].idno;
      // Read without pumping: a row's status must be set by the time the OK handler returns. Only
      // the sim's copy is waited for.
      const CString status = list.GetItemText(static_cast<int>(i), CDlgSendSMS::COL_STATUS);
      if (i == 2) {
        EXPECT_TRUE(status.IsEmpty());
        EXPECT_TRUE(login.Sim().Tasks().Stored("sms", idno).empty());
      } else {
        EXPECT_EQ(L"succeeded", status);
        // The sim stores number, line feed and text. The text is expected in the ANSI code page in
        // both modes, so the UTF-8 setting must not affect an SMS.
        const std::string expected = "1390000" + std::to_string(1000 + i) + "\n" + Encoded(c.text, CP_ACP);
        EXPECT_TRUE(qt::PumpUntil([&] { return login.Sim().Tasks().Stored("sms", idno) == expected; })) << idno;
      }
    }
  }
  dialog.DestroyWindow();
}

// The SMS number and state window: each missing field is named and the
// window stays open; a vehicle without a SIM number or a command too long
// for an SMS is refused; a command that passes reaches the platform as the
// device's SMS, with the vehicle's SIM number.
TEST_F(CmdSendSimTest, TheSmsNumberAndStateWindowChecksItsFieldsAndSendsTheCommand) {
  qt::SimLogin login("cmd-sms-number", 3, 52);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  AddFleet(login.GetFleet(), login.Sim());
  // A login gives the vehicle's record its main device's SIM number too.
  for (CVehicleBase* vehicle : vehicles_) {
    // Vehicle 2 has no SIM number to copy, so its record stays without one, as the "no SIM number"
    // case needs.
    _GPSVehicleInfo info = *vehicle->GetVehicleInfo();
    std::strncpy(info.szSimCard, CStringA(vehicle->GetMainDevSimText()).GetString(), sizeof(info.szSimCard) - 1);
    vehicle->SetVehicleInfo(&info);
  }
  // Sixty digits push the finished command past what an SMS may hold, which the window reports
  // with the text for error code 4.
  const CString longNumber(std::wstring(60, L'9').c_str());
  // The refused cases must stay ahead of the sending ones. They expect no SMS stored for their
  // device, and vehicle 0 has one as soon as "new number" has run.
  const struct {
    const char* what;
    size_t vehicle;
    int command;
    const wchar_t* number;  // null: the device's IDNO as the window fills it
    const wchar_t* phone;
    bool receipt;
    CString told;           // empty: sent
    std::string sent;
  } cases[] = {
      {"state without a phone", 0, CDlgDevSendMsgModNum::CMD_GET_STATE, nullptr, L"", true, LangText(61008), ""},
      {"number left empty", 0, CDlgDevSendMsgModNum::CMD_SET_NUMBER, L"", L"", false, LangText(61009), ""},
      {"receipt without a phone", 0, CDlgDevSendMsgModNum::CMD_SET_NUMBER, nullptr, L"", true, LangText(61008), ""},
      {"no SIM number", 2, CDlgDevSendMsgModNum::CMD_SET_NUMBER, nullptr, L"", false, LangText(61010), ""},
      {"too long for an SMS", 0, CDlgDevSendMsgModNum::CMD_SET_NUMBER, longNumber, L"", false, GetErrorCodeText(4), ""},
      {"new number", 0, CDlgDevSendMsgModNum::CMD_SET_NUMBER, L"20261218", L"", false, CString(),
       "13900001000\n*admin,888888,0,110,SETNUM:20261218"},
      {"state to a phone", 1, CDlgDevSendMsgModNum::CMD_GET_STATE, nullptr, L"13800138000", false, CString(),
       "13900001001\n*admin,888888,1,13800138000,GETSTATE:3G"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string idno = login.GetFleet().vehicles[c.vehicle].devices[0].idno;
    CDlgDevSendMsgModNum dialog(&main_);
    dialog.SetDevUser(vehicles_[c.vehicle]->GetId(), L"admin", L"888888");
    dialog.SetCommand(c.command);
    ASSERT_TRUE(dialog.Create(CDlgDevSendMsgModNum::IDD, &main_));
    // The window has to be visible at first, because the check after the send takes a hidden
    // window as the sign of success.
    dialog.ShowWindow(SW_SHOW);
    // A null number leaves what the window filled in by itself; an empty string clears the field,
    // which is a case of its own.
    if (c.number != nullptr) dialog.SetDlgItemText(CDlgDevSendMsgModNum::IDC_DEVICE_NUMBER, c.number);
    dialog.SetDlgItemText(CDlgDevSendMsgModNum::IDC_PHONE, c.phone);
    dialog.CheckDlgButton(CDlgDevSendMsgModNum::IDC_RECEIPT, c.receipt ? BST_CHECKED : BST_UNCHECKED);
    // Picks the second state kind in the list, which appears as 3G at the end of the GETSTATE
    // command.
    dialog.SendDlgItemMessage(CDlgDevSendMsgModNum::IDC_STATE_KIND, CB_SETCURSEL, 1);
    qt::ModalCloser closer;
    CString told;
    // Set up before the send, because a refusal opens a modal tip and SendMessage does not return
    // until that is closed. If no tip appears, told stays empty, which is what a sent case
    // expects.
    closer.CloseNext(IDOK, [&told](HWND tip) {
      if (auto* window = dynamic_cast<CDlgMsgTip*>(CWnd::FromHandlePermanent(tip))) told = window->GetMessage();
    });
    dialog.SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(c.told, told);
    EXPECT_EQ(c.told.IsEmpty(), !dialog.IsWindowVisible()) << "a refused command leaves the window open";
    if (c.sent.empty()) {
      EXPECT_TRUE(login.Sim().Tasks().Stored("sms", idno).empty());
    } else {
      EXPECT_TRUE(qt::PumpUntil([&] { return login.Sim().Tasks().Stored("sms", idno) == c.sent; }))
          << login.Sim().Tasks().Stored("sms", idno);
    }
    dialog.DestroyWindow();
  }
}

// The service-state request: the sim takes it for a device that takes
// commands and refuses it for one that refuses; an unknown device is refused.
TEST_F(CmdSendSimTest, TheServiceStateAnswerFollowsTheDevicesReply) {
  qt::SimLogin login("cmd-service", 4, 49);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  const qorvisim::Fleet& fleet = login.GetFleet();
  // This test does without AddFleet, so it sets the two answers itself: vehicle 0 refuses and
  // vehicle 1 takes the request.
  login.Sim().Tasks().SetRefusal(fleet.vehicles[0].devices[0].idno, kRefused);
  login.Sim().Tasks().SetRefusal(fleet.vehicles[1].devices[0].idno, 0);
  // Device id 987654 is in no vehicle of the fleet. The wanted value is the posted wParam, 1 for
  // accepted and 0 for refused.
  const struct {
    int devId;
    int kind;
    WPARAM accepted;
  } cases[] = {{fleet.vehicles[1].devices[0].id, 1, 1}, {fleet.vehicles[1].devices[0].id, 0, 1},
               {fleet.vehicles[0].devices[0].id, 1, 0}, {987654, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.devId);
    // A new recorder for each case starts its count at zero, so the message waited for belongs to
    // this request.
    qt::MessageRecorder window;
    CUserTransSender sender;
    sender.hWnd = window.hwnd();
    sender.uMessage = WM_DEV_STATUS_RESULT;
    sender.Send(c.kind, c.devId);
    ASSERT_TRUE(qt::PumpUntil([&] { return window.Count(WM_DEV_STATUS_RESULT) > 0; }));
    // The callback only posts the answer; the channel stays open and keeps the sender's address
    // until it is stopped here.
    sender.Stop();
    EXPECT_EQ(c.accepted, window.MessagesOf(WM_DEV_STATUS_RESULT)[0].wParam);
  }
  // Vehicle 1 took kind 1 and then kind 0, and the sim keeps the later one.
  EXPECT_EQ("0", login.Sim().Tasks().Stored("service-state", fleet.vehicles[1].devices[0].idno));
}

}  // namespace
