// The text window's own rules, headless on the manual clock: the Enter key,
// the text limits, the record pane and the preset texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ConfigSelvoINI.h"
#include "DlgCmdSend.h"
#include "DlgSetTtsText.h"
#include "Language.h"
#include "LoginInfo.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "wirox_testhook.h"

namespace {

// Makes PreTranslateMessage public, so a test can hand a key message straight to the window's
// filter and read its answer.
class TestCmdSend : public CDlgCmdSend {
 public:
  using CDlgCmdSend::CDlgCmdSend;
  using CDlgCmdSend::PreTranslateMessage;
};

// An entry counts when it is the bare name or the name followed by a space and arguments. The
// space keeps WIROX_MCSendTextMoreEx from being counted as WIROX_MCSendText.
int CallsOf(const std::string& name) {
  int count = 0;
  for (const std::string& call : wiroxhook::Calls()) count += call.rfind(name + " ", 0) == 0 || call == name;
  return count;
}

// Gives each test one online vehicle and a created window in the TTS text mode, whose device list
// is still empty; a test that wants to send calls ListVehicle() first.
class CmdSendWindowTest : public qt::MainWindowFixture {
 protected:
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    SetLongText(0);
    qt::FleetVehicle wanted;
    wanted.online = 1;
    wanted.module = 1 << 3;
    vehicle_ = qt::AddFleetVehicle("Window Van", wanted);
    ASSERT_TRUE(dialog_.Create(CDlgCmdSend::IDD, &main_));
    dialog_.SetMsgType(CDlgCmdSend::MSG_TTS_TEXT);
    // Cleared last, so that calls made while the vehicle and the window were set up are not
    // counted by the tests.
    wiroxhook::ClearCalls();
  }
  void TearDown() override {
    // The window goes before the base fixture takes down the main window that is its parent.
    dialog_.DestroyWindow();
    qt::MainWindowFixture::TearDown();
  }

  // Works on a copy of the current settings and writes it back, so the other fields keep their
  // values. Flag 0 gives a limit of 255, flag 1 a limit of 1024.
  static void SetLongText(int flag) {
    _GPSAppInfo info = *CLoginInfo::GetInstance()->GetAppInfo();
    info.ucUtf8Text = 0;
    info.ucReserve[0] = static_cast<uint8_t>(flag);
    CLoginInfo::GetInstance()->SetAppInfo(&info);
  }
  // Leaves exactly one row, keyed by the vehicle's id in its item data; old rows go first, so a
  // repeated call cannot add a second target.
  void ListVehicle() {
    CListCtrl& list = dialog_.GetDeviceList();
    list.DeleteAllItems();
    list.SetItemData(list.InsertItem(0, L"van"), static_cast<DWORD_PTR>(vehicle_->GetId()));
  }
  // Aims the message at the send box and returns the filter's verdict: TRUE means the message is
  // eaten and would not be dispatched to the box.
  BOOL Enter(UINT message) {
    MSG msg = {};
    msg.hwnd = dialog_.GetDlgItem(CDlgCmdSend::IDC_SEND_TEXT)->GetSafeHwnd();
    msg.message = message;
    // VK_RETURN is 13, which is also the carriage return character, so the same wParam is right
    // for WM_CHAR as for the two key messages.
    msg.wParam = VK_RETURN;
    return dialog_.PreTranslateMessage(&msg);
  }
  CString Record() {
    CString text;
    dialog_.GetDlgItemText(CDlgCmdSend::IDC_RECORD, text);
    return text;
  }

  CVehicleBase* vehicle_ = nullptr;
  TestCmdSend dialog_{&main_};
};

TEST_F(CmdSendWindowTest, EnterSendsOnceWithinHalfASecondAndEveryEnterMessageIsEaten) {
  ListVehicle();
  clock_->Advance(1000);
  dialog_.SetDlgItemText(CDlgCmdSend::IDC_SEND_TEXT, L"first");
  // One press of Enter arrives as these three messages; all are eaten, but only one send may come
  // of them.
  EXPECT_TRUE(Enter(WM_KEYDOWN));
  EXPECT_TRUE(Enter(WM_CHAR));
  EXPECT_TRUE(Enter(WM_KEYUP));
  qt::PumpUntilIdle();
  EXPECT_EQ(1, CallsOf("WIROX_MCSendText"));
  dialog_.SetDlgItemText(CDlgCmdSend::IDC_SEND_TEXT, L"second");
  // The Enter at 1000 ms was sent. At 1499 the next is eaten without a send, and at 1500 one is
  // sent again. So the ignored Enter does not restart the half second, or 1500 would be only 1 ms
  // after it.
  clock_->Advance(499);
  EXPECT_TRUE(Enter(WM_KEYDOWN));
  qt::PumpUntilIdle();
  EXPECT_EQ(1, CallsOf("WIROX_MCSendText")) << "within 500 ms of the last Enter";
  clock_->Advance(1);
  EXPECT_TRUE(Enter(WM_KEYDOWN));
  qt::PumpUntilIdle();
  EXPECT_EQ(2, CallsOf("WIROX_MCSendText"));

  // A mouse move with wParam 13 (button, Shift and Ctrl held) is no Enter.
  clock_->Advance(1000);
  MSG mouse = {};
  mouse.hwnd = dialog_.GetSafeHwnd();
  mouse.message = WM_MOUSEMOVE;
  // The flags 1, 4 and 8 add up to 13, the value of VK_RETURN, so a filter that read wParam
  // without the message type would send "third". The clock has moved on 1000 ms, so the
  // half-second rule cannot hide such a send.
  mouse.wParam = MK_LBUTTON | MK_SHIFT | MK_CONTROL;
  dialog_.SetDlgItemText(CDlgCmdSend::IDC_SEND_TEXT, L"third");
  dialog_.PreTranslateMessage(&mouse);
  qt::PumpUntilIdle();
  EXPECT_EQ(2, CallsOf("WIROX_MCSendText"));
}

// Shown again after Close, the window types into its send box: a Close button
// that kept the focus would take a typed space as a click.
TEST_F(CmdSendWindowTest, ShownAgainAfterCloseTheSendBoxHasTheFocus) {
  dialog_.ShowWindow(SW_SHOW);
  dialog_.SetActiveWindow();
  // Puts the focus where it must not be found again after the window is reopened.
  dialog_.GetDlgItem(IDCANCEL)->SetFocus();
  // Close only hides the window; it still exists and can be shown again below.
  dialog_.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  EXPECT_FALSE(dialog_.IsWindowVisible());
  // The main window takes the activation in between, so the text window really is activated anew.
  main_.SetActiveWindow();
  dialog_.ShowWindow(SW_SHOW);
  dialog_.SetActiveWindow();
  qt::PumpUntilIdle();
  EXPECT_EQ(dialog_.GetDlgItem(CDlgCmdSend::IDC_SEND_TEXT)->GetSafeHwnd(), ::GetFocus());
}

TEST_F(CmdSendWindowTest, TextsOverTheLimitOrWithoutDevicesAreRefusedWithATip) {
  // The limits are inclusive: 255 characters go out and 256 do not, and with the long text flag
  // 1024 go and 1025 do not. The last two cases are within the limit but have no text or no listed
  // device.
  const struct {
    int longText;
    int length;
    bool listed;
    bool sent;
  } cases[] = {{0, 255, true, true},  {0, 256, true, false}, {1, 1024, true, true},
               {1, 1025, true, false}, {0, 0, true, false},  {0, 10, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.longText << " " << c.length << " " << c.listed);
    // Set before this case's window is created, which then reports the matching limit.
    SetLongText(c.longText);
    TestCmdSend dialog(&main_);
    ASSERT_TRUE(dialog.Create(CDlgCmdSend::IDD, &main_));
    dialog.SetMsgType(CDlgCmdSend::MSG_TTS_TEXT);
    EXPECT_EQ(c.longText ? 1024 : 255, dialog.GetTextLimit());
    if (c.listed) {
      dialog.GetDeviceList().SetItemData(dialog.GetDeviceList().InsertItem(0, L"van"),
                                         static_cast<DWORD_PTR>(vehicle_->GetId()));
    }
    wiroxhook::ClearCalls();
    qt::ModalCloser closer;
    // Armed for the refused cases only. The tip is modal, so without the closer the SendMessage
    // below would not return.
    if (!c.sent) closer.CloseNext(IDOK);
    dialog.SetDlgItemText(CDlgCmdSend::IDC_SEND_TEXT, std::wstring(static_cast<size_t>(c.length), L'x').c_str());
    dialog.SendMessage(WM_COMMAND, IDOK);
    // Either library call counts as the send. CallsOf() tells the two names apart, so one send
    // cannot add up to 2.
    const int textCalls = CallsOf("WIROX_MCSendText") + CallsOf("WIROX_MCSendTextMoreEx");
    EXPECT_EQ(c.sent ? 1 : 0, textCalls);
    EXPECT_EQ(c.sent ? 0 : 1, closer.Closed());
    dialog.DestroyWindow();
  }
}

// Port data that went nowhere, to no known device or through a refused call,
// stay in the send box and leave the window free.
TEST_F(CmdSendWindowTest, PortDataThatWentNowhereLeaveTheWindowFree) {
  const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
  ASSERT_NE(programDir, nullptr);
  CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
  TestCmdSend port(&main_);
  ASSERT_TRUE(port.Create(CDlgCmdSend::IDD, &main_));
  port.SetMsgType(CDlgCmdSend::MSG_TRANSPARENT_SERIAL);
  CListCtrl& list = port.GetDeviceList();
  // No vehicle of the fleet has this id, so the row stands for a device that has since gone.
  list.SetItemData(list.InsertItem(0, L"gone"), 987654321);
  const auto text = [&port](int id) {
    CString value;
    port.GetDlgItemText(id, value);
    return value;
  };
  const auto sendable = [&port] { return port.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE; };

  // One closer serves both attempts and its count runs on: 1 after the first tip, 2 after the
  // second.
  qt::ModalCloser closer;
  closer.CloseNext(IDOK);
  port.SetDlgItemText(CDlgCmdSend::IDC_SEND_TEXT, L"AT+GPS?");
  port.SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(1, closer.Closed()) << "no known device";
  EXPECT_TRUE(sendable());
  EXPECT_TRUE(text(CDlgCmdSend::IDC_RECORD).IsEmpty());
  EXPECT_EQ(CString(L"AT+GPS?"), text(CDlgCmdSend::IDC_SEND_TEXT));

  // In this mode the row holds the main device id, not the vehicle id that ListVehicle() stores.
  // The unknown row stays listed, so the second attempt meets one unknown device and one refused
  // call, and still shows a single tip. The text is the one left from the first attempt.
  list.SetItemData(list.InsertItem(1, L"van"), static_cast<DWORD_PTR>(vehicle_->GetMainDevId()));
  wiroxhook::SetResult("WIROX_MCTransparentPortData", 5, 1);
  closer.CloseNext(IDOK);
  port.SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(2, closer.Closed()) << "the library refused the call";
  EXPECT_TRUE(sendable());
  EXPECT_TRUE(text(CDlgCmdSend::IDC_RECORD).IsEmpty());

  // The forced result lives in the hook, not in the window, so it is taken back before other tests
  // run.
  wiroxhook::ClearResults();
  port.DestroyWindow();
}

TEST_F(CmdSendWindowTest, TheRecordPaneIsEmptiedAfter500LinesAndStartsWithoutABreak) {
  // An empty record adds nothing at all, not even a heading.
  dialog_.AddRecord(L"");
  EXPECT_TRUE(Record().IsEmpty());
  dialog_.AddRecord(L"one");
  const CString first = Record();
  // 19 characters of heading, 2 for the line break and 3 for "one" make 24.
  ASSERT_EQ(24, first.GetLength());
  EXPECT_EQ(L"\r\none", first.Mid(19));
  dialog_.AddRecord(L"two");
  // The break is put in front of a later record, not behind each one, so the pane never begins or
  // ends with an empty line here.
  EXPECT_EQ(first + L"\r\n", Record().Left(first.GetLength() + 2));

  CString full;
  // 501 lines of 6 characters each; cutting the last 2 characters below leaves 501 lines without
  // an empty one after them. The next record then finds the pane over its 500 lines and starts it
  // afresh.
  for (int i = 0; i < 501; ++i) full += L"line\r\n";
  dialog_.SetDlgItemText(CDlgCmdSend::IDC_RECORD, full.Left(full.GetLength() - 2));
  dialog_.AddRecord(L"fresh");
  EXPECT_EQ(L"\r\nfresh", Record().Mid(19));
}

TEST_F(CmdSendWindowTest, PresetsFillTheLowestFreeSlotAndAChosenPresetIsSentAtOnce) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // The presets live in the shared configuration, so the test empties all slots first and again at
  // its end.
  for (int slot = 0; slot < CDlgSetTtsText::kSlots; ++slot) config->SetTtsText(slot, L"");
  config->SetTtsText(0, L"zero");
  config->SetTtsText(1, L"one");
  config->SetTtsText(3, L"three");
  // Slots 0, 1 and 3 are taken, so the text goes into slot 2, and that number is returned.
  EXPECT_EQ(2, CDlgSetTtsText::StoreInFreeSlot(L"two"));
  EXPECT_EQ(L"two", config->GetTtsText(2));

  CDlgSetTtsText presets(&main_);
  ASSERT_TRUE(presets.Create(CDlgSetTtsText::IDD, &main_));
  CListCtrl& rows = presets.GetList();
  // Only filled slots get a row.
  ASSERT_EQ(4, rows.GetItemCount());
  EXPECT_EQ(L"two", rows.GetItemText(2, 0)) << "rows in slot order";
  rows.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
  // Deleting row 3 empties slot 3 and moves no other preset; the selection passes to row 2, now
  // the last.
  presets.OnDelete();
  EXPECT_TRUE(config->GetTtsText(3).IsEmpty());
  EXPECT_EQ(3, rows.GetItemCount());
  EXPECT_EQ(LVIS_SELECTED, rows.GetItemState(2, LVIS_SELECTED)) << "the new last row";
  presets.DestroyWindow();

  // With slots 4 and up filled, slot 3 is the only gap. Once it is taken, the result is kSlots,
  // one past the last valid slot, which means nothing was stored.
  for (int slot = 4; slot < CDlgSetTtsText::kSlots; ++slot) config->SetTtsText(slot, L"more");
  EXPECT_EQ(3, CDlgSetTtsText::StoreInFreeSlot(L"last"));
  EXPECT_EQ(CDlgSetTtsText::kSlots, CDlgSetTtsText::StoreInFreeSlot(L"no room"));

  ListVehicle();
  // The command ids run in slot order, so the first id plus 1 sends slot 1, "one", with no OK or
  // Enter needed.
  dialog_.SendMessage(WM_COMMAND, CDlgCmdSend::ID_PRESET_FIRST + 1);
  EXPECT_EQ(1, CallsOf("WIROX_MCSendText"));
  EXPECT_GE(Record().Find(L"\r\none"), 0);
  for (int slot = 0; slot < CDlgSetTtsText::kSlots; ++slot) config->SetTtsText(slot, L"");
}

}  // namespace
