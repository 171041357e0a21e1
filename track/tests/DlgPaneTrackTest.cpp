// The track tab: the replay control's form, the end of a query, the replay
// on its timer (speeds, pause, seek, steps, end), save as line; the info
// pane's cells; the pane's layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DlgDevCombobox.h"
#include "DlgDevSearchFenceMulti.h"
#include "DlgPaneMap.h"
#include "DlgPaneTrackBackControl.h"
#include "DlgPaneTrackInfo.h"
#include "DlgPaneTrackNew.h"
#include "FileGPS.h"
#include "GPSAddreeParseManager.h"
#include "GuiCheckBox.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "LoginInfo.h"
#include "MgrConfig.h"
#include "TrackMapDraw.h"
#include "TrackTestTime.h"
#include "UIManager.h"
#include "VehicleBase.h"
#include "WndTrackBackInfo.h"
#include "qt/ConfigSetting.h"
#include "qt/FleetFixture.h"
#include "qt/InputDriver.h"
#include "PackedTime.h"
#include "SvrVersion.h"
#include "qt/MessageRecorder.h"
#include "qt/ModalCloser.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"
#include "qt/SilentGeocoder.h"
#include "qw/Profile.h"
#include "vuzedar.h"
#include "vuzedar_testhook.h"
#include "wirox_testhook.h"

namespace {

namespace fs = std::filesystem;

// Turns a path with backslashes into one that std::filesystem can look up on Linux.
fs::path LinuxPath(const CString& path) {
  std::wstring text(path.GetString());
  std::replace(text.begin(), text.end(), L'\\', L'/');
  return fs::path(text);
}

// A replay control whose tips, file chooser and line editor are recorded.
class TestControl : public CDlgPaneTrackBackControl {
 public:
  using CDlgPaneTrackBackControl::CDlgPaneTrackBackControl;
  // Texts of the message boxes the control would have shown, in order.
  std::vector<CString> tips;
  // The button ShowTip reports as pressed.
  int answer = IDOK;
  // What the file chooser returns; left empty, it stands for Cancel.
  CString chosenFile;
  // The two comma-joined lists from the last call of the line editor.
  CString lineLongitudes, lineLatitudes;
  int lineEditorRuns = 0;

  // Sends the command of a button click and returns once it has been handled. It goes straight to
  // the dialog, so it does not test whether the button is enabled.
  void Press(UINT id) { SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(id)->m_hWnd)); }
  // Points as the query delivers them, each valid unless listed, moving unless listed as stopped.
  void TakeIn(int count, std::vector<int> invalid = {}, std::vector<int> stopped = {}) {
    // Each point is 10 seconds, 100 millionths of a degree east and 50 north of the one before,
    // and the mileage grows by 12. Expected times and positions in the tests follow from these
    // steps.
    for (int i = 0; i < count; ++i) {
      _VehicleTrack_S* point = TakeTrackPoint(pool_);
      point->Gps.Time = TrackTestTime(i * 10);
      const bool valid = std::find(invalid.begin(), invalid.end(), i) == invalid.end();
      const bool parked = std::find(stopped.begin(), stopped.end(), i) != stopped.end();
      // Bit 0 marks a valid position and bit 13 a stopped vehicle, so a valid parked point has the
      // status 1 + 8192 = 8193.
      point->Gps.nStatus[0] = (valid ? 1 : 0) | (parked ? 1 << 13 : 0);
      point->Gps.nLongitude = 114000000 + i * 100;
      point->Gps.nLatitude = 22500000 + i * 50;
      point->Gps.uMileage = 1000 + static_cast<uint32_t>(i) * 12;
      // The same entry a query's points come through, so the list, progress and replay see no
      // difference.
      GetIntake().OnSearchGPSData(point);
    }
  }
  // Setting the position alone does not notify the dialog, so the scroll message a dragged slider
  // sends is sent by hand, with the position in the high word.
  void Scroll(CSliderCtrl& slider, int position) {
    slider.SetPos(position);
    SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position), reinterpret_cast<LPARAM>(slider.m_hWnd));
  }

 protected:
  int ShowTip(const CString& text, int) override {
    tips.push_back(text);
    return answer;
  }
  // Hands back the scripted name in place of a modal file dialog.
  INT_PTR RunFileChooser(CString* fileName) override {
    *fileName = chosenFile;
    return chosenFile.IsEmpty() ? IDCANCEL : IDOK;
  }
  void OpenLineEditor(const CString& longitudes, const CString& latitudes) override {
    ++lineEditorRuns;
    lineLongitudes = longitudes;
    lineLatitudes = latitudes;
  }

 private:
  // Source of the points TakeIn fills. The two 64s do not limit a track: one test takes in 4000
  // points.
  TrackPointPool pool_{64, 64};
};

// Runs the replay control against the map and network libraries' test hooks. TakeIn delivers
// points, FinishQuery ends the query, which saves the track and starts the replay, and Tick moves
// the test clock on by one timer interval. What the control tells its parent lands in recorder_,
// what it draws in the map library's call log.
class TrackControlTest : public qt::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // A folder of its own for each process, removed again in TearDown, keeps saved tracks away
    // from the user's files and from other runs.
    root_ = fs::temp_directory_path() / ("trackpane-" + std::to_string(::getpid()));
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    CLoginInfo::GetInstance()->SetLogin(L"127.0.0.1", 6612, L"", L"replay");
    CFileGPS::GetInstance()->BuildFolder();
    MAP_Initialize();
    vuzhook::ClearCalls();
    // Its window is the parent of the control, so the messages the control sends upwards can be
    // counted and read.
    recorder_ = std::make_unique<qt::MessageRecorder>();
    mapArea_.Create(AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(300, 0, 900, 700), nullptr, 0);
    // Fills map_, so the stub that lends the handle has to be made after it.
    MAP_InitMap(1, mapArea_.GetSafeHwnd(), 12, L"114.0", L"22.5", 1, L"", 0, L"", &map_, 0);
    map_pane_ = std::make_unique<MapPaneStub>(map_);
    // Set before Create, so the control has its map from the first message on.
    control_.SetMapPane(map_pane_.get());
    ASSERT_TRUE(control_.Create(CDlgPaneTrackBackControl::IDD, CWnd::FromHandle(recorder_->hwnd())));
    control_.MoveWindow(0, 0, 245, 700);
    control_.ShowWindow(SW_SHOW);
    // A replay of a track whose vehicle the account does not know says so.
    for (int i = 0; i < 4; ++i) script_.AnswerMessageBox(IDOK);
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    // Taken down against the order of SetUp: the control before the parent and the map it uses,
    // the map before its window, the library last.
    control_.DestroyWindow();
    recorder_.reset();
    MAP_FreeMap(map_);
    mapArea_.DestroyWindow();
    qt::PumpUntilIdle();
    MAP_UnInitialize();
    // Settings written behind reach the folder before it goes.
    qw::FlushProfileFiles();
    fs::remove_all(root_);
    MainWindowFixture::TearDown();
  }

  // A map pane that only lends its map handle.
  class MapPaneStub : public CDlgPaneMap {
   public:
    // Keeps the handle without owning it; the fixture frees the map.
    explicit MapPaneStub(HMAP map) : map_(map) {}
    void* GetMapHandle() override { return map_; }

   private:
    HMAP map_;
  };

  // The end of a query with the points taken in so far.
  void FinishQuery() {
    // The wParam 3 is the notice that ends a query. The pump then lets posted messages and the
    // start of the replay settle.
    control_.SendMessage(WM_TRACK_QUERY_MSG, 3, 0);
    qt::PumpUntilIdle();
  }
  // One timer step per turn. The interval is read anew each time, so a change of speed between
  // ticks is followed.
  void Tick(int times = 1) {
    for (int i = 0; i < times; ++i) {
      clock_->Advance(static_cast<uint64_t>(control_.GetTimerInterval()));
      qt::PumpUntilIdle();
    }
  }
  // Counts the calls of exactly this function. The name must be followed by a space or end the
  // string, so a longer name with the same beginning does not count.
  int CallCount(const std::string& name) {
    const std::vector<std::string> calls = vuzhook::Calls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const std::string& c) { return c.rfind(name + " ", 0) == 0 || c == name; }));
  }

  fs::path root_;
  CWnd mapArea_;
  HMAP map_ = nullptr;
  std::unique_ptr<MapPaneStub> map_pane_;
  TestControl control_{nullptr};
  std::unique_ptr<qt::MessageRecorder> recorder_;
  qt::ModalScript script_;
};

// On a skin whose column is dark the labels and radio texts are drawn light,
// in every UI style; on the test skin they keep a colour that reads.
TEST_F(TrackControlTest, LabelsReadOnTheColumnsBackground) {
  // A theme with a single colour set, the column background, to black.
  const fs::path theme = root_ / "dark-theme";
  fs::create_directories(theme);
  std::FILE* colours = std::fopen((theme / "color_config.ini").c_str(), "w");
  ASSERT_NE(colours, nullptr);
  std::fputs("[COLOR]\nm_dwRGBHeadCtrlBKColor=0,0,0\n", colours);
  std::fclose(colours);
  const CString savedTheme = CUIManager::Instance().GetThemeFolder();
  // The usual weights for perceived brightness, scaled by 1000: black gives 0 and white 255000.
  auto brightness = [](COLORREF c) { return GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114; };
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark skin" : "test skin");
    // The dark theme is in force just while the control is created and is put back right after, so
    // this round relies on the control taking its colours at creation.
    if (dark) CUIManager::Instance().SetThemeFolder(CString(theme.c_str()) + L"/");
    TestControl control(nullptr);
    control.SetMapPane(map_pane_.get());
    ASSERT_TRUE(control.Create(CDlgPaneTrackBackControl::IDD, CWnd::FromHandle(recorder_->hwnd())));
    CUIManager::Instance().SetThemeFolder(savedTheme);
    CClientDC dc(&control);
    for (UINT id : {1317u, 1366u}) {
      const HWND label = control.GetDlgItem(id)->m_hWnd;
      // Asks as a label does before it paints: the answer is the background brush, and the text
      // colour is left in the device context.
      const auto brush = reinterpret_cast<HBRUSH>(control.SendMessage(
          WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(label)));
      LOGBRUSH back{};
      ASSERT_TRUE(GetObject(brush, sizeof(back), &back));
      const int contrast = std::abs(brightness(dc.GetTextColor()) - brightness(back.lbColor));
      // At least 100 of the 255 grey levels between text and background. White on black gives
      // 255000 and passes; grey 90 on black would give 90000 and fail.
      EXPECT_GT(contrast, 100 * 1000) << id;
    }
    control.DestroyWindow();
  }
}

TEST_F(TrackControlTest, TheFormRefusesWhatCannotBeSearched) {
  CVehicleBase* bus = qt::AddFleetVehicle("Replay bus", {.online = 1});
  const COleDateTime day(2026, 3, 1, 8, 0, 0);
  // The last two cases sit on the limit. 1 March 08:00 plus three days less eight hours ends on 4
  // March 00:00 and is refused; plus two days and 15 hours ends on 3 March 23:00 and is searched.
  // The two ranges differ by one hour.
  struct Case {
    const char* name;
    const wchar_t* vehicle;
    COleDateTime begin, end;
    int threeDays;
    int tip;  // 0: searched, no tip
  } cases[] = {
      {"no vehicle text", L"", day, day + COleDateTimeSpan(0, 1, 0, 0), 0, 39675},
      {"unknown vehicle", L"Nobody", day, day + COleDateTimeSpan(0, 1, 0, 0), 0, 27094},
      {"begin equal to end", L"Replay bus", day, day, 0, 27029},
      {"three days apart with the option", L"Replay bus", day, day + COleDateTimeSpan(3, -8, 0, 0), 1, 26021},
      {"two days apart with the option", L"Replay bus", day, day + COleDateTimeSpan(2, 15, 0, 0), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qt::ConfigValue option(L"CUSTOM", L"IS_TRACKBACK_MORETHAN_THRREEDAYS", c.threeDays, 0);
    // The control is shared by all cases, so the tips of the one before must go first.
    control_.tips.clear();
    control_.SetVehicleText(c.vehicle);
    control_.SetRange(c.begin, c.end);
    control_.OnSearch();
    // A refusal gives exactly one tip and starts no query; a search gives none.
    if (c.tip > 0) {
      ASSERT_EQ(control_.tips.size(), 1u);
      EXPECT_EQ(control_.tips[0], LangText(c.tip));
    } else {
      EXPECT_TRUE(control_.tips.empty());
    }
    EXPECT_EQ(control_.IsSearching(), c.tip == 0);
    if (c.tip == 0) {
      EXPECT_EQ(control_.GetSelectedVehicle(), bus);
      // The file name is the vehicle and the range, with dashes for the colons of the times. Find
      // returning 0 means the name begins with this text.
      EXPECT_TRUE(control_.GetTrackFileName().Find(L"Replay bus 2026-03-01 08-00-00~2026-03-03 23-00-00") == 0)
          << CStringA(control_.GetTrackFileName()).GetString();
      control_.CancelSearch();
    }
  }
}

TEST_F(TrackControlTest, AVehicleNameMakesAFileNameInsideTheTrackFolder) {
  // Parent folders, both kinds of separator, a drive-like colon and a name far longer than a file
  // name may be.
  const std::string names[] = {"../../x", "../../../../../x", "a/b", "a\\b", "c:d", std::string(10000, 'N')};
  const COleDateTime day(2026, 3, 1, 8, 0, 0);
  for (const std::string& name : names) {
    SCOPED_TRACE(name.substr(0, 20));
    CVehicleBase* vehicle = qt::AddFleetVehicle(name.c_str(), {.online = 1});
    control_.SetVehicleText(vehicle->GetName());
    control_.SetRange(day, day + COleDateTimeSpan(0, 1, 0, 0));
    control_.OnSearch();
    ASSERT_TRUE(control_.IsSearching());
    // The search is started for the file name it sets, which stays after the cancel. The points
    // taken in below are then saved under it.
    control_.CancelSearch();
    const CString fileName = control_.GetTrackFileName();
    // A name that is already a valid folder component comes back unchanged, so equality shows that
    // nothing was left to clean up.
    EXPECT_EQ(fileName, CMgrConfig::ToFolderComponent(fileName));
    // Linux limits a file name to 255 bytes, not characters, hence the narrow string.
    EXPECT_LE(CStringA(fileName).GetLength(), 255);
    control_.TakeIn(5);
    FinishQuery();
    // The file must really lie in the track folder, so a name that led out of it or could not be
    // created fails here.
    EXPECT_TRUE(fs::exists(LinuxPath(CFileGPS::GetInstance()->GetFolder() + fileName)));
  }
}

// On a server of version 2 a vehicle's id may be another vehicle's device id:
// however the vehicle is chosen (typed as the record search hands a track
// over, or taken from the drop-down), the query, the info pane and the saved
// file are that vehicle's, never the one whose device carries its number.
TEST_F(TrackControlTest, TheSearchReplaysTheVehicleChosenNotTheOneOfItsIdAsADevice) {
  // Three vehicles whose ids and device ids overlap; the middle one is the vehicle each case
  // chooses.
  const std::vector<CVehicleBase*> fleet = qt::AddCrossedFleet("TRK-CROSSED", 3, {.online = 1});
  CVehicleBase* given = fleet[1];
  CDlgDevCombobox* box = control_.GetDevCombo();
  ASSERT_NE(box, nullptr);
  // The server version is a global setting, put back at the end for the tests that follow.
  const int version = CSvrVersion::Get();
  const struct {
    const char* what;
    int version;
    std::function<void()> choose;
  } cases[] = {
      {"its plate typed", 2, [&] { control_.SetVehicleText(given->GetName()); }},
      {"its plate typed, version 1", 1, [&] { control_.SetVehicleText(given->GetName()); }},
      {"its drop-down entry", 2,
       [&] {
         // Walks the way of the mouse: fill the list, type the vehicle's text, open the drop-down,
         // click its row.
         box->FillVehicles();
         CAutoCompleteComboBox& combo = box->GetCombo();
         combo.SetWindowTextW(CDlgDevCombobox::VehicleText(given));
         combo.SendMessage(CB_SHOWDROPDOWN, TRUE);
         qt::PumpUntilIdle();
         CAutoCompleteComboBox::ListBox* list = combo.GetListWindow();
         // The typed text has to narrow the list to one entry, or the click on the first row could
         // hit another vehicle.
         ASSERT_EQ(list->GetShownCount(), 1);
         qt::Click(list->m_hWnd, 5, list->GetRowHeight() / 2);
         qt::PumpUntilIdle();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CSvrVersion::Set(c.version);
    wiroxhook::ClearCalls();
    recorder_->Clear();
    c.choose();
    control_.SetRange(COleDateTime(2026, 3, 1, 8, 0, 0), COleDateTime(2026, 3, 1, 9, 0, 0));
    control_.OnSearch();
    ASSERT_TRUE(control_.IsSearching());
    EXPECT_EQ(control_.GetSelectedVehicle(), given);
    // A version 2 server is asked by the vehicle's name, version 1 by the number of its main
    // device.
    const CStringA idno(c.version == 2 ? given->GetName() : given->GetMainDevIdnoText());
    std::vector<std::string> starts;
    for (const std::string& call : wiroxhook::Calls()) {
      // Keeps the function name and its first argument. The name with its space is 23 characters
      // long, so the search for the next space starts at the argument. The space in the prefix
      // also keeps WIROX_VTStartVehiTrackInFence out.
      if (call.rfind("WIROX_VTStartVehiTrack ", 0) == 0) starts.push_back(call.substr(0, call.find(' ', 23)));
    }
    // Comparing the whole list also proves that a single query was started.
    EXPECT_EQ(starts, std::vector<std::string>{"WIROX_VTStartVehiTrack " + std::string(idno.GetString())});
    // The notice to the parent is read after a pump, so that it is found even when posted.
    qt::PumpUntilIdle();
    const std::vector<qt::RecordedMessage> told = recorder_->MessagesOf(WM_TRACK_VEHICLE);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(static_cast<int>(told[0].wParam), given->GetMainDevId()) << "the info pane is told the vehicle's device";
    control_.TakeIn(6);
    FinishQuery();
    // Loads the file just saved, to see that the vehicle can be found again from what the file
    // holds.
    control_.chosenFile = control_.GetTrackFileName();
    control_.Press(CDlgPaneTrackBackControl::IDC_STOP);
    control_.Press(CDlgPaneTrackBackControl::IDC_OPEN_FILE);
    ASSERT_EQ(control_.GetIntake().GetPointCount(), 6);
    EXPECT_EQ(control_.GetSelectedVehicle(), given) << "the saved track loads back as the same vehicle";
    control_.Press(CDlgPaneTrackBackControl::IDC_STOP);
    // Without this the next round would add its six points to these.
    control_.GetIntake().ClearPoints();
  }
  CSvrVersion::Set(version);
}

// Unit 0 is the kilometre, 1 the mile and 2 the nautical mile. The result is cut, not rounded:
// half a mile is 804.67 m and gives 804. An empty text counts as 0.
TEST(TrackControlDistance, TheIntervalIsInMetresOfTheSpeedUnit) {
  const struct {
    const wchar_t* text;
    int unit, metres;
  } cases[] = {{L"0.5", 0, 500}, {L"0.5", 1, 804}, {L"0.5", 2, 926}, {L"0", 1, 0}, {L"", 0, 0}, {L"50", 0, 50000}};
  for (const auto& c : cases) {
    EXPECT_EQ(CDlgPaneTrackBackControl::DistanceInterval(c.text, c.unit), c.metres) << CStringA(c.text).GetString();
  }
}

TEST_F(TrackControlTest, AQueryEndingWithTooFewPointsKeepsNothing) {
  // Two points are too few to be a track. The control drops them, says so and does not start a
  // replay.
  control_.TakeIn(2);
  FinishQuery();
  EXPECT_EQ(control_.GetIntake().GetPointCount(), 0);
  ASSERT_EQ(control_.tips.size(), 1u);
  EXPECT_EQ(control_.tips[0], LangText(39621));
  EXPECT_EQ(control_.GetReplayState(), CDlgPaneTrackBackControl::STATE_STOPPED);
}

TEST_F(TrackControlTest, AFinishedQueryIsSavedAndReplayedToTheEnd) {
  qt::AddFleetVehicle("Saved bus", {.online = 1});
  control_.TakeIn(5);
  FinishQuery();
  EXPECT_TRUE(control_.tips.empty());
  EXPECT_EQ(control_.GetReplayState(), CDlgPaneTrackBackControl::STATE_PLAYING);
  // The speed before the slider is touched is five points a second.
  EXPECT_EQ(control_.GetTimerInterval(), 200);
  CString mileage;
  control_.GetDlgItemText(CDlgPaneTrackBackControl::IDC_MILEAGE, mileage);
  EXPECT_FALSE(mileage.IsEmpty());
  EXPECT_GE(CallCount("MAP_TKInsertTrack"), 1);
  // Drops the messages from the end of the query, so that the counts below belong to the ticks.
  recorder_->Clear();
  for (int i = 0; i < 5; ++i) {
    Tick();
    // The replay index is the point to be shown next, the selected index the one on show: after
    // the first tick they are 1 and 0.
    EXPECT_EQ(control_.GetReplayIndex(), i + 1);
    EXPECT_EQ(control_.GetSelectedIndex(), i);
  }
  EXPECT_EQ(recorder_->Count(WM_TRACK_POINT_SELECTED), 5u);
  // The fifth tick showed the last point. It takes one more to find none left, stop, go back to
  // the start and tell the parent once.
  Tick();
  EXPECT_EQ(control_.GetReplayState(), CDlgPaneTrackBackControl::STATE_STOPPED);
  EXPECT_EQ(control_.GetReplayIndex(), 0);
  EXPECT_EQ(recorder_->Count(WM_TRACK_STOPPED), 1u);
}

// A geocoder that takes the connection and never answers: a point's row
// shows its position at once, its address is asked for once in the
// background, and drawing the row again does not ask again.
TEST_F(TrackControlTest, APointRowNeverWaitsForTheGeocoder) {
  qt::SilentGeocoder silent;
  ASSERT_TRUE(silent.Listening());
  CGPSAddreeParseManager* geocoder = CGPSAddreeParseManager::GetInstance();
  // Sets the map type for the geocoder whatever the settings say; the -1 at the end lifts it
  // again.
  geocoder->SetMapTypeOverride(1);
  ASSERT_EQ(1, geocoder->OpenGeocoder());
  control_.TakeIn(2);
  CDlgPaneTrackInfo info;
  // The pane is not created as a window: the cell text needs nothing but the control's points.
  info.SetControl(&control_);
  vuzhook::ClearCalls();
  // The second round stands for a repaint of the same row, which must find the request already
  // made.
  for (int drawn = 0; drawn < 2; ++drawn) {
    // The first point lies at latitude 22.500000, so the position is recognised by its "22.5".
    EXPECT_NE(-1, info.GetPointCellText(0, 2).Find(L"22.5")) << "the position while no address came";
  }
  EXPECT_EQ(0, CallCount("MAP_GetCeoAddress")) << "a drawn row never waits for the geocoder";
  // One request that returns at once for two drawings; the blocking call must not appear at all.
  EXPECT_EQ(1, CallCount("MAP_GeocoderAddress"));
  geocoder->CloseGeocoder();
  geocoder->SetMapTypeOverride(-1);
}

TEST_F(TrackControlTest, TheReplayPlacesStartParkedAndEndMarkers) {
  control_.TakeIn(8, {}, {3, 4});
  FinishQuery();
  // Cleared after the query has ended, so that just the markers placed by the replay are counted.
  vuzhook::ClearCalls();
  Tick(8);
  std::vector<std::pair<int, int>> placed;  // key, kind
  for (const std::string& call : vuzhook::Calls()) {
    double track = 0, key = 0, kind = 0;
    // The hook writes the arguments as numbers separated by spaces. Lines of other calls do not
    // yield three values and drop out.
    if (std::sscanf(call.c_str(), "MAP_TKInsertMarker %lf %lf %lf", &track, &key, &kind) == 3) {
      placed.emplace_back(static_cast<int>(key), static_cast<int>(kind));
    }
  }
  // The key is the index of the point and the kind its role: 5 for the start, 4 for parked, 6 for
  // the end. Points 1, 2, 5 and 6 are ordinary and get no marker.
  const std::vector<std::pair<int, int>> expected = {{0, 5}, {3, 4}, {4, 4}, {7, 6}};
  EXPECT_EQ(placed, expected);
}

// "Show labels" (box 1410, clicked before the replay) marks every ordinary
// point with a marker of its own and opens the information of the start,
// parked and end markers while the replay is at them (a passed one closes);
// without it only those three kinds are placed, closed.
TEST_F(TrackControlTest, ShowLabelsMarksThePointsAndOpensTheMarkersInformation) {
  struct Case {
    bool labels;
    std::vector<std::pair<int, int>> shown;  // marker key, show flag of its last update
  } cases[] = {
      {false, {{0, 0}, {3, 0}, {5, 0}}},
      {true, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels);
    CWnd* box = control_.GetDlgItem(CDlgPaneTrackBackControl::IDC_SHOW_LABELS);
    // A click toggles the box, so it is clicked just when its state differs from the one wanted.
    if ((static_cast<CGuiCheckBox*>(box)->GetCheck() != 0) != c.labels) {
      // A real press and release inside the box, because the control has to notice the change as
      // it would from a user.
      box->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
      box->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
      qt::PumpUntilIdle();
    }
    // The points of the round before would otherwise be played as well.
    control_.GetIntake().ClearPoints();
    control_.TakeIn(6, {}, {3});
    FinishQuery();
    vuzhook::ClearCalls();
    Tick(6);
    // A later update of the same key overwrites the earlier one, so what remains is each marker's
    // final state, sorted by key for the comparison.
    std::map<int, int> shown;
    for (const std::string& call : vuzhook::Calls()) {
      // The vehicle has a marker of its own under kVehicleKey, which moves with every step; it is
      // left out of the result.
      double track = 0, key = 0, direction = 0, kind = 0, show = 0;
      if (std::sscanf(call.c_str(), "MAP_TKUpdateMarker %lf %lf %lf %lf %lf", &track, &key, &direction, &kind,
                      &show) == 5 &&
          key != CTrackMapDraw::kVehicleKey) {
        shown[static_cast<int>(key)] = static_cast<int>(show);
      }
    }
    const std::vector<std::pair<int, int>> updated(shown.begin(), shown.end());
    // After six ticks the replay stands at point 5. With labels its marker is open (1) and the
    // passed ones are closed (0); without labels points 1, 2 and 4 have no marker at all.
    EXPECT_EQ(updated, c.shown);
    control_.Press(CDlgPaneTrackBackControl::IDC_STOP);
  }
}

TEST_F(TrackControlTest, TheReplayFollowsItsSpeedPauseSeekAndSteps) {
  control_.TakeIn(30);
  FinishQuery();
  Tick(3);
  ASSERT_EQ(control_.GetReplayIndex(), 3);
  // Speeds: the slider sets the interval while playing, and a resumed replay
  // keeps the speed the slider shows.
  const struct {
    // The interval is 1000 ms divided by the slider position, cut to whole milliseconds: 1000 / 3
    // is 333 and 1000 / 7 is 142.
    int position, interval;
  } speeds[] = {{1, 1000}, {3, 333}, {7, 142}, {10, 100}};
  for (const auto& s : speeds) {
    control_.Scroll(control_.GetSpeedSlider(), s.position);
    EXPECT_EQ(control_.GetTimerInterval(), s.interval) << s.position;
  }
  // The play button pauses a running replay and resumes a paused one.
  control_.Press(CDlgPaneTrackBackControl::IDC_PLAY);
  EXPECT_EQ(control_.GetReplayState(), CDlgPaneTrackBackControl::STATE_PAUSED);
  const int paused = control_.GetReplayIndex();
  // Fifty intervals at the current 100 ms, so a timer left running would show at once.
  clock_->Advance(5000);
  qt::PumpUntilIdle();
  EXPECT_EQ(control_.GetReplayIndex(), paused) << "no step while paused";
  // Moving the position slider sets the next point to play but does not resume the replay.
  control_.Scroll(control_.GetPositionSlider(), 20);
  EXPECT_EQ(control_.GetReplayIndex(), 20) << "seek while paused";
  EXPECT_EQ(control_.GetReplayState(), CDlgPaneTrackBackControl::STATE_PAUSED);
  control_.Press(CDlgPaneTrackBackControl::IDC_PLAY);
  EXPECT_EQ(control_.GetReplayState(), CDlgPaneTrackBackControl::STATE_PLAYING);
  EXPECT_EQ(control_.GetTimerInterval(), 100);
  Tick();
  // The first tick after the seek shows point 20 itself, which leaves the replay index at 21.
  EXPECT_EQ(control_.GetSelectedIndex(), 20);
  // Steps: previous and next move the selection only, within the track.
  control_.Press(CDlgPaneTrackBackControl::IDC_PLAY);
  // From 20 back to 19, then twice forward to 21. The replay index stays at the 21 that the tick
  // left.
  control_.Press(CDlgPaneTrackBackControl::IDC_PREV);
  EXPECT_EQ(control_.GetSelectedIndex(), 19);
  control_.Press(CDlgPaneTrackBackControl::IDC_NEXT);
  control_.Press(CDlgPaneTrackBackControl::IDC_NEXT);
  EXPECT_EQ(control_.GetSelectedIndex(), 21);
  EXPECT_EQ(control_.GetReplayIndex(), 21);
}

TEST_F(TrackControlTest, FastModeUsesItsOwnTimer) {
  control_.TakeIn(4);
  FinishQuery();
  // The mode can be chosen just while stopped, and a finished query starts playing by itself.
  control_.Press(CDlgPaneTrackBackControl::IDC_STOP);
  ASSERT_EQ(control_.GetReplayState(), CDlgPaneTrackBackControl::STATE_STOPPED);
  // This sets the radio buttons without telling the dialog, so the click is sent as well.
  control_.CheckRadioButton(CDlgPaneTrackBackControl::IDC_MODE_NORMAL, CDlgPaneTrackBackControl::IDC_MODE_FAST,
                            CDlgPaneTrackBackControl::IDC_MODE_FAST);
  control_.Press(CDlgPaneTrackBackControl::IDC_MODE_FAST);
  control_.Press(CDlgPaneTrackBackControl::IDC_PLAY);
  EXPECT_EQ(control_.GetTimerId(), static_cast<UINT_PTR>(CDlgPaneTrackBackControl::TIMER_FAST));
  // Ten milliseconds a point, on a timer id apart from the normal one. Four ticks therefore need
  // 40 ms of clock time for four points.
  EXPECT_EQ(control_.GetTimerInterval(), 10);
  Tick(4);
  EXPECT_EQ(control_.GetReplayIndex(), 4);
}

// A step shorter than a frame passes over the points that fell due since the
// last frame and shows the last one reached: the vehicle moves once a frame,
// the replay keeps its pace, the time shown is that point's.
TEST_F(TrackControlTest, FramesSlowerThanTheStepDropPointsAndKeepThePace) {
  // The longest case gets to index 2999, so no case runs into the end of the track.
  constexpr int kPoints = 4000;  // ten seconds apart
  const struct {
    bool fast;
    int speed;  // slider position; 0 leaves the slider alone
    // The index shown is the time passed divided by the step, less one because the first point has
    // index 0. 25 frames of 40 ms make 1000 ms, or 100 steps of 10 ms, so index 99. In the last
    // case 1200 ms hold four whole steps of 250 ms, so index 3.
    int frameMs, frames, shown;
  } cases[] = {
      {true, 0, 10, 50, 49},      // frames as fast as the step: one point each
      {true, 0, 40, 25, 99},      // four points a frame
      {true, 0, 250, 40, 999},    // slow frames: 25 a frame
      {true, 0, 1000, 30, 2999},  // frames a second apart: a hundred points each
      {false, 10, 100, 10, 9},    // the top normal step at its own pace
      {false, 10, 250, 4, 9},     // ... and behind it: 2 or 3 a frame
      {false, 4, 100, 12, 3},     // a step slower than the frames waits for its time
  };
  control_.TakeIn(kPoints);
  FinishQuery();
  // Kept in seconds, so that the time of a shown point can be turned back into its index.
  const int firstTime = PackedTimeToTime(control_.GetIntake().GetPoint(0)->Gps.Time);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "fast " << c.fast << " speed " << c.speed << " frame " << c.frameMs);
    control_.Press(CDlgPaneTrackBackControl::IDC_STOP);
    // The mode is changed after the stop above, because it is locked while a replay runs or is
    // paused.
    const UINT mode = c.fast ? CDlgPaneTrackBackControl::IDC_MODE_FAST : CDlgPaneTrackBackControl::IDC_MODE_NORMAL;
    control_.CheckRadioButton(CDlgPaneTrackBackControl::IDC_MODE_NORMAL, CDlgPaneTrackBackControl::IDC_MODE_FAST, mode);
    control_.Press(mode);
    // One answer for each round, as the four queued in SetUp would not last for all the cases.
    script_.AnswerMessageBox(IDOK);  // the track's vehicle is not in the account
    control_.Press(CDlgPaneTrackBackControl::IDC_PLAY);
    // The normal speed is set once the replay runs. Nothing is lost by it, as the clock stands
    // still until the loop below.
    if (c.speed != 0) control_.Scroll(control_.GetSpeedSlider(), c.speed);
    vuzhook::ClearCalls();
    recorder_->Clear();
    for (int i = 0; i < c.frames; ++i) {
      // One frame: the clock jumps by the whole frame time and the timer gets one chance to run,
      // however many steps fell due.
      clock_->Advance(static_cast<uint64_t>(c.frameMs));
      qt::PumpUntilIdle();
    }
    EXPECT_EQ(control_.GetSelectedIndex(), c.shown);
    EXPECT_EQ(control_.GetPositionSlider().GetPos(), c.shown);
    const std::vector<qt::RecordedMessage> selected = recorder_->MessagesOf(WM_TRACK_POINT_SELECTED);
    ASSERT_FALSE(selected.empty());
    const auto* last = reinterpret_cast<const _VehicleTrack_S*>(selected.back().lParam);
    ASSERT_NE(last, nullptr);
    // The points are ten seconds apart, so index 99 must carry a time 990 seconds after the first.
    EXPECT_EQ(PackedTimeToTime(last->Gps.Time) - firstTime, c.shown * 10) << "the time shown is the point's";
    // An upper bound, since a step slower than the frames leaves some frames without a new point.
    EXPECT_LE(selected.size(), static_cast<size_t>(c.frames)) << "one point shown a frame";
    EXPECT_LE(CallCount("MAP_TKUpdateMarker"), c.frames + 1) << "the vehicle moves once a frame";
  }
}

TEST_F(TrackControlTest, TheButtonsFollowTheReplayState) {
  auto enabled = [&](UINT id) { return control_.GetDlgItem(id)->IsWindowEnabled() != FALSE; };
  EXPECT_FALSE(enabled(CDlgPaneTrackBackControl::IDC_PLAY)) << "no points";
  EXPECT_FALSE(enabled(CDlgPaneTrackBackControl::IDC_DELETE));
  // Ending the query starts the replay, so the next checks are for the playing state.
  control_.TakeIn(4);
  FinishQuery();
  EXPECT_TRUE(enabled(CDlgPaneTrackBackControl::IDC_DELETE)) << "playing";
  EXPECT_FALSE(enabled(CDlgPaneTrackBackControl::IDC_EXPORT));
  EXPECT_FALSE(enabled(CDlgPaneTrackBackControl::IDC_OPEN_FILE));
  EXPECT_FALSE(enabled(CDlgPaneTrackBackControl::IDC_MODE_FAST));
  control_.Press(CDlgPaneTrackBackControl::IDC_PLAY);
  // Paused frees the commands that read the list, but the mode stays locked until the replay is
  // stopped.
  EXPECT_TRUE(enabled(CDlgPaneTrackBackControl::IDC_EXPORT)) << "paused";
  EXPECT_TRUE(enabled(CDlgPaneTrackBackControl::IDC_SAVE_LINE));
  EXPECT_FALSE(enabled(CDlgPaneTrackBackControl::IDC_MODE_FAST));
  control_.Press(CDlgPaneTrackBackControl::IDC_STOP);
  EXPECT_TRUE(enabled(CDlgPaneTrackBackControl::IDC_MODE_FAST)) << "stopped";
  EXPECT_FALSE(enabled(CDlgPaneTrackBackControl::IDC_STOP));
}

// The export locks the commands that would change the list while it is read,
// until the export's end notice, which the program's message loop offers to
// the control's pre-translation.
TEST_F(TrackControlTest, AnExportLocksTheListCommandsUntilItEnds) {
  const UINT locked[] = {CDlgPaneTrackBackControl::IDC_EXPORT, CDlgPaneTrackBackControl::IDC_DELETE,
                         CDlgPaneTrackBackControl::IDC_SEARCH, CDlgPaneTrackBackControl::IDC_OPEN_FILE,
                         CDlgPaneTrackBackControl::IDC_SAVE_LINE};
  // Counts the enabled ones among the five, so 5 means all are free and 0 that all are locked.
  auto enabledCount = [&] {
    return std::count_if(std::begin(locked), std::end(locked),
                         [&](UINT id) { return control_.GetDlgItem(id)->IsWindowEnabled() != FALSE; });
  };
  control_.TakeIn(4);
  FinishQuery();
  // Paused first, as the export button is disabled while the replay plays.
  control_.Press(CDlgPaneTrackBackControl::IDC_PLAY);
  ASSERT_EQ(enabledCount(), 5) << "paused";
  control_.Press(CDlgPaneTrackBackControl::IDC_EXPORT);
  qt::PumpUntilIdle();
  // The control does not export by itself; it asks its parent to, once.
  EXPECT_EQ(recorder_->Count(WM_TRACK_EXPORT), 1u);
  EXPECT_EQ(enabledCount(), 0) << "locked while the export runs";
  // A notice built by hand, as the message loop would pass it on. The call through CWnd still
  // reaches the control's own override, because the method is virtual.
  MSG done = {};
  done.hwnd = control_.m_hWnd;
  done.message = WM_USER;
  done.wParam = CDlgPaneTrackBackControl::kExportDoneCode;
  static_cast<CWnd&>(control_).PreTranslateMessage(&done);
  EXPECT_EQ(enabledCount(), 5);
}

TEST_F(TrackControlTest, SaveAsLineJoinsTheValidPoints) {
  // One point makes no line: the user gets a tip and the editor must not open.
  control_.TakeIn(1);
  control_.Press(CDlgPaneTrackBackControl::IDC_SAVE_LINE);
  ASSERT_EQ(control_.tips.size(), 1u);
  EXPECT_EQ(control_.tips[0], LangText(39669));
  EXPECT_EQ(control_.lineEditorRuns, 0);
  control_.GetIntake().ClearPoints();
  // Point 1 is invalid, so its 114.000100 is missing from the line below while the other three
  // keep their order.
  control_.TakeIn(4, {1});
  control_.Press(CDlgPaneTrackBackControl::IDC_SAVE_LINE);
  EXPECT_EQ(control_.lineEditorRuns, 1);
  // Positions are held in millionths of a degree and written with six decimals: 114000200 becomes
  // 114.000200.
  EXPECT_EQ(control_.lineLongitudes, L"114.000000,114.000200,114.000300");
  EXPECT_EQ(control_.lineLatitudes, L"22.500000,22.500100,22.500150");
}

TEST_F(TrackControlTest, ASavedTrackLoadsBackAndReplays) {
  qt::AddFleetVehicle("File bus", {.online = 1});
  control_.TakeIn(6);
  FinishQuery();
  const std::vector<_VehicleTrack_S*> before = control_.GetIntake().CopyPoints();
  // Copied by value, because loading the file replaces the points that the pointers refer to.
  std::vector<_VehicleTrack_S> copies;
  for (const _VehicleTrack_S* point : before) copies.push_back(*point);
  control_.chosenFile = control_.GetTrackFileName();
  control_.Press(CDlgPaneTrackBackControl::IDC_OPEN_FILE);
  ASSERT_EQ(control_.GetIntake().GetPointCount(), 6);
  for (int i = 0; i < 6; ++i) {
    // Compares every byte of the record, so a field lost in saving or loading is found without
    // naming it here.
    EXPECT_EQ(std::memcmp(control_.GetIntake().GetPoint(i), &copies[static_cast<size_t>(i)], sizeof(_VehicleTrack_S)), 0)
        << i;
  }
  // A loaded file starts to play at once, as a finished query does.
  EXPECT_EQ(control_.GetReplayState(), CDlgPaneTrackBackControl::STATE_PLAYING);
}

// A damaged file is refused with a tip, and the track shown stays cleared.
TEST_F(TrackControlTest, ADamagedFileIsRefusedWithATip) {
  qt::AddFleetVehicle("Damaged bus", {.online = 1});
  control_.SetVehicleText(L"Damaged bus");
  control_.SetRange(COleDateTime(2026, 3, 1, 8, 0, 0), COleDateTime(2026, 3, 1, 9, 0, 0));
  // The search gives the track its vehicle and range, from which the file name is made; the file
  // itself is written when the query ends.
  control_.OnSearch();
  ASSERT_TRUE(control_.IsSearching());
  control_.TakeIn(6);
  FinishQuery();
  ASSERT_FALSE(control_.GetTrackFileName().IsEmpty());
  // Cut short as a failed write of an older client left it: three bytes of a
  // point that never came.
  const CString path = CFileGPS::GetInstance()->GetFolder() + control_.GetTrackFileName();
  // OPEN_EXISTING makes the open fail if the track was not saved, instead of creating a new file.
  // The pointer is then moved to the end, so the three bytes follow the last whole point.
  HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ::SetFilePointer(file, 0, nullptr, FILE_END);
  DWORD written = 0;
  ::WriteFile(file, "cut", 3, &written, nullptr);
  ::CloseHandle(file);
  // Empties the list, so that the single tip expected below is the one for the damaged file.
  control_.tips.clear();
  control_.chosenFile = control_.GetTrackFileName();
  control_.Press(CDlgPaneTrackBackControl::IDC_OPEN_FILE);
  ASSERT_EQ(control_.tips.size(), 1u);
  EXPECT_EQ(control_.tips[0], LangText(39623));
  // The six points on show before the attempt are gone too, and none of the file's whole points
  // are kept.
  EXPECT_EQ(control_.GetIntake().GetPointCount(), 0);
}

// The speed the slider shows is the speed played, whatever starts the replay
// again: a stop and play, a new query, a loaded file.
TEST_F(TrackControlTest, TheReplayKeepsTheSlidersSpeed) {
  qt::AddFleetVehicle("Speed bus", {.online = 1});
  control_.SetVehicleText(L"Speed bus");
  control_.SetRange(COleDateTime(2026, 3, 1, 8, 0, 0), COleDateTime(2026, 3, 1, 9, 0, 0));
  control_.OnSearch();
  ASSERT_TRUE(control_.IsSearching());
  control_.TakeIn(6);
  FinishQuery();
  // Position 10 is 100 ms, unlike the 200 ms a replay has by default, so a restart that falls back
  // to the default is noticed.
  control_.Scroll(control_.GetSpeedSlider(), 10);
  // Remembered here for the third restart, which loads the track saved by this query.
  const CString file = control_.GetTrackFileName();
  ASSERT_FALSE(file.IsEmpty());
  const struct {
    const char* name;
    std::function<void()> restart;
  } restarts[] = {
      {"stop and play",
       [&] {
         control_.Press(CDlgPaneTrackBackControl::IDC_STOP);
         control_.Press(CDlgPaneTrackBackControl::IDC_PLAY);
       }},
      {"a new query",
       [&] {
         control_.Press(CDlgPaneTrackBackControl::IDC_STOP);
         control_.GetIntake().ClearPoints();
         control_.TakeIn(6);
         FinishQuery();
       }},
      {"a loaded file",
       [&] {
         control_.chosenFile = file;
         control_.Press(CDlgPaneTrackBackControl::IDC_STOP);
         control_.Press(CDlgPaneTrackBackControl::IDC_OPEN_FILE);
       }},
  };
  for (const auto& r : restarts) {
    SCOPED_TRACE(r.name);
    r.restart();
    ASSERT_EQ(control_.GetReplayState(), CDlgPaneTrackBackControl::STATE_PLAYING);
    EXPECT_EQ(control_.GetSpeedSlider().GetPos(), 10);
    // The slider and the timer are checked apart: the one could still show 10 while the other runs
    // at another speed.
    EXPECT_EQ(control_.GetTimerInterval(), 100);
  }
}

// The searched range runs to the end of the day; an export is named after the
// time its points really span, for a searched track and a loaded one alike.
TEST_F(TrackControlTest, AnExportIsNamedAfterTheTimeItsPointsSpan) {
  qt::AddFleetVehicle("Span bus", {.online = 1});
  control_.SetVehicleText(L"Span bus");
  control_.SetRange(COleDateTime(2026, 3, 1, 8, 0, 0), COleDateTime(2026, 3, 1, 23, 59, 59));
  control_.OnSearch();
  ASSERT_TRUE(control_.IsSearching());
  control_.TakeIn(6);
  FinishQuery();
  // The name of the file follows the range that was searched, up to 23:59:59.
  EXPECT_EQ(control_.GetTrackFileName(), L"Span bus 2026-03-01 08-00-00~2026-03-01 23-59-59.gps");
  // Six points ten seconds apart from 08:00:00 on, so the last one is at 08:00:50.
  const CString span = L"Span bus 2026-03-01 08-00-00~2026-03-01 08-00-50";
  EXPECT_EQ(control_.GetDataSpanTitle(), span);
  control_.chosenFile = control_.GetTrackFileName();
  control_.Press(CDlgPaneTrackBackControl::IDC_STOP);
  control_.Press(CDlgPaneTrackBackControl::IDC_OPEN_FILE);
  ASSERT_EQ(control_.GetIntake().GetPointCount(), 6);
  // Loading must not rename the track after its points, even though the title for an export is
  // taken from them.
  EXPECT_EQ(control_.GetTrackFileName(), control_.chosenFile) << "the loaded file names the track";
  EXPECT_EQ(control_.GetDataSpanTitle(), span);
}

// ---- Info pane -------------------------------------------------------------------------------------

TEST(TrackInfoStatus, TheStatusWordOfAPoint) {
  // In the status bit 0 is a valid position, bit 1 the ACC and bit 13 stopped. An alarm text comes
  // before the rest. Idling needs a stop with the ACC on for more than 180 seconds: 181 is Idling,
  // 180 still Online.
  const struct {
    const char* name;
    int status;
    int parked;
    const wchar_t* alarm;
    const wchar_t* word;
  } cases[] = {
      {"alarm", 1, 0, L"Overspeed", L"Warning"},
      {"stopped, ACC on, 181 s", 1 | 2 | (1 << 13), 181, L"", L"Idling"},
      {"stopped, ACC on, 180 s", 1 | 2 | (1 << 13), 180, L"", L"Online"},
      {"stopped, ACC off", 1 | (1 << 13), 900, L"", L"Online"},
  };
  for (const auto& c : cases) {
    _VehicleTrack_S point = {};
    point.Gps.nStatus[0] = c.status;
    point.Gps.nParkTime = c.parked;
    EXPECT_EQ(CDlgPaneTrackInfo::StatusWord(point, c.alarm), c.word) << c.name;
  }
}

// Fixture for the whole track tab, with the control, the map and the info pane inside one window.
// The map library is started before the pane can be created and ended after it has gone.
class TrackPaneTest : public qt::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    MAP_Initialize();
  }
  void TearDown() override {
    // Some tests destroy the pane themselves and some never get as far as creating it.
    if (pane_.GetSafeHwnd()) pane_.DestroyWindow();
    qt::PumpUntilIdle();
    MAP_UnInitialize();
    MainWindowFixture::TearDown();
  }
  // The child's rectangle in the pane's client coordinates, so that the expected values do not
  // depend on where the window stands.
  CRect Place(CWnd* child) {
    CRect rect;
    child->GetWindowRect(&rect);
    pane_.ScreenToClient(&rect);
    return rect;
  }
  CDlgPaneTrackNew pane_;
};

TEST_F(TrackPaneTest, TheLayoutFollowsTheTemplateAndTheBottomPane) {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  // The layout manager is shared by the program, so its setting is kept and put back at the end.
  const int bottom = layout->IsTrackBottomShown();
  ASSERT_TRUE(pane_.Create(CDlgPaneTrackNew::IDD, &main_));
  pane_.MoveWindow(0, 0, 1000, 600);
  // With a left width of 245 the control takes 755 to 1000 in the title-bar template, and the map
  // ends 6 pixels before it. The standard template puts the control at 0 to 245, and the map
  // starts at 248.
  qt::ConfigValue width(L"UI", L"LeftWidth", 245, 245);
  struct Case {
    const char* name;
    int templet, bottomShown;
    CRect control, map;
    bool info;
  } cases[] = {
      {"title-bar template, bottom pane", 1, 1, CRect(755, 0, 1000, 600), CRect(0, 0, 749, 364), true},
      {"title-bar template, no bottom pane", 1, 0, CRect(755, 0, 1000, 600), CRect(0, 0, 749, 594), false},
      {"standard template, no bottom pane", 0, 0, CRect(0, 0, 245, 600), CRect(248, 0, 1000, 600), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CConfigSelvoINI::GetInstance()->SetUITemplet(c.templet);
    layout->SetTrackBottomShown(c.bottomShown);
    // The settings above do not move anything by themselves; the layout is worked out again here.
    pane_.RecalcLayout();
    EXPECT_EQ(Place(pane_.GetControl()), c.control);
    // Without the map flag the place of the map is not checked, and the info pane is expected to
    // be shown in every case.
    if (layout->IsMapFlagSet()) {
      EXPECT_EQ(Place(pane_.GetPaneMap()), c.map);
    }
    // Looks at the child's own style bit. IsWindowVisible would also depend on whether the parents
    // are shown.
    EXPECT_EQ((pane_.GetTrackInfo()->GetStyle() & WS_VISIBLE) != 0, c.info || !layout->IsMapFlagSet());
  }
  CConfigSelvoINI::GetInstance()->SetUITemplet(1);
  layout->SetTrackBottomShown(bottom);
}

// An area drawn on the pane's map opens the multi-area search once and asks
// for the area's name; a cancelled area is not listed.
TEST_F(TrackPaneTest, ADrawnSearchAreaOpensTheMultiAreaSearchOnce) {
  ASSERT_TRUE(pane_.Create(CDlgPaneTrackNew::IDD, &main_));
  // The search window is not made together with the pane but on the first area drawn.
  EXPECT_EQ(pane_.GetSearchMulti(), nullptr);
  qt::ModalCloser closer;
  CDlgDevSearchFenceMulti* first = nullptr;
  for (int drawn = 1; drawn <= 2; ++drawn) {
    // The area editor is modal and opens while the message is handled, so its Cancel is arranged
    // beforehand, once for each area.
    closer.CloseNext(IDCANCEL);
    pane_.SendMessage(WM_MAP_AREA_DRAWN);
    EXPECT_EQ(closer.Closed(), drawn) << "the area editor ran";
    ASSERT_NE(pane_.GetSearchMulti(), nullptr);
    if (first == nullptr) first = pane_.GetSearchMulti();
    // The second area must find the same window, or the areas listed so far would be lost to the
    // user.
    EXPECT_EQ(pane_.GetSearchMulti(), first) << "made once, reused";
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_EQ(first->GetAreaList().GetItemCount(), 0);
  }
}

TEST_F(TrackPaneTest, TheInfoPaneListsTheControlsPointsOnDemand) {
  ASSERT_TRUE(pane_.Create(CDlgPaneTrackNew::IDD, &main_));
  pane_.MoveWindow(0, 0, 1000, 600);
  auto& control = static_cast<CDlgPaneTrackBackControl&>(*pane_.GetControl());
  // A local pool, so the points are gone when the test ends; the pane is destroyed before that, on
  // the last line.
  TrackPointPool pool(16, 16);
  for (int i = 0; i < 3; ++i) {
    _VehicleTrack_S* point = TakeTrackPoint(pool);
    point->Gps.Time = TrackTestTime(i);
    point->Gps.nStatus[0] = 1;
    point->Gps.nLongitude = 114000000;
    point->Gps.nLatitude = 22500000 + i;
    // Goes to the control's intake. The info pane is not called, as it has to learn of the points
    // by itself.
    control.GetIntake().OnSearchGPSData(point);
  }
  // The list and the charts are brought up to date by messages, which are handled here.
  qt::PumpUntilIdle();
  CDlgPaneTrackInfo* info = pane_.GetTrackInfo();
  EXPECT_EQ(info->GetPointList().GetItemCount(), 3) << "the count follows the progress";
  // The first column counts from 1, so row 1 shows "2". Row 1 is also the point one second after
  // 08:00:00.
  EXPECT_EQ(info->GetPointCellText(1, 0), L"2");
  EXPECT_EQ(info->GetPointCellText(1, 1), L"2026-03-01 08:00:01");
  EXPECT_EQ(info->GetPointCellText(3, 0), L"") << "beyond the list";
  EXPECT_EQ(info->GetSpeedChart()->GetPointCount(), 3) << "the charts follow the intake";
  // The replay's selected point reaches the list and both charts through the pane.
  pane_.PostMessage(WM_TRACK_POINT_SELECTED, 2, 0);
  qt::PumpUntilIdle();
  // Both charts and the list must stand on the same point, since they show the same track side by
  // side.
  EXPECT_EQ(info->GetSpeedChart()->GetCurIndex(), 2);
  EXPECT_EQ(info->GetFuelChart()->GetCurIndex(), 2);
  EXPECT_EQ(info->GetPointList().GetNextItem(-1, LVNI_SELECTED), 2);
  pane_.DestroyWindow();
}

// An export given no file sends no end notice of its own; the info pane
// gives the control its commands back.
TEST_F(TrackPaneTest, AnExportGivenNoFileEndsAtOnce) {
  ASSERT_TRUE(pane_.Create(CDlgPaneTrackNew::IDD, &main_));
  pane_.MoveWindow(0, 0, 1000, 600);
  CWnd* control = pane_.GetControl();
  TrackPointPool pool(16, 16);
  for (int i = 0; i < 3; ++i) {
    _VehicleTrack_S* point = TakeTrackPoint(pool);
    point->Gps.Time = TrackTestTime(i);
    point->Gps.nStatus[0] = 1;
    static_cast<CDlgPaneTrackBackControl*>(control)->GetIntake().OnSearchGPSData(point);
  }
  qt::PumpUntilIdle();
  qt::ModalScript script;
  // The export asks for a file name first, and this answers that dialog with Cancel.
  script.CancelNext();
  pane_.GetTrackInfo()->SendMessage(WM_TRACK_EXPORT);
  MSG msg;
  // Takes the notice from the queue before the message loop can dispatch it. The filter lets
  // through just WM_USER for the control's window, so other waiting messages stay where they are.
  ASSERT_TRUE(::PeekMessageW(&msg, control->m_hWnd, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_EQ(msg.wParam, CDlgPaneTrackBackControl::kExportDoneCode);
  pane_.DestroyWindow();
}

}  // namespace
