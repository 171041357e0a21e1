/*
 * Drives the record search pane against the simulated server, from the condition buttons through
 * the running search to the list, the timeline and the player. Clicks go straight to the
 * conditions window as WM_COMMAND, and the message queue is pumped until the search is over,
 * because its files arrive as messages. A spy on the pane's window procedure notes play requests
 * and passes them on, so a test sees both the request and the player's reaction. The last test
 * calls the alarm filter alone and needs no window.
 */
#include <gtest/gtest.h>

#include <afxcmn.h>

#include "ConfigSelvoINI.h"
#include "DlgRecPlayback.h"
#include "DlgRecPlaybackControl.h"
#include "DlgRecSearch.h"
#include "DlgRecSearchCondition.h"
#include "DlgRecSearchInfo.h"
#include "MediaSimFixture.h"
#include "Language.h"
#include "RecFileItem.h"
#include "RecSearchMsg.h"
#include "VehicleBase.h"
#include "WndRecordInfo.h"
#include "qt/FleetFixture.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"

namespace {

// Notes the play requests that reach the pane.
class PlayRequestSpy {
 public:
  // Subclasses a window that must already exist. The instance is stored first because Proc reads
  // it from the first message on.
  explicit PlayRequestSpy(HWND pane) : pane_(pane) {
    instance_ = this;
    old_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(pane, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~PlayRequestSpy() {
    // Puts the old procedure back while the window still lives; otherwise later messages would
    // reach Proc with no instance set.
    if (IsWindow(pane_)) SetWindowLongPtrW(pane_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_));
    instance_ = nullptr;
  }
  // Holds values copied out of the request, so the notes do not depend on how long the request or
  // its file lives.
  struct Request {
    int channel, startMs, beginSecond;
  };
  std::vector<Request> requests;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_REC_PLAY_FILE) {
      const auto* request = reinterpret_cast<_tagPlaybackRecInfo*>(wParam);
      instance_->requests.push_back({request->nChannel, request->nStartMs, request->pFile->info.beginSecond});
    }
    // Passing the message on is what lets the pane still play the file.
    return CallWindowProcW(instance_->old_, hwnd, message, wParam, lParam);
  }
  // A window procedure gets no pointer to its object, so this static stands in. It allows one spy
  // at a time.
  static inline PlayRequestSpy* instance_ = nullptr;
  HWND pane_;
  WNDPROC old_;
};

class RecordSearchPaneSimTest : public MediaSimFixture {
 protected:
  void SetUp() override {
    MediaSimFixture::SetUp();
    vehicle_ = RecordVehicle();
    ASSERT_NE(vehicle_, nullptr);
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1200, 800),
                                 nullptr, 0));
    ASSERT_TRUE(pane_.Create(CDlgRecSearch::IDD, &parent_));
    pane_.MoveWindow(0, 0, 1100, 700);
    pane_.ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
    conditions_ = pane_.GetCondition();
    results_ = pane_.GetSearchInfo();
    // Chosen once for every test here; a search started by the button uses this vehicle.
    conditions_->SelectVehicle(vehicle_->GetId(), -1);
  }
  void TearDown() override {
    pane_.DestroyWindow();
    parent_.DestroyWindow();
    qt::PumpUntilIdle();
  }

  // The handler has run when this returns. The button control itself takes no part, so a disabled
  // button would not stop the command.
  void Click(UINT id) { conditions_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  void SearchToEnd() {
    Click(CDlgRecSearchCondition::IDC_SEARCH);
    ASSERT_TRUE(qt::PumpUntil([&] { return !conditions_->IsSearching(); }));
    // The search may be over while messages it posted still wait; this second pump lets the list
    // take them in.
    qt::PumpUntilIdle();
  }
  // std::tm counts years from 1900 and months from 0, hence the + 1900 and + 1.
  static COleDateTime At(const std::tm& day, int hour, int minute, int second) {
    return COleDateTime(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday, hour, minute, second);
  }
  CString SearchCaption() const {
    CString text;
    conditions_->GetDlgItemText(CDlgRecSearchCondition::IDC_SEARCH, text);
    return text;
  }

  CVehicleBase* vehicle_ = nullptr;
  CWnd parent_;
  CDlgRecSearch pane_;
  CDlgRecSearchCondition* conditions_ = nullptr;
  CDlgRecSearchInfo* results_ = nullptr;
};

TEST_F(RecordSearchPaneSimTest, ADaysSearchFillsTheListAndTheTimeline) {
  struct Case {
    const char* what;
    UINT location, recordType;
    // The sim has one file per channel for each moment, so 24 rows are six moments on four
    // channels.
    int rows;
  } cases[] = {
      {"device, all", CDlgRecSearchCondition::IDC_LOC_DEVICE, CDlgRecSearchCondition::IDC_REC_ALL, 24},
      {"device, alarm of every type", CDlgRecSearchCondition::IDC_LOC_DEVICE, CDlgRecSearchCondition::IDC_REC_ALARM, 8},
      {"storage server, normal", CDlgRecSearchCondition::IDC_LOC_STORAGE, CDlgRecSearchCondition::IDC_REC_NORMAL, 16},
      {"download server", CDlgRecSearchCondition::IDC_LOC_DOWNLOAD, CDlgRecSearchCondition::IDC_REC_ALL, 8},
  };
  const std::tm today = Today();
  // One pane serves all the cases, so each search must replace the rows before it. If they piled
  // up, the second case would show 24 + 8 = 32.
  for (const auto& c : cases) {
    // The first value gives the day, the other two the begin and end time within it.
    conditions_->SetDay(At(today, 0, 0, 0), At(today, 0, 0, 0), At(today, 23, 59, 59));
    Click(c.location);
    Click(c.recordType);
    SearchToEnd();
    CListCtrl& list = results_->GetFileList();
    ASSERT_EQ(list.GetItemCount(), c.rows) << c.what;
    int segments = 0;
    // The timeline has one row per channel; only the sum over the four is compared with the list.
    for (int row = 0; row < 4; ++row) segments += static_cast<int>(results_->GetTimeline()->GetSegments(row).size());
    EXPECT_EQ(segments, c.rows) << c.what << ": every recording on the timeline";
    for (int row = 1; row < list.GetItemCount(); ++row) {
      // Equal begins are allowed, since the four channels record at the same moments.
      EXPECT_LE(results_->GetRowItem(row - 1)->info.beginSecond, results_->GetRowItem(row)->info.beginSecond);
    }
    EXPECT_EQ(SearchCaption(), LangText(27009)) << "idle again";
    EXPECT_TRUE(conditions_->GetDlgItem(CDlgRecSearchCondition::IDC_LOC_DISK)->IsWindowEnabled());
  }
}

// A time picked on the timeline plays there; the player stops when asked and
// when the operator leaves the view.
TEST_F(RecordSearchPaneSimTest, ATimePickedOnTheTimelinePlaysThere) {
  const std::tm today = Today();
  conditions_->SetDay(At(today, 0, 0, 0), At(today, 0, 0, 0), At(today, 23, 59, 59));
  SearchToEnd();
  PlayRequestSpy spy(pane_.GetSafeHwnd());
  // 04:05:00 on channel 2 lies in the 04:00 recording; 03:00 in none.
  results_->SendMessage(WM_REC_TIMELINE_PICK, 4 * 3600 + 300, 2);
  // 10800 s falls in a gap, and a pick there must send no request at all.
  results_->SendMessage(WM_REC_TIMELINE_PICK, 3 * 3600, 2);
  ASSERT_EQ(spy.requests.size(), 1u);
  EXPECT_EQ(spy.requests[0].channel, 2);
  // The start is counted from the file's begin: 14700 s - 14400 s = 300 s, or 300000 ms.
  EXPECT_EQ(spy.requests[0].startMs, 300000);
  EXPECT_EQ(spy.requests[0].beginSecond, 4 * 3600);
  CDlgRecPlaybackControl* bar = pane_.GetPlayback()->GetControl();
  EXPECT_EQ(bar->GetState(), CDlgRecPlaybackControl::STATE_PLAYING) << "the pane played the pick";
  EXPECT_EQ(bar->GetPlayback().GetBeginMs(), 300000);
  EXPECT_EQ(bar->GetPlayback().GetChannel(), 2);
  pane_.SendMessage(WM_REC_PLAY_STOP, 0, 0);
  EXPECT_EQ(bar->GetState(), CDlgRecPlaybackControl::STATE_STOPPED);

  // Plays again, because the stop above left nothing for hiding the pane to end.
  results_->SendMessage(WM_REC_TIMELINE_PICK, 4 * 3600 + 300, 2);
  ASSERT_EQ(bar->GetState(), CDlgRecPlaybackControl::STATE_PLAYING);
  pane_.ShowWindow(SW_HIDE);
  EXPECT_EQ(bar->GetState(), CDlgRecPlaybackControl::STATE_STOPPED) << "no streaming behind another view";
}

TEST_F(RecordSearchPaneSimTest, BeginNotBeforeEndIsRefused) {
  const std::tm today = Today();
  conditions_->SetDay(At(today, 0, 0, 0), At(today, 8, 0, 0), At(today, 8, 0, 0));
  qt::ModalCloser closer;
  // Has to be set up before the click: the tip is modal, and Click does not return until it is
  // closed.
  closer.CloseNext(IDOK);
  Click(CDlgRecSearchCondition::IDC_SEARCH);
  EXPECT_EQ(closer.Closed(), 1) << "the tip was shown";
  EXPECT_FALSE(conditions_->IsSearching());
}

TEST_F(RecordSearchPaneSimTest, FileTypeSetsTheChoicesLeft) {
  const bool dbMenu = CConfigSelvoINI::GetInstance()->IsOpenDbMenu() != 0;
  // Starts from the disk so that choosing pictures has a location to change.
  Click(CDlgRecSearchCondition::IDC_LOC_DISK);
  Click(CDlgRecSearchCondition::IDC_TYPE_PICTURE);
  EXPECT_EQ(conditions_->GetFileType(), REC_FILE_PICTURE);
  EXPECT_EQ(conditions_->GetLocation(), REC_LOC_DEVICE) << "pictures are not searched on the disk";
  EXPECT_EQ(conditions_->GetRecordType(), -1);
  // Pictures leave the disk button enabled only with the database menu on. The != 0 turns the BOOL
  // into a bool for the comparison.
  EXPECT_EQ(conditions_->GetDlgItem(CDlgRecSearchCondition::IDC_LOC_DISK)->IsWindowEnabled() != 0, dbMenu);
  EXPECT_FALSE(conditions_->GetDlgItem(CDlgRecSearchCondition::IDC_REC_ALARM)->IsWindowEnabled());
  Click(CDlgRecSearchCondition::IDC_TYPE_RECORDING);
  EXPECT_TRUE(conditions_->GetDlgItem(CDlgRecSearchCondition::IDC_LOC_DISK)->IsWindowEnabled());
  EXPECT_TRUE(conditions_->GetDlgItem(CDlgRecSearchCondition::IDC_REC_ALARM)->IsWindowEnabled());
}

TEST_F(RecordSearchPaneSimTest, SearchFromTheTrackSearchesToTheDaysEnd) {
  const std::tm today = Today();
  // The second time, 06:00, lies before the first and would be refused as an end. The search runs
  // from 19:00 to the end of the day instead, which leaves only the 20:00 files.
  conditions_->SearchFromTrack(At(today, 19, 0, 0), At(today, 6, 0, 0), L"R42");
  ASSERT_TRUE(qt::PumpUntil([&] { return !conditions_->IsSearching(); }));
  qt::PumpUntilIdle();
  EXPECT_EQ(results_->GetFileList().GetItemCount(), 4) << "the 20:00 recordings of the four channels";
  CString shown;
  conditions_->GetDlgItemText(CDlgRecSearchCondition::IDC_VEHICLE, shown);
  EXPECT_EQ(shown, L"R42");
  EXPECT_TRUE(conditions_->GetDlgItem(CDlgRecSearchCondition::IDC_VEHICLE)->IsWindowVisible());
}

// Type 0 filters nothing and passes even without bits. A type may accept several bits, as 11 does
// with bits 1 and 2. A type the filter does not know, such as 42, passes nothing, even with every
// bit set.
TEST(RecordAlarmFilterTest, AlarmBitsOfTheSelectedType) {
  struct Case {
    int type, bits;
    bool passes;
  } cases[] = {
      {0, 0, true},        {11, 1 << 2, true},  {11, 1 << 1, true},  {11, 1 << 3, false}, {164, 1 << 3, true},
      {9, 1 << 4, true},   {15, 1 << 5, true},  {155, 1 << 6, true}, {157, 1 << 7, true}, {66, 1 << 8, true},
      {19, 1 << 16, true}, {26, 1 << 23, true}, {26, 1 << 22, false}, {42, -1, false},
  };
  for (const auto& c : cases) EXPECT_EQ(CDlgRecSearchCondition::AlarmTypeMatches(c.type, c.bits), c.passes) << c.type;
}

}  // namespace
