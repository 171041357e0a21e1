// The camera side pane's PTZ and colour sub-panes over a preview pane with a
// live cell: each PTZ control sends its command at the slider's speed, the
// commands reach the sim; the colour sliders are applied throttled.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DlgPaneChannelGroup.h"
#include "DlgPaneColor.h"
#include "DlgPanePreview.h"
#include "DlgPanePtz.h"
#include "DlgPaneView.h"
#include "MgrChannelGroup.h"
#include "PVFrameWnd.h"
#include "RecordRecvFixture.h"
#include "TaskDesk.h"
#include "qt/InputDriver.h"
#include "qt/ModalScript.h"
#include "qt/SimLogin.h"
#include "wirox_testhook.h"

namespace {

using recordtest::PumpUntil;

// Drives two tool windows with synthetic clicks and messages and compares what leaves them. PTZ
// commands are read back from the hook's call log, which this helper filters by name; tests clear
// the log before the action they check. One test lets the commands run on to the sim and reads the
// stored record instead. The colour pane runs once against the real preview pane, then as a
// subclass that keeps its records, where the test itself must send the done report that releases
// the next update. Group opening is judged by the channel each cell shows.
std::vector<std::string> PtzCalls() {
  std::vector<std::string> ptz;
  for (const std::string& call : wiroxhook::Calls()) {
    if (call.rfind("WIROX_MCSendPtz", 0) == 0) ptz.push_back(call);
  }
  return ptz;
}

class PtzColorPaneTest : public recordtest::RecordRecvFixture {
 protected:
  void SetUp() override {
    recordtest::RecordRecvFixture::SetUp();
    CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
    // Set before the preview pane is created, so that a pane reading them while it is built finds
    // these values; the tests below address cells 0 to 3.
    config->SetShowBestViewNum(4);
    config->SetLayoutViewMode(2);
    config->SetCurSelTab(0);
    preview_ = std::make_unique<CDlgPanePreview>(&main_);
    ASSERT_TRUE(preview_->Create(CDlgPanePreview::IDD, &main_));
    preview_->MoveWindow(300, 0, 480, 400);
    preview_->ShowWindow(SW_SHOW);
    main_.ShowWindow(SW_SHOW);
    ASSERT_TRUE(ptz_.Create(CDlgPanePtz::IDD, &main_));
    ptz_.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    // Forced results belong to the hook, not to this fixture, so they would outlast the test. The
    // sim test sets none and needs its commands to get through.
    wiroxhook::ClearResults();
    ptz_.DestroyWindow();
    preview_->DestroyWindow();
    preview_.reset();
    qt::PumpUntilIdle();
    recordtest::RecordRecvFixture::TearDown();
  }

  // A live cell of `van` selected in the first tab.
  void ShowLive(CVehicleBase* van) {
    StartServer({van});
    ASSERT_EQ(preview_->OpenChannel(van->GetId(), 1, false, 0, -1), 1);
    qt::PumpUntilIdle();
  }
  HWND Item(UINT id) { return ::GetDlgItem(ptz_.m_hWnd, static_cast<int>(id)); }
  // One click is a press and a release at the item's centre, so a motion button yields two
  // commands from a single call.
  void ClickItem(UINT id) {
    CRect rect;
    ::GetClientRect(Item(id), &rect);
    qt::Click(Item(id), rect.Width() / 2, rect.Height() / 2);
    // A click elsewhere, so that the next click of the same button is not a double click.
    qt::Click(ptz_.m_hWnd, 1, 1);
  }
  // Builds the log line a command must leave. The fixed 1 is the channel ShowLive opens, so
  // Ptz(idno, 2, 127, 0) gives the call name, the idno and then "1 2 127 0".
  std::string Ptz(const std::string& idno, int command, int speed, int parameter) {
    return "WIROX_MCSendPtz " + idno + " 1 " + std::to_string(command) + " " + std::to_string(speed) + " " +
           std::to_string(parameter);
  }

  // Held by pointer so that TearDown can destroy the object before the base fixture is torn down;
  // ptz_ stays a member and has just its window destroyed there.
  std::unique_ptr<CDlgPanePreview> preview_;
  CDlgPanePtz ptz_;
};

// Each click must log exactly two commands: the button's own code on the press, then 19 on the
// release. Both carry the slider's starting speed of 127 and parameter 0; button 1082, for
// example, logs code 2 and then 19.
TEST_F(PtzColorPaneTest, EachMotionButtonSendsItsCodeOnPressAndStopOnRelease) {
  CVehicleBase* van = AddVan("ptz buttons");
  ShowLive(van);
  const std::string idno = van->GetMainDevice()->GetIdno();
  wiroxhook::SetResult("WIROX_MCSendPtz", 0);
  const struct {
    UINT id;
    int code;
  } cases[] = {{1082, 2}, {1014, 3},  {1024, 1},  {1016, 0},  {1025, 4},  {1017, 5},  {1029, 6},
               {1030, 7}, {1018, 8},  {1019, 9},  {1020, 10}, {1021, 11}, {1022, 12}, {1023, 13}};
  for (const auto& c : cases) {
    wiroxhook::ClearCalls();
    ClickItem(c.id);
    EXPECT_EQ(PtzCalls(), (std::vector<std::string>{Ptz(idno, c.code, 127, 0), Ptz(idno, 19, 127, 0)})) << c.id;
  }
  wiroxhook::ClearCalls();
  // The two messages test separate conditions: 1089 is not in the table above but comes with a
  // valid press, while 1023 is in the table but comes with a mouse move.
  ptz_.SendMessage(WM_PTZ_BUTTON, 1089, WM_LBUTTONDOWN);
  ptz_.SendMessage(WM_PTZ_BUTTON, 1023, WM_MOUSEMOVE);
  EXPECT_TRUE(PtzCalls().empty()) << "other ids and other messages send nothing";
}

TEST_F(PtzColorPaneTest, TheSpeedIsTheSlidersPositionFromZeroTo255) {
  CVehicleBase* van = AddVan("ptz speed");
  ShowLive(van);
  const std::string idno = van->GetMainDevice()->GetIdno();
  wiroxhook::SetResult("WIROX_MCSendPtz", 0);
  CWndSlider& speed = ptz_.GetSpeedSlider();
  EXPECT_EQ(speed.GetPos(), 127);
  const CRect channel = speed.GetChannelRect();
  // A click at the channel's left end, and in its middle (half of 255 rounds up).
  const struct {
    int x, speed;
  } cases[] = {{channel.left, 0}, {channel.left + channel.Width() / 2, 128}};
  for (const auto& c : cases) {
    // The click lands one pixel below the channel's top edge, so it falls inside the channel
    // rather than on its border.
    speed.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, channel.top + 1));
    speed.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, channel.top + 1));
    // Cleared after the slider click, so the comparison covers the button press alone. The press
    // is sent as a bare message with no release, which is why one command is expected and no stop.
    wiroxhook::ClearCalls();
    ptz_.SendMessage(WM_PTZ_BUTTON, 1082, WM_LBUTTONDOWN);
    EXPECT_EQ(PtzCalls(), std::vector<std::string>{Ptz(idno, 2, c.speed, 0)}) << c.x;
  }
  speed.SetPos(255);
  wiroxhook::ClearCalls();
  // A release by itself sends just the stop, and the stop carries the slider's current speed too,
  // here the upper limit of 255.
  ptz_.SendMessage(WM_PTZ_BUTTON, 1082, WM_LBUTTONUP);
  EXPECT_EQ(PtzCalls(), std::vector<std::string>{Ptz(idno, 19, 255, 0)});
}

// The log is cleared once, so the list at the end spans both halves. The refused light click
// leaves the state at 0, so the next click sends 14 again and not 15. The refused cruise click
// still sets the mark, so the next cruise click sends 19, the same code a motion button sends on
// release.
TEST_F(PtzColorPaneTest, LightAndWiperSwitchOnlyWhenSentAndCruiseAlwaysToggles) {
  CVehicleBase* van = AddVan("ptz switches");
  ShowLive(van);
  const std::string idno = van->GetMainDevice()->GetIdno();
  wiroxhook::SetResult("WIROX_MCSendPtz", -1);
  wiroxhook::ClearCalls();
  ClickItem(CDlgPanePtz::IDC_LIGHT);
  EXPECT_EQ(ptz_.m_nLightState, 0) << "refused: stays off";
  ClickItem(CDlgPanePtz::IDC_CRUISE);
  EXPECT_EQ(ptz_.GetCruise(), 1) << "the cruise mark changes even when the command was refused";

  wiroxhook::SetResult("WIROX_MCSendPtz", 0);
  ClickItem(CDlgPanePtz::IDC_LIGHT);
  EXPECT_EQ(ptz_.m_nLightState, 1);
  ClickItem(CDlgPanePtz::IDC_LIGHT);
  EXPECT_EQ(ptz_.m_nLightState, 0);
  ClickItem(CDlgPanePtz::IDC_WIPER);
  EXPECT_EQ(ptz_.m_nWiperState, 1);
  ClickItem(CDlgPanePtz::IDC_CRUISE);
  EXPECT_EQ(ptz_.GetCruise(), 0);
  EXPECT_EQ(PtzCalls(), (std::vector<std::string>{Ptz(idno, 14, 127, 0), Ptz(idno, 18, 127, 0), Ptz(idno, 14, 127, 0),
                                                  Ptz(idno, 15, 127, 0), Ptz(idno, 16, 127, 0),
                                                  Ptz(idno, 19, 127, 0)}));

  // Sets both states directly, replacing the light's 0 and the wiper's 1 left by the clicks above.
  ptz_.SetLightWiperState(1, 0);
  EXPECT_EQ(ptz_.m_nLightState, 1);
  EXPECT_EQ(ptz_.m_nWiperState, 0);
}

// The side pane is narrower than the template's dialog units give in this font.
TEST_F(PtzColorPaneTest, TheRightButtonColumnStaysInsideANarrowPane) {
  const UINT column[] = {1019u, 1021u, 1023u, static_cast<UINT>(CDlgPanePtz::IDC_WIPER)};
  // Without the theme's pictures the buttons have no size of their own.
  for (UINT id : column) ::SetWindowPos(Item(id), nullptr, 0, 0, 30, 20, SWP_NOMOVE | SWP_NOZORDER);
  // The buttons already have their 30 by 20 size here, so the narrow width is applied to a column
  // that takes up real space.
  ptz_.SetWindowPos(nullptr, 0, 0, 240, 260, SWP_NOMOVE | SWP_NOZORDER);
  CRect client;
  ptz_.GetClientRect(&client);
  for (UINT id : column) {
    CRect button;
    ::GetWindowRect(Item(id), &button);
    // GetWindowRect answers in screen coordinates; without this conversion the comparison with the
    // client area would depend on where the window stands.
    ptz_.ScreenToClient(&button);
    EXPECT_LE(button.right, client.right) << id;
    // The left edge must lie past the centre, so pushing the column into the left half to make it
    // fit would fail as well.
    EXPECT_GT(button.left, client.CenterPoint().x) << id;
  }
}

// The live cell is visited twice with an empty one between. The empty cell must reset both states
// to 0, and the return must bring the light back to 1, which a value merely left over from the
// first visit could not do.
TEST_F(PtzColorPaneTest, SelectingACellGivesThePaneItsChannelsLightAndWiper) {
  CVehicleBase* van = AddVan("ptz selection");
  ShowLive(van);
  van->GetMainDevice()->SetChannelState(14, 1);  // light on for channel 1
  CDlgPaneView* view = preview_->GetCurrentPane();
  const struct {
    int cell;
    int light, wiper;
  } cases[] = {{1, 1, 0}, {2, 0, 0}, {1, 1, 0}};  // the live cell, an empty one, the live one again
  for (const auto& c : cases) {
    view->GetCell(c.cell)->OnViewClicked();
    EXPECT_EQ(ptz_.m_nLightState, c.light) << c.cell;
    EXPECT_EQ(ptz_.m_nWiperState, c.wiper) << c.cell;
  }
  // The test never hands ptz_ to the preview pane; the static accessor has to find it by itself.
  EXPECT_EQ(CDlgPanePtz::GetPane(), &ptz_);
}

TEST_F(PtzColorPaneTest, PresetNumbersAreCheckedAndNothingAbove128CanBeTyped) {
  CVehicleBase* van = AddVan("ptz presets");
  ShowLive(van);
  const std::string idno = van->GetMainDevice()->GetIdno();
  wiroxhook::SetResult("WIROX_MCSendPtz", 0);
  // The caret is put behind "12" and the focus set to the box, so the typed 9 would make 129. That
  // is above 128, and the text must return to 12 rather than be cut or emptied.
  HWND edit = Item(CDlgPanePtz::IDC_PRESET);
  ::SetWindowText(edit, L"12");
  ::SetFocus(edit);
  ::SendMessage(edit, EM_SETSEL, 2, 2);
  qt::Type(L"9");
  wchar_t text[16] = {};
  ::GetWindowText(edit, text, 16);
  EXPECT_STREQ(text, L"12") << "129 is taken back";

  wiroxhook::ClearCalls();
  ClickItem(CDlgPanePtz::IDC_PRESET_SET);
  ClickItem(CDlgPanePtz::IDC_PRESET_CALL);
  ClickItem(CDlgPanePtz::IDC_PRESET_DELETE);
  // The operation is that of the last button clicked, delete. The three clicks send 22, 21 and 23
  // in that order, with the preset number 12 as the parameter.
  EXPECT_EQ(ptz_.GetPresetOperation(), 2);
  EXPECT_EQ(PtzCalls(), (std::vector<std::string>{Ptz(idno, 22, 127, 12), Ptz(idno, 21, 127, 12),
                                                  Ptz(idno, 23, 127, 12)}));

  for (const wchar_t* bad : {L"", L"0"}) {
    ::SetWindowText(edit, bad);
    qt::ModalScript answers;
    // Queued before the click, because the message box is modal and needs an answer before the
    // test can go on.
    answers.AnswerMessageBox(IDOK);
    wiroxhook::ClearCalls();
    ClickItem(CDlgPanePtz::IDC_PRESET_CALL);
    EXPECT_TRUE(PtzCalls().empty()) << "\"" << CStringA(bad).GetString() << "\"";
    EXPECT_EQ(answers.Shown().size(), 1U) << "the data-exchange check tells the user";
    // The call button was clicked, yet the operation is still delete's 2 from above: a rejected
    // number changes neither the log nor the selection.
    EXPECT_EQ(ptz_.GetPresetOperation(), 2) << "the selection stays";
  }
}

TEST_F(PtzColorPaneTest, CommandsReachTheSimWithSpeedAndPresetNumber) {
  qt::SimLogin login("ptz-pane", 2, 61);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  // The vehicle takes its idno from the sim's own fleet, so the commands are addressed to a device
  // the sim knows.
  const std::string idno = login.GetFleet().vehicles[0].devices[0].idno;
  CVehicleBase* van = qt::AddFleetVehicle("ptz sim van", {0, 1, 1, 2, idno.c_str(), qt::NextFleetId()});
  ShowLive(van);
  // Reads the sim's last record for channel 1 as command, speed and parameter, three 32-bit
  // integers in 12 bytes. Until a record of that size exists it returns -1 three times. Zeros
  // would not do as the fallback, since 0 is a real command code, the one expected first.
  auto stored = [&] {
    const std::string record = login.Sim().Tasks().Stored("ptz", idno + "/1");
    std::vector<int32_t> fields(3, -1);
    if (record.size() == 12) std::memcpy(fields.data(), record.data(), 12);
    return fields;
  };
  ptz_.GetSpeedSlider().SetPos(200);
  // Just the press is sent. A release would add the stop command, which could replace the stored
  // record before it is read.
  ptz_.SendMessage(WM_PTZ_BUTTON, 1016, WM_LBUTTONDOWN);
  EXPECT_TRUE(PumpUntil([&] { return stored() == std::vector<int32_t>{0, 200, 0}; })) << "pan right at 200";
  ::SetWindowText(Item(CDlgPanePtz::IDC_PRESET), L"7");
  ClickItem(CDlgPanePtz::IDC_PRESET_SET);
  EXPECT_TRUE(PumpUntil([&] { return stored() == std::vector<int32_t>{22, 200, 7}; })) << "preset 7 saved";
  ClickItem(CDlgPanePtz::IDC_PRESET_CALL);
  EXPECT_TRUE(PumpUntil([&] { return stored() == std::vector<int32_t>{21, 200, 7}; })) << "preset 7 called";
}

// The three moves are sent without pumping between them. The first value is handed on and makes
// the pane pending, the later ones wait, and the pump then lets the preview pane's done report
// release the newest, 50. The pane must end up not pending, so the last record has to be reported
// as well.
TEST_F(PtzColorPaneTest, ThePreviewPaneReportsEachColourRecordDoneToTheColourPane) {
  CVehicleBase* van = AddVan("colour van");
  ShowLive(van);
  CDlgPaneColor color;
  ASSERT_TRUE(color.Create(CDlgPaneColor::IDD, &main_));
  HWND slider = ::GetDlgItem(color.m_hWnd, CDlgPaneColor::IDC_BRIGHTNESS);
  for (int position : {20, 35, 50}) {
    ::SendMessage(slider, TBM_SETPOS, TRUE, position);
    // TBM_SETPOS moves the thumb without notifying the parent, so the scroll message a user's drag
    // would cause is sent by hand.
    color.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, position), reinterpret_cast<LPARAM>(slider));
  }
  qt::PumpUntilIdle();
  EXPECT_FALSE(color.IsPending()) << "the done report came back";
  EXPECT_EQ(color.GetSentValues().brightness, 50) << "the newest value went out last";
  color.DestroyWindow();
  // Destroying the pane must also withdraw it as the window that gets the reports.
  EXPECT_EQ(CDlgPaneColor::GetNotifyWindow(), nullptr);
}

// A double click on a group opens its online channels in the cells the view
// shows, in order, and stops at the first channel a cell already shows.
TEST_F(PtzColorPaneTest, AGroupOpensItsOnlineChannelsInTheViewsCellsUntilOneIsAlreadyShown) {
  CVehicleBase* van = AddVan("group van");
  CVehicleBase* parked = qt::AddFleetVehicle("group parked", {0, 0, 1, 2, "RVPARK", qt::NextFleetId()});
  StartServer({van});
  CMgrChannelGroup* groups = CMgrChannelGroup::GetInstance();
  const CString name = L"open test (20 sec)";
  groups->AddGroup(name, 20);
  groups->AddChannel(name, parked->GetId(), 0);
  groups->AddChannel(name, van->GetId(), 1);
  groups->AddChannel(name, van->GetId(), 0);
  CDlgPaneChannelGroup pane(&main_);
  ASSERT_TRUE(pane.Create(CDlgPaneChannelGroup::IDD, &main_));
  CDlgPaneView* view = preview_->GetCurrentPane();
  // Gives the channel a cell shows, or -1 for an absent or empty cell; 0 could not serve for that,
  // because it is a valid channel.
  auto shown = [&](int index) {
    int devId = 0, channel = -1;
    CPVFrameWnd* cell = view->GetCell(index);
    return cell != nullptr && cell->GetPreviewChannel(&devId, &channel) ? channel : -1;
  };

  pane.OpenGroup(name);
  qt::PumpUntilIdle();
  // The group's order is parked 0, van 1, van 0. With the parked entry skipped without using up a
  // cell, channel 1 lands in cell 0 and channel 0 in cell 1.
  EXPECT_EQ(shown(0), 1) << "the offline device is left out";
  EXPECT_EQ(shown(1), 0);
  EXPECT_EQ(shown(2), -1);

  view->StopAllCells();
  qt::PumpUntilIdle();
  // Channel 0 is placed in cell 3, outside the cells the run would fill first. The run opens
  // channel 1 in cell 0, meets channel 0 and stops, so cell 1 stays empty.
  ASSERT_EQ(view->OpenChannelInCell(van->GetId(), 0, 3), 1);
  pane.OpenGroup(name);
  qt::PumpUntilIdle();
  EXPECT_EQ(shown(0), 1);
  EXPECT_EQ(shown(1), -1) << "channel 0 is already shown: the run stops";
  EXPECT_EQ(shown(3), 0);
  // The group manager is a singleton, so a group left here would still exist for later tests.
  groups->RemoveGroup(name);
  pane.DestroyWindow();
}

// A colour pane whose records are kept instead of handed to the preview pane.
class RecordingColorPane : public CDlgPaneColor {
 public:
  std::vector<ColorParams> handed;

 protected:
  // Stores a copy and sends no done report. The pane therefore stays pending after each record
  // until the test sends WM_COLOR_APPLY_DONE, which puts the throttling under the test's control.
  void HandOn(const ColorParams* values) override { handed.push_back(*values); }
};

class ColorPaneTest : public qt::MainWindowFixture {
 protected:
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    ASSERT_TRUE(pane_.Create(CDlgPaneColor::IDD, &main_));
    pane_.ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    pane_.DestroyWindow();
    qt::MainWindowFixture::TearDown();
  }
  // Imitates a drag to `position`: the thumb is set first, then the pane is told, since setting
  // the position alone sends it no scroll message.
  void Move(UINT id, int position) {
    HWND slider = ::GetDlgItem(pane_.m_hWnd, static_cast<int>(id));
    ::SendMessage(slider, TBM_SETPOS, TRUE, position);
    pane_.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, position), reinterpret_cast<LPARAM>(slider));
  }
  CString Shown(UINT id) {
    CString text;
    pane_.GetDlgItemText(static_cast<int>(id), text);
    return text;
  }

  RecordingColorPane pane_;
};

// Hue has the wider range of 180 either way and saturation cannot go below 0. Setting ranges and
// positions while the pane is created must not count as a move, so no record may have been handed
// on.
TEST_F(ColorPaneTest, RangesComeFromTheDecoderAndNothingIsAppliedAtStart) {
  const struct {
    UINT id;
    int low, high;
  } cases[] = {{CDlgPaneColor::IDC_BRIGHTNESS, -100, 100}, {CDlgPaneColor::IDC_CONTRAST, -100, 100},
               {CDlgPaneColor::IDC_HUE, -180, 180},        {CDlgPaneColor::IDC_SATURATION, 0, 100},
               {CDlgPaneColor::IDC_EXPOSURE, -100, 100}};
  for (const auto& c : cases) {
    HWND slider = ::GetDlgItem(pane_.m_hWnd, static_cast<int>(c.id));
    EXPECT_EQ(::SendMessage(slider, TBM_GETRANGEMIN, 0, 0), c.low) << c.id;
    EXPECT_EQ(::SendMessage(slider, TBM_GETRANGEMAX, 0, 0), c.high) << c.id;
    EXPECT_EQ(::SendMessage(slider, TBM_GETPOS, 0, 0), 0) << c.id;
  }
  EXPECT_TRUE(pane_.handed.empty());
  EXPECT_EQ(Shown(CDlgPaneColor::IDC_EDIT_HUE), CString(L"0"));
}

TEST_F(ColorPaneTest, MovesWhileAnUpdateIsPendingOnlyShowAndTheNewestFollowsTheDoneReport) {
  Move(CDlgPaneColor::IDC_BRIGHTNESS, 30);
  qt::PumpUntilIdle();
  ASSERT_EQ(pane_.handed.size(), 1U) << "the first move applies all five values";
  // The record's fields run exposure, brightness, contrast, hue, saturation, as the values 40, 30,
  // 0, -90 and 60 further down show.
  EXPECT_EQ(pane_.handed[0], (ColorParams{0, 30, 0, 0, 0}));
  EXPECT_TRUE(pane_.IsPending());

  Move(CDlgPaneColor::IDC_HUE, -90);
  Move(CDlgPaneColor::IDC_SATURATION, 60);
  Move(CDlgPaneColor::IDC_EXPOSURE, 40);
  qt::PumpUntilIdle();
  EXPECT_EQ(pane_.handed.size(), 1U) << "pending: only the numbers change";
  EXPECT_EQ(Shown(CDlgPaneColor::IDC_EDIT_HUE), CString(L"-90"));
  EXPECT_EQ(Shown(CDlgPaneColor::IDC_EDIT_SATURATION), CString(L"60"));
  EXPECT_EQ(Shown(CDlgPaneColor::IDC_EDIT_EXPOSURE), CString(L"40"));

  // The report finds three sliders changed since the first record, and one record carries them
  // all, with the brightness of 30 kept. That makes the pane pending again.
  pane_.PostMessage(WM_COLOR_APPLY_DONE);
  qt::PumpUntilIdle();
  ASSERT_EQ(pane_.handed.size(), 2U) << "one update with the newest values";
  EXPECT_EQ(pane_.handed[1], (ColorParams{40, 30, 0, -90, 60}));

  // This second report finds the current values equal to the last ones handed on, so it just ends
  // the pending state.
  pane_.PostMessage(WM_COLOR_APPLY_DONE);
  qt::PumpUntilIdle();
  EXPECT_EQ(pane_.handed.size(), 2U) << "nothing changed since: nothing handed";
  EXPECT_FALSE(pane_.IsPending());
}

TEST_F(ColorPaneTest, TheDefaultButtonAppliesZerosUnlessZerosWereTheLastApplied) {
  Move(CDlgPaneColor::IDC_CONTRAST, 25);
  qt::PumpUntilIdle();
  // Ends the pending state left by the contrast move, so the default button is tested on an idle
  // pane and its record is not held back.
  pane_.SendMessage(WM_COLOR_APPLY_DONE);
  qt::PumpUntilIdle();
  pane_.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPaneColor::IDC_DEFAULT, BN_CLICKED));
  qt::PumpUntilIdle();
  ASSERT_EQ(pane_.handed.size(), 2U);
  EXPECT_EQ(pane_.handed[1], ColorParams{});
  EXPECT_EQ(::SendMessage(::GetDlgItem(pane_.m_hWnd, CDlgPaneColor::IDC_CONTRAST), TBM_GETPOS, 0, 0), 0);

  pane_.SendMessage(WM_COLOR_APPLY_DONE);
  qt::PumpUntilIdle();
  // The last record handed on was all zeros, so the same click now adds nothing and the count
  // stays at 2.
  pane_.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPaneColor::IDC_DEFAULT, BN_CLICKED));
  qt::PumpUntilIdle();
  EXPECT_EQ(pane_.handed.size(), 2U) << "zeros were already applied";
}

// The value is checked in three places that could drift apart: the slider's thumb, the number box
// and the pane's current values.
TEST_F(ColorPaneTest, ValuesSurviveHidingAndShowingThePaneAgain) {
  Move(CDlgPaneColor::IDC_HUE, 45);
  qt::PumpUntilIdle();
  pane_.ShowWindow(SW_HIDE);
  qt::PumpUntilIdle();
  pane_.ShowWindow(SW_SHOW);
  qt::PumpUntilIdle();
  EXPECT_EQ(::SendMessage(::GetDlgItem(pane_.m_hWnd, CDlgPaneColor::IDC_HUE), TBM_GETPOS, 0, 0), 45);
  EXPECT_EQ(Shown(CDlgPaneColor::IDC_EDIT_HUE), CString(L"45"));
  EXPECT_EQ(pane_.GetCurrentValues().hue, 45);
}

// Two widths are tried, so a layout fixed for one of them fails at the other. Comparing the
// slider's right edge with the box's left rules out overlap, and the width check keeps the slider
// from shrinking to less than its box.
TEST_F(ColorPaneTest, EachRowsValueBoxStaysInsideANarrowPaneAndItsSliderEndsBeforeIt) {
  const UINT rows[][2] = {{CDlgPaneColor::IDC_BRIGHTNESS, CDlgPaneColor::IDC_EDIT_BRIGHTNESS},
                          {CDlgPaneColor::IDC_CONTRAST, CDlgPaneColor::IDC_EDIT_CONTRAST},
                          {CDlgPaneColor::IDC_HUE, CDlgPaneColor::IDC_EDIT_HUE},
                          {CDlgPaneColor::IDC_SATURATION, CDlgPaneColor::IDC_EDIT_SATURATION},
                          {CDlgPaneColor::IDC_EXPOSURE, CDlgPaneColor::IDC_EDIT_EXPOSURE}};
  for (int width : {240, 320}) {
    pane_.SetWindowPos(nullptr, 0, 0, width, 260, SWP_NOMOVE | SWP_NOZORDER);
    CRect client;
    pane_.GetClientRect(&client);
    for (const auto& row : rows) {
      CRect slider, value;
      pane_.GetDlgItem(static_cast<int>(row[0]))->GetWindowRect(&slider);
      pane_.GetDlgItem(static_cast<int>(row[1]))->GetWindowRect(&value);
      pane_.ScreenToClient(&slider);
      pane_.ScreenToClient(&value);
      EXPECT_LE(value.right, client.right) << width << " " << row[1];
      EXPECT_GT(value.left, client.CenterPoint().x) << width << " " << row[1];
      EXPECT_LE(slider.right, value.left) << width << " " << row[0];
      EXPECT_GT(slider.Width(), value.Width()) << width << " " << row[0];
    }
  }
}

TEST_F(ColorPaneTest, EscapeAndEnterDoNotCloseThePaneAndTheDefaultButtonIsCentred) {
  pane_.SetFocus();
  // A dialog by default treats Escape as cancel and Enter as OK, and either would close it; a pane
  // embedded in a window has to swallow both.
  qt::Key(VK_ESCAPE);
  qt::Key(VK_RETURN);
  EXPECT_TRUE(pane_.IsWindowVisible());
  pane_.SetWindowPos(nullptr, 0, 0, 300, 260, SWP_NOMOVE | SWP_NOZORDER);
  qt::PumpUntilIdle();
  CRect client, button;
  pane_.GetClientRect(&client);
  pane_.GetDlgItem(CDlgPaneColor::IDC_DEFAULT)->GetWindowRect(&button);
  pane_.ScreenToClient(&button);
  EXPECT_EQ(button.top, client.bottom - 30);
  // Centre points are halved in whole pixels, so an odd width can shift them by one; hence the
  // tolerance of 1.
  EXPECT_LE(std::abs(button.CenterPoint().x - client.CenterPoint().x), 1);
}

}  // namespace
