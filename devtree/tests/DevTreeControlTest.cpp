// The tree's control commands: the password is asked, then the command code
// of the type and parameter goes to the selected vehicle's device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DevTreeFixture.h"
#include "DlgDevGpsIntervalSet.h"
#include "DlgParamerConf.h"
#include "DlgSendCtrlSet.h"
#include "MenuCommandIds.h"
#include "VehicleBase.h"
#include "wirox_testhook.h"

namespace {

using devtreetest::AddGroup;
using devtreetest::FindCompany;

// Types the password into each password prompt of the thread (or cancels it)
// and answers the interval window with its value.
class ControlPromptAnswer {
 public:
  // A thread timer has no window and its callback gets no object, so the answer and the count live
  // in function statics. Two objects alive at once would share them. The timer starts before the
  // body runs, but a tick needs the message loop, so none can come before the answer is set.
  explicit ControlPromptAnswer(int button) : timer_(::SetTimer(nullptr, 0, 20, &ControlPromptAnswer::OnTimer)) {
    Button() = button;
    SeenCount() = 0;
  }
  ~ControlPromptAnswer() { ::KillTimer(nullptr, timer_); }
  ControlPromptAnswer(const ControlPromptAnswer&) = delete;
  ControlPromptAnswer& operator=(const ControlPromptAnswer&) = delete;
  int Seen() const { return SeenCount(); }
  // The caption of the last password prompt.
  static CString& PromptTitle() {
    // Not reset by the constructor: it keeps the caption of the last prompt until another one
    // appears.
    static CString title;
    return title;
  }
  // The device id and mode of the last parameter window.
  static std::pair<int, int>& ParamWindow() {
    // Device 0 and mode -1 mean that no parameter window has been seen; a test puts this value
    // back itself before each command.
    static std::pair<int, int> shown{0, -1};
    return shown;
  }

 private:
  static int& Button() {
    static int button = IDOK;
    return button;
  }
  static int& SeenCount() {
    static int seen = 0;
    return seen;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &ControlPromptAnswer::Visit, 0);
  }
  // Handles three kinds of window and passes over the others. An answered window is hidden at
  // once, so that a tick arriving before the posted button is processed neither counts nor answers
  // it again. It returns TRUE throughout, so one tick can answer several windows.
  static BOOL CALLBACK Visit(HWND hwnd, LPARAM) {
    if (!::IsWindowVisible(hwnd)) return TRUE;
    CWnd* window = CWnd::FromHandlePermanent(hwnd);
    if (auto* prompt = dynamic_cast<CDlgSendCtrlSet*>(window)) {
      // Typed before the button is posted, so the text is in place when OK is handled. With cancel
      // as the answer it is typed too, but has no effect on the expected calls.
      prompt->SetDlgItemText(CDlgSendCtrlSet::IDC_PASSWORD, L"secret");
      prompt->GetWindowText(PromptTitle());
    } else if (auto* parameters = dynamic_cast<CDlgParamerConf*>(window)) {
      ParamWindow() = {parameters->GetDevId(), parameters->GetMode()};
    } else if (dynamic_cast<CDlgDevGpsIntervalSet*>(window) == nullptr) {
      return TRUE;
    }
    ++SeenCount();
    ::ShowWindow(hwnd, SW_HIDE);
    ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(Button(), BN_CLICKED), 0);
    return TRUE;
  }

  UINT_PTR timer_;
};

// Keeps the recorded order and whole call texts, so comparing with a one-element list checks the
// arguments and also that nothing was sent twice.
std::vector<std::string> CallsNamed(const char* name) {
  std::vector<std::string> found;
  for (const std::string& call : wiroxhook::Calls()) {
    if (call.rfind(name, 0) == 0) found.push_back(call);
  }
  return found;
}

// The prompts are answered from a thread timer, which runs on real time.
class DevTreeControlTest : public DevPaneFixture<CDlgPaneDev> {
 protected:
  DevTreeControlTest() : DevPaneFixture<CDlgPaneDev>(REAL_CLOCK) {}
};

TEST_F(DevTreeControlTest, EachControlCommandSendsItsCodeAfterThePassword) {
  CDevGroup* company = AddGroup(0, "!Control Co");
  CVehicleBase* van = qt::AddFleetVehicle("C-1", {.groupId = company->GetInfo()->nID, .online = 1, .idno = "CT0001"});
  pane_->LoadDevInfo();
  pane_->GetTree().Expand(FindCompany(pane_->GetTree(), L"!Control Co"), TVE_EXPAND);
  pane_->GetTree().SelectItem(pane_->FindVehicleItem(van->GetId()));
  // The code holds the type in its low 16 bits and the parameter above them. Opening the log is 1
  // * 65536 + 13 = 65549, while closing it has the parameter 0 and is plain 13. Starting a
  // recording is 98 * 65536 + 9 = 6422537. The last row arrives as a message of its own, without a
  // command id.
  const struct {
    UINT message;
    UINT command;
    int code;
  } cases[] = {
      {WM_COMMAND, ID_DEV_OIL_CUT, 1},          {WM_COMMAND, ID_DEV_POWER_ON, 4},
      {WM_COMMAND, ID_DEV_FACTORY_RESET, 6},    {WM_COMMAND, ID_DEV_RECORDING_START, 98 * 65536 + 9},
      {WM_COMMAND, ID_DEV_LOG_OPEN, 65549},     {WM_COMMAND, ID_DEV_LOG_CLOSE, 13},
      {WM_COMMAND, ID_DEV_FORMAT_DISK2, 65550}, {WM_COMMAND, ID_DEV_MILEAGE_CLEAR, 15},
      {WM_DEV_CLEAR_ALARM, 0, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    wiroxhook::ClearCalls();
    // Lives for one row: its end stops the timer, and the next one starts counting from 0 again.
    ControlPromptAnswer answer(IDOK);
    pane_->SendMessage(c.message, c.command, 0);
    EXPECT_EQ(1, answer.Seen());
    EXPECT_EQ(std::vector<std::string>{"WIROX_MCSendCtrl CT0001 " + std::to_string(c.code)},
              CallsNamed("WIROX_MCSendCtrl"));
  }
  wiroxhook::ClearCalls();
  ControlPromptAnswer cancel(IDCANCEL);
  pane_->SendMessage(WM_COMMAND, ID_DEV_OIL_CUT, 0);
  EXPECT_TRUE(CallsNamed("WIROX_MCSendCtrl").empty()) << "a cancelled password sends nothing";
}

// On a server of version 2 a vehicle's id may be another vehicle's device id:
// the prompt names the vehicle clicked, and the command goes to its device.
TEST_F(DevTreeControlTest, TheControlPromptNamesTheVehicleClicked) {
  CDevGroup* company = AddGroup(0, "!Zed Crossed Control Co");
  const std::vector<CVehicleBase*> fleet =
      qt::AddCrossedFleet("CTL-CROSSED", 3, {.groupId = company->GetInfo()->nID, .online = 1});
  pane_->LoadDevInfo();
  pane_->GetTree().Expand(FindCompany(pane_->GetTree(), L"!Zed Crossed Control Co"), TVE_EXPAND);
  // Both vehicles are tried in one test, so a prompt or command that stuck to the first one would
  // fail on the second.
  for (CVehicleBase* clicked : {fleet[1], fleet[2]}) {
    SCOPED_TRACE(CStringA(clicked->GetName()).GetString());
    pane_->GetTree().SelectItem(pane_->FindVehicleItem(clicked->GetId()));
    wiroxhook::ClearCalls();
    ControlPromptAnswer answer(IDOK);
    pane_->SendMessage(WM_COMMAND, ID_DEV_OIL_CUT, 0);
    // Stops here if no prompt came, because the title read next would still be that of an earlier
    // prompt.
    ASSERT_EQ(1, answer.Seen());
    const CString& title = ControlPromptAnswer::PromptTitle();
    // Compares just the end of the caption: the hyphen and the name, hence the length plus one.
    // The text before the hyphen is left open.
    EXPECT_EQ(L"-" + clicked->GetName(), title.Right(clicked->GetName().GetLength() + 1)) << CStringA(title).GetString();
    // The IDNO is read from the clicked vehicle's main device, and 1 is the oil cut code as in the
    // table of the first test.
    EXPECT_EQ(std::vector<std::string>{"WIROX_MCSendCtrl " + std::string(clicked->GetMainDevIdno()) + " 1"},
              CallsNamed("WIROX_MCSendCtrl"));
  }
}

TEST_F(DevTreeControlTest, TheGpsIntervalGoesToTheSelectedDevice) {
  CDevGroup* company = AddGroup(0, "!Interval Co");
  CVehicleBase* van = qt::AddFleetVehicle("I-1", {.groupId = company->GetInfo()->nID, .online = 1, .idno = "IV0001"});
  pane_->LoadDevInfo();
  pane_->GetTree().Expand(FindCompany(pane_->GetTree(), L"!Interval Co"), TVE_EXPAND);
  pane_->GetTree().SelectItem(pane_->FindVehicleItem(van->GetId()));
  wiroxhook::ClearCalls();
  {
    // The block ends this answer before the cancelling one is made. With both alive, two timers
    // would press the one shared button.
    ControlPromptAnswer answer(IDOK);
    pane_->SendMessage(WM_COMMAND, ID_DEV_GPS_INTERVAL, 0);
  }
  // Nothing is typed into the interval window, so the numbers after the IDNO come about without
  // input from the test.
  EXPECT_EQ(std::vector<std::string>{"WIROX_MCSetGpsInterval IV0001 1 0 10 2"}, CallsNamed("WIROX_MCSetGpsInterval"));
  wiroxhook::ClearCalls();
  ControlPromptAnswer cancel(IDCANCEL);
  pane_->SendMessage(WM_COMMAND, ID_DEV_GPS_INTERVAL, 0);
  EXPECT_TRUE(CallsNamed("WIROX_MCSetGpsInterval").empty());
}

// The configuration items open the parameter window of the vehicle's device
// in their mode.
TEST_F(DevTreeControlTest, TheConfigurationItemsOpenTheParameterWindowInTheirMode) {
  CDevGroup* company = AddGroup(0, "!Param Co");
  CVehicleBase* van = qt::AddFleetVehicle("P-9", {.groupId = company->GetInfo()->nID, .online = 1, .idno = "PC0001"});
  pane_->LoadDevInfo();
  pane_->GetTree().Expand(FindCompany(pane_->GetTree(), L"!Param Co"), TVE_EXPAND);
  pane_->GetTree().SelectItem(pane_->FindVehicleItem(van->GetId()));
  const struct {
    UINT command;
    int mode;
  } cases[] = {{ID_DEV_PARAM_CONFIG, 0}, {ID_DEV_PARAM_CONFIG_OTHER, 0}, {ID_DEV_ENCODE_PARAM, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ControlPromptAnswer answer(IDCANCEL);
    // The first two rows expect the same device and mode. Without this reset, a second window that
    // never opened would still match the values left by the first.
    ControlPromptAnswer::ParamWindow() = {0, -1};
    pane_->SendMessage(WM_COMMAND, c.command, 0);
    EXPECT_EQ(1, answer.Seen());
    // The device id is expected here, not the vehicle id; the count above makes sure that exactly
    // one window was answered.
    EXPECT_EQ(ControlPromptAnswer::ParamWindow(), std::make_pair(van->GetMainDevice()->GetDevId(), c.mode));
  }
}

}  // namespace
