#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "ChromeFixture.h"
#include "DlgDevSearchFence.h"
#include "DlgDevSearchFenceMulti.h"
#include "DlgDevCombobox.h"
#include "DlgDevTree.h"
#include "DlgPaneEvent.h"
#include "DlgPaneReport.h"
#include "DlgPaneTrackBackControl.h"
#include "DlgPaneTrackNew.h"
#include "DlgRecPlayback.h"
#include "DlgRecPlaybackControl.h"
#include "DlgRecSearch.h"
#include "DlgRecSearchCondition.h"
#include "DlgRecSearchInfo.h"
#include "DlgTopTag.h"
#include "ConfigSelvoINI.h"
#include "FactoryVehicle.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "LogUtility.h"
#include "MenuCommandIds.h"
#include "MyMapInfo.h"
#include "PluginReportEntity.h"
#include "PluginReportMgr.h"
#include "RecFileItem.h"
#include "SvrConfig.h"
#include "ShellTestSupport.h"
#include "UserPrivilegeManger.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/ConfigSetting.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/Paths.h"
#include "wirox_testhook.h"
#include "qt/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

using shelltest::CBareMainWindow;

_tagMyMapInfo Area(int id, float longitude) {
  _tagMyMapInfo area{};
  area.Info.nId = id;
  area.Info.nType = 3;
  area.Points = {{longitude, 39.9f}, {longitude + 0.1f, 40.0f}};
  return area;
}

class ShowDevSearchFenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::UseTestFolders();
    wiroxhook::ClearResults();
    wiroxhook::ClearCalls();
    CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\english");
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
    main_.MoveWindow(0, 0, 1200, 800);
  }
  void TearDown() override {
    main_.DestroyWindow();
    qt::PumpUntilIdle();
  }

  CBareMainWindow main_;
  qt::ModalCloser closer_;
};

// Handed over while hidden: shown with the area. While shown and idle: the
// search starts at once. While searching: refused, the area stays.
TEST_F(ShowDevSearchFenceTest, AreaHandOver) {
  const _tagMyMapInfo first = Area(1, 116.4f);
  main_.ShowDevSearchFence(&first);
  CDlgDevSearchFence* window = main_.GetDevSearchFenceDlg();
  ASSERT_TRUE(window->IsWindowVisible());
  EXPECT_EQ(window->GetArea().Info.nId, 1);
  EXPECT_EQ(window->GetArea().Points, first.Points);
  window->GetResultList().InsertItem(0, L"old row");

  _GPSVehicleInfo info = {};
  info.nID = 980001;
  CVehicleBase* vehicle = CFactoryVehicle::Create(1);
  vehicle->SetVehicleInfo(&info);
  CVMgrVehicle::GetInstance()->AddVehicle(vehicle);
  CWndTree& tree = window->GetDevTree()->GetTree();
  HTREEITEM item = tree.InsertItem(L"vehicle", 15, 15, tree.GetRootItem() ? tree.GetRootItem() : TVI_ROOT);
  tree.SetItemData(item, reinterpret_cast<intptr_t>(vehicle));
  tree.SetItemState(item, 0x2000, TVIS_STATEIMAGEMASK);

  const _tagMyMapInfo second = Area(2, 117.0f);
  main_.ShowDevSearchFence(&second);
  EXPECT_EQ(window->GetArea().Info.nId, 2);
  EXPECT_EQ(window->GetResultList().GetItemCount(), 0) << "the old rows go with the old area";
  ASSERT_TRUE(window->IsSearching());

  const _tagMyMapInfo third = Area(3, 118.0f);
  closer_.CloseNext(IDOK);
  main_.ShowDevSearchFence(&third);
  EXPECT_EQ(closer_.Closed(), 1) << "text 27093";
  EXPECT_EQ(window->GetArea().Info.nId, 2);
  EXPECT_TRUE(window->IsSearching());
  EXPECT_EQ(main_.GetDevSearchFenceDlg(), window) << "one window for every area";
}

// A page folder with a copy of the sample page plug-in under the name the
// main window remembers.
class MarnuPageFolder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = qt::MakeScratchFolder("qvshellpages");
    fs::create_directories(root_ / "riziravevi_Marnu");
    fs::copy_file(fs::path(PAGE_PLUGIN_DIR) / "riziravevi_Sample" / "riziravevi_Sample.so",
                  root_ / "riziravevi_Marnu" / "riziravevi_Marnu.so");
    CPluginReportMgr::GetInstance()->ScanFolders(CString(qw::Utf8ToWide(root_.string()).c_str()) + L"\\");
  }
  static void TearDownTestSuite() {
    CPluginReportMgr::GetInstance()->UnloadAll();
    fs::remove_all(root_);
  }

  static inline fs::path root_;
};

class ReportPaneFactoryTest : public MarnuPageFolder {
 protected:
  void SetUp() override {
    shelltest::UseTestFolders();
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
    main_.MoveWindow(0, 0, 1200, 800);
  }
  void TearDown() override {
    main_.DestroyWindow();
    qt::PumpUntilIdle();
  }

  CBareMainWindow main_;
};

TEST_F(ReportPaneFactoryTest, EachIndexGetsOneBoundPane) {
  ASSERT_EQ(CPluginReportMgr::GetInstance()->GetCount(), 1);
  main_.CreateReportPane(0);
  auto* pane = dynamic_cast<CDlgPaneReport*>(main_.GetPluginPage(0));
  ASSERT_NE(pane, nullptr);
  EXPECT_FALSE(pane->IsWindowVisible());
  EXPECT_EQ(pane->GetParent(), &main_);
  EXPECT_EQ(pane->GetPlugin(), CPluginReportMgr::GetInstance()->FindEntity(0));
  EXPECT_EQ(main_.GetMarnuReportPane(), pane);
  EXPECT_EQ(main_.GetMarnuReportIndex(), 0);
  main_.CreateReportPane(0);
  EXPECT_EQ(main_.GetPluginPage(0), pane) << "made once";

  main_.CreateReportPane(1);
  auto* empty = dynamic_cast<CDlgPaneReport*>(main_.GetPluginPage(1));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetPlugin(), nullptr) << "no plug-in under that index";
  EXPECT_EQ(main_.GetMarnuReportPane(), pane);
  main_.CreateReportPane(CTrakonDlg::kPluginPageSlots);
  EXPECT_EQ(main_.GetPluginPage(CTrakonDlg::kPluginPageSlots), nullptr);
}

// The top bar makes a plug-in page on its first choice and shows it.
class ReportPageSwitchTest : public ChromeFixture {};

TEST_F(ReportPageSwitchTest, FirstChoiceOfAPluginTabMakesItsPage) {
  main_.SetPluginPage(1, nullptr);
  CDlgTopTag bar(&main_);
  ASSERT_TRUE(bar.Create(CDlgTopTag::IDD, &main_));
  bar.SwitchMainTab(7, 1);
  auto* pane = dynamic_cast<CDlgPaneReport*>(main_.GetPluginPage(1));
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->IsWindowVisible());
  EXPECT_FALSE(Page(kPlugin0)->IsWindowVisible());
  bar.SwitchMainTab(5, 0);
  EXPECT_FALSE(pane->IsWindowVisible());
  bar.DestroyWindow();
}

// A main window with its start-up panes.
class CPanesMainWindow : public CTrakonDlg {
 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CreatePanes();
    return TRUE;
  }
};

// Counts the repaint timer of one window.
class TimerCounter {
 public:
  explicit TimerCounter(HWND hwnd) : hwnd_(hwnd) {
    instance_ = this;
    old_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~TimerCounter() {
    if (IsWindow(hwnd_)) SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_));
    instance_ = nullptr;
  }
  int ticks = 0;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == CDlgRecSearch::TIMER_RESULTS_REPAINT) ++instance_->ticks;
    return CallWindowProcW(instance_->old_, hwnd, message, wParam, lParam);
  }
  static inline TimerCounter* instance_ = nullptr;
  HWND hwnd_;
  WNDPROC old_;
};

TEST(MainWindowActivationTest, RecordTabRepaintsItsResultsWhenActivated) {
  shelltest::UseTestFolders();
  qt::ManualClock clock;
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  const int savedLayout = layout->GetLayout();
  CPanesMainWindow main;
  ASSERT_TRUE(main.Create(CTrakonDlg::IDD));
  ASSERT_NE(main.GetRecSearch(), nullptr);
  EXPECT_EQ(main.GetMainPage(5), main.GetRecSearch());
  qt::PumpFor(1000);
  TimerCounter counter(main.GetRecSearch()->GetSearchInfo()->GetSafeHwnd());
  const struct {
    int layout;
    UINT state;
    int ticks;
  } cases[] = {{5, WA_ACTIVE, 1}, {5, WA_CLICKACTIVE, 1}, {5, WA_INACTIVE, 0}, {3, WA_ACTIVE, 0}};
  for (const auto& c : cases) {
    layout->SetLayout(c.layout, 0);
    counter.ticks = 0;
    main.SendMessage(WM_ACTIVATE, MAKEWPARAM(c.state, 0), 0);
    qt::PumpFor(500);
    EXPECT_EQ(counter.ticks, c.ticks) << c.layout << " " << c.state;
  }
  layout->SetLayout(savedLayout, 0);
  main.DestroyWindow();
  qt::PumpUntilIdle();
}

// After login the record search offers the download server only when the
// server supports it and the layout enables it, device logs and audio only
// when the configuration switches them on, and the playback's sound button
// only with the right to sound.
TEST(MainWindowAfterLoginTest, RecordSearchControlsFollowServerSwitchesAndRights) {
  shelltest::UseTestFolders();
  qt::ManualClock clock;
  CPanesMainWindow main;
  ASSERT_TRUE(main.Create(CTrakonDlg::IDD));
  CDlgRecSearchCondition* condition = main.GetRecSearch()->GetCondition();
  ASSERT_NE(condition, nullptr);
  const struct {
    int serverBits;
    uint8_t storageFlag;
    int devLog;
    int audio;
    const char* rights;
    bool server, log, sound, soundButton;
  } cases[] = {{4, 1, 1, 0, "622", true, true, false, true},
               {0, 1, 0, 1, "621", false, false, true, false},
               {4, 0, 0, 0, "621,622", false, false, false, true}};
  CWnd* soundButton = main.GetRecSearch()->GetPlayback()->GetControl()->GetDlgItem(CDlgRecPlaybackControl::IDC_SOUND);
  ASSERT_NE(soundButton, nullptr);
  for (const auto& c : cases) {
    CUserPrivilegeManger::GetInstance()->SetPrivilege(1, c.rights);
    CSvrConfig::GetInstance()->SetFlags(&c.serverBits);
    tagClientFuncFlags flags{};
    flags.flags[3] = c.storageFlag;
    CLayoutMgr::GetInstance()->SetClientFuncFlags(flags);
    ConfigSelvoINIPeer::SetConfigInt(L"DEV_LOG", L"OPEN_LOG", c.devLog);
    ConfigSelvoINIPeer::SetConfigInt(L"CUSTOM", L"IS_SHOW_SEARCH_AUDIO", c.audio);
    main.ApplyRecordSearchSwitches();
    auto shown = [&](UINT id) { return (condition->GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; };
    for (UINT id : {1046u, 1244u}) EXPECT_EQ(shown(id), c.server) << id;
    for (UINT id : {1049u, 1251u}) EXPECT_EQ(shown(id), c.log) << id;
    for (UINT id : {1053u, 1253u}) EXPECT_EQ(shown(id), c.sound) << id;
    EXPECT_EQ((soundButton->GetStyle() & WS_VISIBLE) != 0, c.soundButton) << c.rights;
  }
  CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  const int allBits = -1;
  CSvrConfig::GetInstance()->SetFlags(&allBits);
  CLayoutMgr::GetInstance()->SetClientFuncFlags(tagClientFuncFlags{});
  main.DestroyWindow();
  qt::PumpUntilIdle();
}

// Device events of sub-types 1 and 2 double-clicked in the event pane go to
// the page plug-in's tab and to the plug-in; other sub-types do not.
class AlarmPagePluginTest : public MarnuPageFolder {};

TEST_F(AlarmPagePluginTest, ADeviceEventOpenedInTheEventPaneReachesThePagePlugin) {
  shelltest::UseTestFolders();
  qt::ManualClock clock;
  CVMgrDeviceUserAlarmShield::GetInstance()->SetUserShield({});
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  const int savedLayout = layout->GetLayout();
  CPanesMainWindow main;
  ASSERT_TRUE(main.Create(CTrakonDlg::IDD));
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  ASSERT_NE(events, nullptr);
  CPluginReportEntity* plugin = CPluginReportMgr::GetInstance()->FindEntity(0);
  ASSERT_NE(plugin, nullptr);
  auto calls = reinterpret_cast<const char* (*)()>(
      reinterpret_cast<void (*)()>(GetProcAddress(plugin->GetModule(), "SamplePageCalls")));
  ASSERT_NE(calls, nullptr);
  auto alarmsHanded = [&] {
    int count = 0;
    for (const char* at = calls(); (at = std::strstr(at, "CP_MSG 0x2000001")) != nullptr; ++at) ++count;
    return count;
  };
  const struct {
    int16_t info;
    int tab;
    int handed;
  } cases[] = {{7, 0, 0}, {2, 7, 1}, {1, 7, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.info);
    main.GetTopTag()->SwitchMainTab(0, 0);
    _GPSVehicleAlarm alarm{};
    std::strcpy(alarm.szDevIDNO, "PAGE-EVENT");
    alarm.sAlarmType = 113;
    alarm.sAlarmInfo = c.info;
    events->AddVehiAlarm(&alarm, 0);
    qt::ModalCloser closer;
    if (c.handed == 0) closer.CloseNext(IDCANCEL);  // the device picker of other sub-types
    NMITEMACTIVATE click = {};
    click.hdr.hwndFrom = events->GetList(CDlgPaneEvent::LIST_ALARM).GetSafeHwnd();
    click.hdr.idFrom = CDlgPaneEvent::IDC_LIST_ALARM;
    click.hdr.code = NM_DBLCLK;
    events->SendMessage(WM_NOTIFY, CDlgPaneEvent::IDC_LIST_ALARM, reinterpret_cast<LPARAM>(&click));
    qt::PumpUntilIdle();
    EXPECT_EQ(layout->GetLayout(), c.tab);
    EXPECT_EQ(alarmsHanded(), c.handed);
    EXPECT_EQ(closer.Closed(), c.handed == 0 ? 1 : 0);
    if (c.handed > 0) {
      EXPECT_NE(std::strstr(calls(), ("CP_MSG 0x2000001 " + std::to_string(c.info) + " 1").c_str()), nullptr);
    }
  }
  EXPECT_EQ(main.GetMarnuReportIndex(), 0);
  EXPECT_NE(main.GetMarnuReportPane()->GetStyle() & WS_VISIBLE, 0u) << "its page is up";
  layout->SetLayout(savedLayout, 0);
  main.DestroyWindow();
  qt::PumpUntilIdle();
}

TEST(MainWindowTrackTabTest, TheTrackTabIsPageFourAndTakesTheSpeedUnitOnEverySwitch) {
  shelltest::UseTestFolders();
  qt::ManualClock clock;
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  const int savedLayout = layout->GetLayout();
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const int savedUnit = config->GetSpeedUnit();
  CPanesMainWindow main;
  ASSERT_TRUE(main.Create(CTrakonDlg::IDD));
  ASSERT_NE(main.GetPaneTrack(), nullptr);
  EXPECT_EQ(main.GetMainPage(4), main.GetPaneTrack());
  CDlgPaneTrackBackControl* control = main.GetPaneTrack()->GetControl();
  ASSERT_NE(control, nullptr);
  const struct {
    int unit, tab, text;
  } cases[] = {{1, 4, 39036}, {2, 0, 39074}, {0, 5, 39037}};
  for (const auto& c : cases) {
    config->SetSpeedUnit(c.unit);
    main.GetTopTag()->SwitchMainTab(c.tab, 0);
    CString unit;
    control->GetDlgItemText(CDlgPaneTrackBackControl::IDC_DISTANCE_UNIT, unit);
    EXPECT_EQ(unit, LangText(c.text)) << c.unit;
    EXPECT_EQ((main.GetPaneTrack()->GetStyle() & WS_VISIBLE) != 0, c.tab == 4) << c.tab;
  }
  config->SetSpeedUnit(savedUnit);
  layout->SetLayout(savedLayout, 0);
  main.DestroyWindow();
  qt::PumpUntilIdle();
}

// A result row of the multi-area search replays the row's vehicle on the
// track tab from its entry to its exit, or to the end of the entry's day.
TEST(MainWindowTrackTabTest, AMultiAreaResultRowReplaysItsSpan) {
  shelltest::UseTestFolders();
  qt::ManualClock clock;
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  const int savedLayout = layout->GetLayout();
  CPanesMainWindow main;
  ASSERT_TRUE(main.Create(CTrakonDlg::IDD));
  CDlgPaneTrackNew* pane = main.GetPaneTrack();
  ASSERT_NE(pane, nullptr);
  CDlgDevSearchFenceMulti search(pane);
  ASSERT_TRUE(search.Create(CDlgDevSearchFenceMulti::IDD, pane));
  const struct {
    uint32_t exitHour;  // 0: still inside
    int endHour, endMinute, endSecond;
  } cases[] = {{11, 11, 0, 0}, {0, 23, 59, 59}};
  for (const auto& c : cases) {
    main.GetTopTag()->SwitchMainTab(0, 0);
    search.GetResultList().DeleteAllItems();
    CXListCtrl& list = search.GetResultList();
    const int row = list.InsertItem(0, L"1");
    list.SetItemText(row, 2, L"nobody(none)");
    list.SetItemText(row, 3, L"2026-03-04 08:30:15");
    if (c.exitHour != 0) list.SetItemText(row, 5, L"2026-03-04 11:00:00");
    search.SetResultRow(row);
    qt::ModalCloser closer;
    closer.CloseNext(IDOK);  // the control does not know the vehicle
    search.ReplayTrack();
    EXPECT_EQ(layout->GetLayout(), 4) << "switched to the track tab";
    COleDateTime begin;
    COleDateTime end;
    pane->GetControl()->GetRange(&begin, &end);
    EXPECT_EQ(begin, COleDateTime(2026, 3, 4, 8, 30, 15));
    EXPECT_EQ(end, COleDateTime(2026, 3, 4, c.endHour, c.endMinute, c.endSecond));
    CString text;
    pane->GetControl()->GetDevCombo()->GetCombo().GetWindowText(text);
    EXPECT_EQ(text, L"nobody(none)");
  }
  search.DestroyWindow();
  layout->SetLayout(savedLayout, 0);
  main.DestroyWindow();
  qt::PumpUntilIdle();
}

// A found recording's row replays its vehicle's track over the recording's
// span of that day on the track tab.
TEST(MainWindowTrackTabTest, AFoundRecordingReplaysItsSpan) {
  shelltest::UseTestFolders();
  qt::ManualClock clock;
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  const int savedLayout = layout->GetLayout();
  CPanesMainWindow main;
  ASSERT_TRUE(main.Create(CTrakonDlg::IDD));
  ASSERT_NE(main.GetRecSearch(), nullptr);
  CDlgRecSearchInfo* results = main.GetRecSearch()->GetSearchInfo();
  auto* item = new RecFileItem{};
  item->info.year = 2026;
  item->info.month = 3;
  item->info.day = 4;
  item->info.beginSecond = 8 * 3600 + 30 * 60 + 15;
  item->info.endSecond = 9 * 3600 + 5;
  item->nFileType = REC_FILE_RECORDING;
  results->AddFileRow(item);
  results->GetFileList().SetItemText(0, 2, L"nobody(none)");
  main.GetTopTag()->SwitchMainTab(3, 0);
  qt::ModalCloser closer;
  closer.CloseNext(IDOK);  // the control does not know the vehicle
  results->OnFileListCommand(0, ID_REC_TRACK_REPLAY);
  EXPECT_EQ(layout->GetLayout(), 4) << "switched to the track tab";
  COleDateTime begin;
  COleDateTime end;
  CDlgPaneTrackBackControl* control = main.GetPaneTrack()->GetControl();
  control->GetRange(&begin, &end);
  EXPECT_EQ(begin, COleDateTime(2026, 3, 4, 8, 30, 15));
  EXPECT_EQ(end, COleDateTime(2026, 3, 4, 9, 0, 5));
  CString text;
  control->GetDevCombo()->GetCombo().GetWindowText(text);
  EXPECT_EQ(text, L"nobody(none)");
  layout->SetLayout(savedLayout, 0);
  main.DestroyWindow();
  qt::PumpUntilIdle();
}

}  // namespace
