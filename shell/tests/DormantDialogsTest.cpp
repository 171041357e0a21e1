// Dialogs the client carries without opening them: the fixed-position request
// and its reply, the device choice, the download path, the re-login outcomes
// and the other page's FTP task list.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>
#include <string>

#include "CodeText.h"
#include "ConfigSelvoINI.h"
#include "DlgFtpTaskSetUp.h"
#include "DlgOtherSetup.h"
#include "DlgPaneEvent.h"
#include "DlgPathSet.h"
#include "DlgPicPreview.h"
#include "DlgRelogin.h"
#include "DlgSelectDev.h"
#include "DlgSetDevFixGPS.h"
#include "Language.h"
#include "ShellTestSupport.h"
#include "VehicleBase.h"
#include "VekClientApp.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qt/TipCloser.h"
#include "strell.h"
#include "wirox_testhook.h"

namespace {

class DormantDialogsTest : public ::testing::Test {
 protected:
  // The call record is cleared last, so what creating the main window called does not show up in
  // the record a test reads.
  void SetUp() override {
    shelltest::UseTestFolders();
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
    wiroxhook::ClearCalls();
  }
  // The restart flag sits in the application singleton and would otherwise carry over into the
  // next test. The queue is drained after the main window goes and before the planted results are
  // dropped, so late messages still meet the results the test set.
  void TearDown() override {
    CVekClientApp::GetInstance()->SetRestart(0);
    main_.DestroyWindow();
    qt::PumpUntilIdle();
    wiroxhook::ClearResults();
  }
  // Sends the button's command straight to the dialog and returns once the handler has run.
  // Because the button itself takes no part, this also works for a disabled or hidden one, which
  // the second OK and the hidden FTP button rely on.
  static void Click(CWnd& dialog, int id) {
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->GetSafeHwnd()));
  }

  shelltest::EnglishTexts english_;
  shelltest::CCloseCounting<shelltest::CBareMainWindow> main_;
};

// Degrees become whole millionths: 113.5 gives 113500000, and 0.0000004 is 0.4 millionths and
// gives 0. The limit itself is allowed (180 passes, 180.01 does not), blanks around the number are
// ignored, and a decimal comma, words, nan, inf and an empty text are refused.
TEST_F(DormantDialogsTest, FixedPositionDegreesAreReadWithinTheirLimits) {
  const struct {
    const wchar_t* text;
    double limit;
    bool valid;
    int32_t value;
  } cases[] = {
      {L"113.5", 180, true, 113500000},  {L" -22.25 ", 90, true, -22250000}, {L"180", 180, true, 180000000},
      {L"0.0000004", 180, true, 0},      {L"180.01", 180, false, 0},         {L"-90.5", 90, false, 0},
      {L"", 180, false, 0},              {L"12,5", 180, false, 0},           {L"east", 180, false, 0},
      {L"nan", 180, false, 0},           {L"inf", 180, false, 0},
  };
  for (const auto& c : cases) {
    int32_t value = 0;
    EXPECT_EQ(CDlgSetDevFixGPS::ParseDegrees(c.text, c.limit, &value), c.valid) << CStringA(c.text).GetString();
    // The output is compared only after a success, so the 0 in the refused rows is a filler and no
    // promise about what a refusal leaves there.
    if (c.valid) {
      EXPECT_EQ(value, c.value) << CStringA(c.text).GetString();
    }
  }
}

// Each round takes a new dialog through one request: OK sends the record and disables the button,
// then a pushed reply shows one tip. Result 0 shows text 10030 and leaves OK disabled as the
// dialog ends; result 5 shows that error's message and enables OK for another try.
TEST_F(DormantDialogsTest, FixedPositionIsSentOnceAndTheReplyEndsOrReopensTheDialog) {
  qt::FleetVehicle wanted;
  wanted.idno = "FIXGPS01";
  CVehicleBase* vehicle = qt::AddFleetVehicle("Fix 1", wanted);
  const struct {
    int result;
    bool ended;
    CString text;
  } cases[] = {{0, true, LangText(10030)}, {5, false, GetErrorMessage(5)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    CDlgSetDevFixGPS dialog(&main_);
    ASSERT_TRUE(dialog.Create(CDlgSetDevFixGPS::IDD, &main_));
    dialog.SetVehicle(vehicle->GetId());
    dialog.SetDlgItemTextW(CDlgSetDevFixGPS::IDC_LONGITUDE, L"113.25");
    dialog.SetDlgItemTextW(CDlgSetDevFixGPS::IDC_LATITUDE, L"-22.5");
    Click(dialog, IDOK);
    ASSERT_TRUE(dialog.IsSending());
    EXPECT_FALSE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
    Click(dialog, IDOK);  // a second OK while the first is under way sends nothing
    const auto requests = wiroxhook::OpenHandles("MCRequest");
    ASSERT_FALSE(requests.empty());
    wiroxhook::HandleInfo info;
    ASSERT_TRUE(wiroxhook::GetHandleInfo(requests.back(), &info));
    // The size has to match before the bytes are copied over the struct, or the fields compared
    // below would be read from the wrong places.
    ASSERT_EQ(info.data.size(), sizeof(DevFixGpsRequest));
    DevFixGpsRequest sent;
    memcpy(&sent, info.data.data(), sizeof(sent));
    EXPECT_STREQ(sent.szDevIDNO, "FIXGPS01");
    // Copied out of the packed record before they are compared.
    const int flag = sent.ucFlag, longitude = sent.nLongitude, latitude = sent.nLatitude, end = sent.ucEnd;
    EXPECT_EQ(flag, 1);
    // Both coordinates travel as signed millionths of a degree: 113.25 becomes 113250000 and -22.5
    // becomes -22500000.
    EXPECT_EQ(longitude, 113250000);
    EXPECT_EQ(latitude, -22500000);
    EXPECT_EQ(end, 1);

    // In place before the reply is pushed, because the tip comes up while the queue is pumped.
    TipCloser tips;
    wiroxhook::MCMessage reply;
    reply.result = c.result;
    ASSERT_TRUE(wiroxhook::PushMCReply(requests.back(), wiroxhook::MakeMCMessage(reply)));
    for (int i = 0; i < 5; ++i) qt::PumpUntilIdle();
    ASSERT_EQ(tips.Messages().size(), 1u);
    EXPECT_EQ(tips.Messages()[0], c.text);
    EXPECT_FALSE(dialog.IsSending());
    EXPECT_EQ(dialog.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE, !c.ended);
    dialog.DestroyWindow();
    // The reply message has to be released once it was handled, whether the result was a success
    // or an error.
    EXPECT_EQ(wiroxhook::LiveMCMessages(), 0);
  }
}

// Longitude is held to 180 and latitude to 90, and each has its own text: 190 gives 26022 and 95
// gives 26023. An empty field counts as invalid, so the third case gives the longitude text as
// well.
TEST_F(DormantDialogsTest, FixedPositionOutOfRangeIsRefusedWithoutARequest) {
  qt::FleetVehicle wanted;
  wanted.idno = "FIXGPS02";
  CVehicleBase* vehicle = qt::AddFleetVehicle("Fix 2", wanted);
  const struct {
    const wchar_t* longitude;
    const wchar_t* latitude;
    int text;
  } cases[] = {{L"190", L"22", 26022}, {L"113", L"95", 26023}, {L"", L"22", 26022}};
  for (const auto& c : cases) {
    CDlgSetDevFixGPS dialog(&main_);
    ASSERT_TRUE(dialog.Create(CDlgSetDevFixGPS::IDD, &main_));
    dialog.SetVehicle(vehicle->GetId());
    dialog.SetDlgItemTextW(CDlgSetDevFixGPS::IDC_LONGITUDE, c.longitude);
    dialog.SetDlgItemTextW(CDlgSetDevFixGPS::IDC_LATITUDE, c.latitude);
    // Cleared right before the click, so the search below sees only what this OK called and not
    // what creating the dialog did.
    wiroxhook::ClearCalls();
    TipCloser tips;
    Click(dialog, IDOK);
    qt::PumpUntilIdle();
    EXPECT_FALSE(dialog.IsSending());
    ASSERT_EQ(tips.Messages().size(), 1u);
    EXPECT_EQ(tips.Messages()[0], LangText(c.text));
    for (const std::string& call : wiroxhook::Calls()) EXPECT_EQ(call.find("WIROX_MCSetDevFixGPS"), std::string::npos);
    dialog.DestroyWindow();
  }
}

TEST_F(DormantDialogsTest, DeviceChoiceIsMainUnlessTheSecondaryIsTicked) {
  for (const bool secondary : {false, true}) {
    CDlgSelectDev dialog(&main_);
    dialog.SetCaption(L"Which device");
    ASSERT_TRUE(dialog.Create(CDlgSelectDev::IDD, &main_));
    CString caption;
    dialog.GetWindowTextW(caption);
    EXPECT_EQ(caption, L"Which device");
    EXPECT_EQ(dialog.IsDlgButtonChecked(CDlgSelectDev::IDC_MAIN), BST_CHECKED);
    // CheckDlgButton changes just the control it is given, so the main button has to be unticked
    // by hand; otherwise both would be ticked when OK reads them.
    if (secondary) {
      dialog.CheckDlgButton(CDlgSelectDev::IDC_MAIN, BST_UNCHECKED);
      dialog.CheckDlgButton(CDlgSelectDev::IDC_SECONDARY, BST_CHECKED);
    }
    // The dialog is modeless here, so OK returns at once and the choice is read from the object
    // before its window is destroyed.
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.GetChoice(), secondary ? CDlgSelectDev::DEVICE_SECONDARY : CDlgSelectDev::DEVICE_MAIN);
    dialog.DestroyWindow();
  }
}

TEST_F(DormantDialogsTest, DownloadPathStartsAtTheDownloadFolderAndKeepsTheEditedName) {
  // The dialog is ended by its own Download button once its loop runs.
  struct CDownloadingPathSet : CDlgPathSet {
    using CDlgPathSet::CDlgPathSet;
    // The name is changed after the base class has filled the field, or the base would write
    // CH1.mp4 over it. The Download click is posted and not sent, so it waits in the queue until
    // the modal loop runs and can end it.
    BOOL OnInitDialog() override {
      const BOOL result = CDlgPathSet::OnInitDialog();
      SetDlgItemTextW(IDC_FILE_NAME, L"renamed.mp4");
      PostMessage(WM_COMMAND, MAKEWPARAM(IDC_DOWNLOAD, BN_CLICKED), 0);
      return result;
    }
  } downloading(&main_);
  downloading.SetFileName(L"CH1.mp4");
  EXPECT_EQ(downloading.DoModal(), IDOK);
  EXPECT_EQ(downloading.GetFileName(), L"renamed.mp4");
  EXPECT_EQ(downloading.GetSavePath(), CConfigSelvoINI::GetInstance()->GetDownPath());
}

// Codes 0, 1 and 5 leave the client running. Codes 3 and 8 restart it and log text 31055, 6 and 9
// restart it without a log entry, and of the two notifications only the failed one restarts, with
// text 31056.
TEST_F(DormantDialogsTest, ReloginOutcomesRestartTheClientAndLogWhereTheyShould) {
  const struct {
    UINT message;
    int code;
    bool restart;
    int eventText;  // 0: no system event
  } cases[] = {
      {WM_RELOGIN_MSG, 0, false, 0},     {WM_RELOGIN_MSG, 1, false, 0},
      {WM_RELOGIN_MSG, 5, false, 0},     {WM_RELOGIN_MSG, 3, true, 31055},
      {WM_RELOGIN_MSG, 8, true, 31055},  {WM_RELOGIN_MSG, 6, true, 0},
      {WM_RELOGIN_MSG, 9, true, 0},      {WM_RELOGIN_NOTIFY, CDlgRelogin::NOTIFY_WAITING, false, 0},
      {WM_RELOGIN_NOTIFY, CDlgRelogin::NOTIFY_FAILED, true, 31056},
  };
  // The login is sent and left unanswered; each case answers it itself.
  wiroxhook::SetResult("WIROX_LoginDirSvr", 0);
  // One event pane serves all the cases, so its rows pile up and each case compares against the
  // count taken at its start.
  CDlgPaneEvent events(&main_);
  ASSERT_TRUE(events.Create(CDlgPaneEvent::IDD, &main_));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.message << " " << c.code);
    // The flag and the close counter outlive the dialog, so both are reset; otherwise a restart in
    // one case would count for the next.
    CVekClientApp::GetInstance()->SetRestart(0);
    main_.closes = 0;
    const int rows = events.GetRowCount();
    CDlgRelogin dialog(&main_);
    dialog.SetPassword(L"secret");
    ASSERT_TRUE(dialog.Create(CDlgRelogin::IDD, &main_));
    dialog.SendMessage(c.message, static_cast<WPARAM>(c.code), 0);
    qt::PumpUntilIdle();
    EXPECT_EQ(CVekClientApp::GetInstance()->IsRestart() != 0, c.restart);
    // A restart closes the main window exactly once; the other outcomes leave it open.
    EXPECT_EQ(main_.closes, c.restart ? 1 : 0);
    EXPECT_EQ(events.GetRowCount(), rows + (c.eventText != 0 ? 1 : 0));
    if (c.eventText != 0) {
      // The newest event is expected in row 0, above the rows of the earlier cases.
      EXPECT_EQ(events.GetRow(0).strText, LangText(c.eventText));
    }
    dialog.DestroyWindow();
  }
  events.DestroyWindow();
  bool loggedIn = false;
  // A recorded call begins with the function's name, so rfind at position 0 serves as a "starts
  // with" test that ignores the arguments.
  for (const std::string& call : wiroxhook::Calls()) loggedIn = loggedIn || call.rfind("WIROX_LoginDirSvr", 0) == 0;
  EXPECT_TRUE(loggedIn);
}

// Three pictures: the first two already downloaded whole, the third not.
class PicturesFixture {
 public:
  // The rows carry pointers into files_, so this object has to outlive each viewer that was given
  // its list. The tests declare it before the viewers for that reason.
  explicit PicturesFixture(CWnd* parent) {
    list_.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 10, 10), parent, 1);
    for (int column = 0; column < 3; ++column) list_.InsertColumn(column, L"", LVCFMT_LEFT, 60);
    const char* names[] = {"/p/pic-a.jpg", "/p/pic-b.jpg", "/p/pic-missing.jpg"};
    for (int i = 0; i < 3; ++i) {
      RecFileInfo& file = files_[i];
      file = {};
      strcpy(file.name, names[i]);
      // 3661 seconds after midnight is one hour, one minute and one second, which the viewer's
      // title shows as 01:01:01.
      file.year = 2026, file.month = 5, file.day = 12, file.beginSecond = 3661;
      // Equals the length of what WriteFourBytes writes, so the first two files count as complete.
      file.fileSize = 4;
      list_.InsertItem(i, L"Bus 7");
      list_.SetItemText(i, 1, L"CH1");
      list_.SetItemText(i, 2, L"Snap");
      list_.SetItemData(i, reinterpret_cast<DWORD_PTR>(&file));
      if (i < 2) WriteFourBytes(CDlgPicPreview::LocalFileOf(file));
    }
  }
  ~PicturesFixture() { list_.DestroyWindow(); }
  // Through the file API, which knows the client's folder names.
  static void WriteFourBytes(const CString& path) {
    // A fresh home has no download folder yet.
    ::SHCreateDirectoryExW(nullptr, CConfigSelvoINI::GetInstance()->GetDownPath(), nullptr);
    // CREATE_ALWAYS empties a file left by an earlier run, which keeps the length at exactly four
    // bytes.
    const HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failure here leaves only this helper: the test is marked as failed, but the constructor
    // goes on.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, "jpeg", 4, &written, nullptr);
    ::CloseHandle(file);
  }
  CListCtrl& List() { return list_; }
  CString Local(int i) const { return CDlgPicPreview::LocalFileOf(files_[i]); }

 private:
  CListCtrl list_;
  RecFileInfo files_[3];
};

TEST_F(DormantDialogsTest, PictureViewerWrapsAroundAndJumpsWithinTheList) {
  PicturesFixture pictures(&main_);
  CDlgPicPreview viewer(&main_);
  ASSERT_TRUE(viewer.Create(CDlgPicPreview::IDD, &main_));
  viewer.SetResultList(&pictures.List());
  viewer.ShowEntry(0);
  CString title;
  viewer.GetWindowTextW(title);
  EXPECT_EQ(title, L"Bus 7(CH1)(Snap) 2026-05-12 01:01:01");
  EXPECT_EQ(viewer.GetShownFile(), pictures.Local(0));
  viewer.ShowPrevious();  // from the first to the last, which is not there yet
  // Stepping back from index 0 wraps to index 2, the last of the three entries.
  EXPECT_EQ(viewer.GetCurrent(), 2);
  viewer.DestroyWindow();

  const struct {
    const wchar_t* number;
    // The number typed counts from 1 while the index counts from 0, so "2" shows index 1. Numbers
    // outside the list go to the nearer end: "0" gives 0 and "99" gives 2. An empty field is taken
    // as the first entry.
    int shown;
  } jumps[] = {{L"2", 1}, {L"0", 0}, {L"99", 2}, {L"", 0}};
  for (const auto& jump : jumps) {
    // Each jump gets its own viewer, since landing on the missing third picture starts a download
    // and turns the buttons off.
    CDlgPicPreview again(&main_);
    ASSERT_TRUE(again.Create(CDlgPicPreview::IDD, &main_));
    again.SetResultList(&pictures.List());
    // Starting in the middle shows that "0" and the empty field really move to the first entry and
    // do not just stay put.
    again.ShowEntry(1);
    again.SetDlgItemTextW(CDlgPicPreview::IDC_NUMBER, jump.number);
    again.GoTo();
    EXPECT_EQ(again.GetCurrent(), jump.shown) << CStringA(jump.number).GetString();
    again.DestroyWindow();
  }
}

// The index moves to the missing picture at once, but the shown file does not become that picture
// while the download runs. The first viewer is destroyed in the middle of a download; the rounds
// after it end theirs with a message.
TEST_F(DormantDialogsTest, APictureNotYetThereIsFetchedWithTheButtonsOff) {
  PicturesFixture pictures(&main_);
  CDlgPicPreview viewer(&main_);
  ASSERT_TRUE(viewer.Create(CDlgPicPreview::IDD, &main_));
  viewer.SetResultList(&pictures.List());
  viewer.ShowEntry(1);
  viewer.ShowNext();
  ASSERT_TRUE(viewer.IsDownloading());
  EXPECT_EQ(viewer.GetCurrent(), 2);
  EXPECT_NE(viewer.GetShownFile(), pictures.Local(2));
  EXPECT_FALSE(viewer.GetDlgItem(CDlgPicPreview::IDC_NEXT)->IsWindowEnabled());
  viewer.ShowNext();  // refused while the download runs
  EXPECT_EQ(viewer.GetCurrent(), 2);
  viewer.DestroyWindow();
  const struct {
    int code;
    int reason;
    bool shown;
    bool tip;
  } outcomes[] = {{CDlgPicPreview::DOWN_DONE, 0, true, false},
                  {CDlgPicPreview::DOWN_FAILED, CDlgPicPreview::kReasonAlreadyThere, true, false},
                  {CDlgPicPreview::DOWN_FAILED, 5, false, true}};
  for (const auto& outcome : outcomes) {
    SCOPED_TRACE(outcome.reason);
    CDlgPicPreview fetching(&main_);
    ASSERT_TRUE(fetching.Create(CDlgPicPreview::IDD, &main_));
    fetching.SetResultList(&pictures.List());
    fetching.ShowEntry(2);
    // A round proves something only if a download is running, because a message with none running
    // is ignored, as the end of the loop shows.
    ASSERT_TRUE(fetching.IsDownloading());
    TipCloser tips;
    // Stands in for the message of the running download, so the outcome does not depend on a real
    // transfer.
    fetching.SendMessage(WM_PIC_PREVIEW_DOWN, outcome.code, outcome.reason);
    qt::PumpUntilIdle();
    EXPECT_FALSE(fetching.IsDownloading());
    EXPECT_TRUE(fetching.GetDlgItem(CDlgPicPreview::IDC_NEXT)->IsWindowEnabled());
    EXPECT_EQ(fetching.GetShownFile() == pictures.Local(2), outcome.shown);
    ASSERT_EQ(tips.Messages().size(), outcome.tip ? 1u : 0u);
    if (outcome.tip) {
      EXPECT_EQ(tips.Messages()[0], LangText(27045) + L"5");
    }
    // A late message of the stopped download changes nothing.
    fetching.SendMessage(WM_PIC_PREVIEW_DOWN, CDlgPicPreview::DOWN_FAILED, 5);
    qt::PumpUntilIdle();
    EXPECT_EQ(tips.Messages().size(), outcome.tip ? 1u : 0u);
    fetching.DestroyWindow();
  }
}

TEST_F(DormantDialogsTest, TheOtherPagesHiddenFtpButtonMakesOneTaskListThatGoesWithThePage) {
  CDlgOtherSetup page(&main_);
  ASSERT_TRUE(page.Create(CDlgOtherSetup::IDD, &main_));
  // The button exists without being visible, so the click below goes to the page's command handler
  // directly.
  EXPECT_FALSE(page.GetDlgItem(CDlgOtherSetup::IDC_FTP_TASKS)->GetStyle() & WS_VISIBLE);
  Click(page, CDlgOtherSetup::IDC_FTP_TASKS);
  CDlgFtpTaskSetUp* tasks = page.GetFtpTasks();
  ASSERT_NE(tasks, nullptr);
  EXPECT_TRUE(tasks->IsWindowVisible());
  // Hidden so that the second click has something to do: it must show the same window again and
  // not make a second one.
  tasks->ShowWindow(SW_HIDE);
  Click(page, CDlgOtherSetup::IDC_FTP_TASKS);
  EXPECT_EQ(page.GetFtpTasks(), tasks);
  EXPECT_TRUE(tasks->IsWindowVisible());
  // The handle is kept because the task list can no longer be asked for it once the page's window
  // is gone. The page object itself lives on, so GetFtpTasks can still be called and must give
  // null.
  const HWND window = tasks->GetSafeHwnd();
  page.DestroyWindow();
  qt::PumpUntilIdle();
  EXPECT_EQ(page.GetFtpTasks(), nullptr);
  EXPECT_FALSE(::IsWindow(window));
}

}  // namespace
