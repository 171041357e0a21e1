// The video and map pages of the system settings: what they show from the
// configuration, what Save writes and reads back, the values they refuse
// without writing anything, and when they ask for a restart.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "ConfigSelvoINI.h"
#include "DlgSysMap.h"
#include "DlgSysVideo.h"
#include "DlgSystemSetMax.h"
#include "Language.h"
#include "ShellTestSupport.h"
#include "TrakonDlg.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"

namespace {

class VideoMapPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::UseTestFolders();
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
  }
  void TearDown() override {
    main_.DestroyWindow();
    qt::PumpUntilIdle();
  }

  // Save, with the one message it shows answered.
  template <class Page>
  static void Save(Page& page, int answer = IDOK) {
    qt::ModalCloser closer;
    closer.CloseNext(answer);
    page.Save();
    qt::PumpUntilIdle();
  }

  static int Selected(CWnd& page, int id) { return static_cast<int>(page.SendDlgItemMessage(id, CB_GETCURSEL)); }
  static int SelectedValue(CWnd& page, int id) {
    const int item = Selected(page, id);
    return item < 0 ? -1 : static_cast<int>(page.SendDlgItemMessage(id, CB_GETITEMDATA, item));
  }
  // As the user picks an item: selected, then the list tells its page.
  static void PickItem(CWnd& page, int id, int item) {
    page.SendDlgItemMessage(id, CB_SETCURSEL, item);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(page.GetDlgItem(id)->GetSafeHwnd()));
  }
  // The page itself starts hidden, so a control's own style tells.
  static bool Shown(CWnd& page, int id) { return (page.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }
  static int Count(CWnd& page, int id) { return static_cast<int>(page.SendDlgItemMessage(id, CB_GETCOUNT)); }
  static CString Text(CWnd& page, int id) {
    CString text;
    page.GetDlgItemText(id, text);
    return text;
  }
  static CString ConfigPath() { return CConfigSelvoINI::GetInstance()->GetConfigIniPath(); }

  shelltest::EnglishTexts english_;
  shelltest::CCloseCounting<shelltest::CBareMainWindow> main_;
};

TEST_F(VideoMapPagesTest, BufferAndPollingOutOfRangeAreRefusedWithNothingWritten) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  struct Case {
    const wchar_t* min;
    const wchar_t* max;
    const wchar_t* polling;
    bool accepted;
  } const cases[] = {
      {L"1", L"8", L"30", false},   {L"2", L"21", L"30", false}, {L"x", L"8", L"30", false},
      {L"", L"8", L"30", false},    {L"5", L"5", L"30", false},  {L"9", L"5", L"30", false},
      {L"4", L"8", L"19", false},   {L"4", L"8", L"301", false}, {L"2", L"20", L"20", true},
      {L"19", L"20", L"300", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(CString(c.min) + L" " + c.max + L" " + c.polling).GetString());
    config->SetDelayMinSec(4);
    config->SetDelayMaxSec(8);
    config->SetPolling(30);
    config->SetSoundOpen(0);
    CDlgSysVideo page(&main_);
    ASSERT_TRUE(page.Create(CDlgSysVideo::IDD, &main_));
    page.SetDlgItemText(CDlgSysVideo::IDC_DELAY_MIN, c.min);
    page.SetDlgItemText(CDlgSysVideo::IDC_DELAY_MAX, c.max);
    page.SetDlgItemText(CDlgSysVideo::IDC_POLLING, c.polling);
    page.CheckDlgButton(CDlgSysVideo::IDC_SOUND, BST_CHECKED);
    Save(page);
    EXPECT_EQ(config->GetSoundOpen(), c.accepted ? 1 : 0) << "a refused page writes nothing";
    EXPECT_EQ(config->GetDelayMinSec(), c.accepted ? _wtoi(c.min) : 4);
    EXPECT_EQ(config->GetDelayMaxSec(), c.accepted ? _wtoi(c.max) : 8);
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntW(L"CONFIG", L"POLLING", 0, ConfigPath())),
              c.accepted ? _wtoi(c.polling) : 30);
    page.DestroyWindow();
  }
}

TEST_F(VideoMapPagesTest, StoredBufferOutsideTheRangeShowsTheNearestAllowedValue) {
  struct Case {
    int storedMin, storedMax;
    const wchar_t* shownMin;
    const wchar_t* shownMax;
  } const cases[] = {{1, 25, L"2", L"20"}, {5, 5, L"5", L"5"}, {21, 0, L"2", L"20"}, {3, 12, L"3", L"12"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedMin);
    CConfigSelvoINI::GetInstance()->SetDelayMinSec(c.storedMin);
    CConfigSelvoINI::GetInstance()->SetDelayMaxSec(c.storedMax);
    CDlgSysVideo page(&main_);
    ASSERT_TRUE(page.Create(CDlgSysVideo::IDD, &main_));
    EXPECT_EQ(Text(page, CDlgSysVideo::IDC_DELAY_MIN), c.shownMin);
    EXPECT_EQ(Text(page, CDlgSysVideo::IDC_DELAY_MAX), c.shownMax);
    page.DestroyWindow();
  }
}

TEST_F(VideoMapPagesTest, VideoSwitchesAndListsAreShownSavedAndReadBack) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  struct Switch {
    int id;
    std::function<void(int)> set;
    std::function<int()> get;
  };
  const Switch switches[] = {
      {CDlgSysVideo::IDC_RGB16, [=](int v) { config->SetDDrawRGB16(v); }, [=] { return config->GetDDrawRGB16(); }},
      {CDlgSysVideo::IDC_SDL, [=](int v) { config->SetUseSDL(v); }, [=] { return config->IsUseSDL(); }},
      {CDlgSysVideo::IDC_SOUND, [=](int v) { config->SetSoundOpen(v); }, [=] { return config->GetSoundOpen(); }},
      {CDlgSysVideo::IDC_SAVE_PICTURE, [=](int v) { config->SetSavePic(v); }, [=] { return config->IsSavePic(); }},
      {CDlgSysVideo::IDC_OPEN_VIDEO, [=](int v) { config->SetOpenVideo(v); }, [=] { return config->GetOpenVideo(); }},
  };
  for (int stored : {1, 0}) {
    SCOPED_TRACE(stored);
    for (const Switch& s : switches) s.set(stored);
    config->WriteMainStreamOptions(stored, stored);
    config->SetSnapshotPictureFormat(stored);
    config->SetDelayMinSec(4);
    config->SetDelayMaxSec(8);
    CDlgSysVideo page(&main_);
    ASSERT_TRUE(page.Create(CDlgSysVideo::IDD, &main_));
    EXPECT_EQ(Selected(page, CDlgSysVideo::IDC_STREAM), stored);
    EXPECT_EQ(Selected(page, CDlgSysVideo::IDC_SNAPSHOT_FORMAT), stored);
    EXPECT_FALSE(Shown(page, CDlgSysVideo::IDC_WATER));
    EXPECT_FALSE(page.GetDlgItem(CDlgSysVideo::IDC_CNT_MODE)->IsWindowEnabled());
    for (const Switch& s : switches) {
      EXPECT_EQ(page.IsDlgButtonChecked(s.id), static_cast<UINT>(stored)) << s.id;
      page.CheckDlgButton(s.id, stored != 0 ? BST_UNCHECKED : BST_CHECKED);
    }
    page.SendDlgItemMessage(CDlgSysVideo::IDC_STREAM, CB_SETCURSEL, 1 - stored);
    page.SendDlgItemMessage(CDlgSysVideo::IDC_SNAPSHOT_FORMAT, CB_SETCURSEL, 1 - stored);
    page.SetDlgItemText(CDlgSysVideo::IDC_DELAY_MIN, L"3");
    page.SetDlgItemText(CDlgSysVideo::IDC_DELAY_MAX, L"15");
    Save(page);
    page.DestroyWindow();
    for (const Switch& s : switches) EXPECT_EQ(s.get(), 1 - stored) << s.id;
    EXPECT_EQ(config->GetDragMainStream(), 1 - stored);
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntW(L"CONFIG", L"DBCLKMAINSTREAM", 9, ConfigPath())), 1 - stored)
        << "the double-click stream follows the default stream";
    EXPECT_EQ(config->GetSnapshotPictureFormat(), 1 - stored);
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntW(L"CONFIG", L"DELAYMINSEC", 0, ConfigPath())), 3);
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntW(L"CONFIG", L"DELAYMAXSEC", 0, ConfigPath())), 15);
  }
}

TEST_F(VideoMapPagesTest, CloseTimeListsSelectTheStoredTimeOrNever) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const int lists[] = {CDlgSysVideo::IDC_VOICE_CLOSE, CDlgSysVideo::IDC_VIDEO_CLOSE, CDlgSysVideo::IDC_IDLE_CLOSE,
                       CDlgSysVideo::IDC_TCP_CLOSE};
  struct Case {
    int stored;
    int items;
    int selected;
    int saved;
  } const cases[] = {{0, 15, 0, 0}, {900, 15, 11, 900}, {3600, 15, 14, 3600}, {100, 15, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    config->SetVoiceClose(c.stored);
    config->SetVideoClose(c.stored);
    config->SetVideoAutoClose(c.stored);
    config->SetVideoAutoCloseTcpDisconnect(c.stored);
    config->SetDelayMinSec(4);
    config->SetDelayMaxSec(8);
    CDlgSysVideo page(&main_);
    ASSERT_TRUE(page.Create(CDlgSysVideo::IDD, &main_));
    for (int id : lists) {
      EXPECT_EQ(Count(page, id), c.items) << id;
      EXPECT_EQ(Selected(page, id), c.selected) << id;
    }
    Save(page);
    page.DestroyWindow();
    EXPECT_EQ(config->GetVoiceClose(), c.saved);
    EXPECT_EQ(config->GetVideoClose(), c.saved);
    EXPECT_EQ(config->GetVideoAutoClose(), c.saved);
    EXPECT_EQ(config->GetVideoAutoCloseTcpDisconnect(), c.saved);
  }
}

TEST_F(VideoMapPagesTest, TheReloadOnTabSelectionTakesTheStoredVideoCloseTimesOnly) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  for (auto set : {&CConfigSelvoINI::SetVoiceClose, &CConfigSelvoINI::SetVideoClose, &CConfigSelvoINI::SetVideoAutoClose,
                   &CConfigSelvoINI::SetVideoAutoCloseTcpDisconnect}) {
    (config->*set)(60);
  }
  CDlgSysVideo page(&main_);
  ASSERT_TRUE(page.Create(CDlgSysVideo::IDD, &main_));
  config->SetVideoClose(120);
  config->SetVideoAutoClose(180);
  config->SetVideoAutoCloseTcpDisconnect(240);
  config->SetVoiceClose(300);
  page.SetDlgItemText(CDlgSysVideo::IDC_DELAY_MIN, L"7");
  page.SendMessage(WM_SYSVIDEO_RELOAD);
  EXPECT_EQ(SelectedValue(page, CDlgSysVideo::IDC_VIDEO_CLOSE), 120);
  EXPECT_EQ(SelectedValue(page, CDlgSysVideo::IDC_IDLE_CLOSE), 180);
  EXPECT_EQ(SelectedValue(page, CDlgSysVideo::IDC_TCP_CLOSE), 240);
  EXPECT_EQ(SelectedValue(page, CDlgSysVideo::IDC_VOICE_CLOSE), 60) << "talk-back is not reloaded";
  EXPECT_EQ(Text(page, CDlgSysVideo::IDC_DELAY_MIN), L"7") << "other edits stay";
  page.DestroyWindow();
}

TEST_F(VideoMapPagesTest, AnotherBestViewCountAsksForARestartAndIsWritten) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  config->SetDelayMinSec(4);
  config->SetDelayMaxSec(8);
  struct Case {
    int stored;
    int shown;
    int picked;  // -1: left as shown
    int saved;
    bool restart;
  } const cases[] = {{16, 0, -1, 16, false}, {8, 2, -1, 8, false}, {16, 0, 1, 6, true}, {10, 3, 0, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    config->SetShowBestViewNum(c.stored);
    main_.AskRestart(0, 2);
    main_.closes = 0;
    CDlgSysVideo page(&main_);
    ASSERT_TRUE(page.Create(CDlgSysVideo::IDD, &main_));
    EXPECT_EQ(Selected(page, CDlgSysVideo::IDC_BEST_VIEW), c.shown);
    if (c.picked >= 0) PickItem(page, CDlgSysVideo::IDC_BEST_VIEW, c.picked);
    Save(page);
    page.DestroyWindow();
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntW(L"VIEW_WND", L"ShowBestViewNum", 0, ConfigPath())), c.saved);
    EXPECT_EQ((main_.GetRestartMask() & (1u << 2)) != 0, c.restart);
    EXPECT_EQ(main_.closes, c.restart ? 1 : 0) << "an accepted restart closes the settings";
  }
  main_.AskRestart(0, 2);
}

class MapPageTest : public VideoMapPagesTest {
 protected:
  void SetUp() override {
    VideoMapPagesTest::SetUp();
    mapTypes_ = std::string(shelltest::UseTestFolders()) + "MapType.ini";
    std::ofstream(mapTypes_) << "[CONFIG]\nCOUNT=3\n[MAP_0]\nVALUE=0\nCaption_0=Street\nCaption_1=Street\n"
                                "[MAP_1]\nVALUE=12\nCaption_0=Tiles\nCaption_1=Tiles\n"
                                "[MAP_2]\nVALUE=1\nCaption_0=Satellite\nCaption_1=Satellite\n";
  }
  void TearDown() override {
    std::remove(mapTypes_.c_str());
    VideoMapPagesTest::TearDown();
  }

  std::string mapTypes_;
};

TEST_F(MapPageTest, ServerFieldsShowForTheirMapTypesAndAreSavedEvenWhenDisabled) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const int edits[] = {CDlgSysMap::IDC_SERVER_URL,  CDlgSysMap::IDC_KEY,         CDlgSysMap::IDC_AERIAL_URL1,
                       CDlgSysMap::IDC_AERIAL_KEY1, CDlgSysMap::IDC_AERIAL_URL2, CDlgSysMap::IDC_AERIAL_KEY2};
  struct Case {
    int mapType;
    int loadMode;
    bool shown;
    bool enabled;
  } const cases[] = {{0, 0, false, false}, {12, 0, true, true}, {12, 1, true, false}, {1, 1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mapType * 10 + c.loadMode);
    config->SetMapType(c.mapType);
    config->SetMapLoadPos(c.loadMode);
    config->SetMapTomtomServerurl(L"http://tiles.example/a");
    config->SetMapTomtomAerialApikey2(L"k2");
    main_.closes = 0;
    CDlgSysMap page(&main_);
    ASSERT_TRUE(page.Create(CDlgSysMap::IDD, &main_));
    EXPECT_EQ(SelectedValue(page, CDlgSysMap::IDC_MAP_TYPE), c.mapType);
    for (int id : edits) {
      EXPECT_EQ(Shown(page, id), c.shown) << id;
      if (c.shown) {
        EXPECT_EQ(page.GetDlgItem(id)->IsWindowEnabled() != FALSE, c.enabled) << id;
      }
    }
    EXPECT_EQ(Shown(page, 1058), c.shown) << "and their labels";
    EXPECT_EQ(Text(page, CDlgSysMap::IDC_SERVER_URL), L"http://tiles.example/a");
    page.SetDlgItemText(CDlgSysMap::IDC_AERIAL_URL1, L"http://aerial.example/1");
    page.SetDlgItemText(CDlgSysMap::IDC_AERIAL_KEY2, L"");
    Save(page);
    page.DestroyWindow();
    EXPECT_EQ(config->GetMapTomtomAerialServerurl1(), L"http://aerial.example/1");
    EXPECT_EQ(config->GetMapTomtomAerialApikey2(), L"") << "an empty edit is written empty";
    EXPECT_EQ(config->GetMapTomtomServerurl(), L"http://tiles.example/a");
    EXPECT_EQ(main_.closes, 0) << "no map change, no restart";
  }
}

TEST_F(MapPageTest, OnlyMapTypeLoadModeOrKeyChangesAskForARestart) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  struct Case {
    const char* name;
    std::function<void(CDlgSysMap&)> change;
    bool restart;
  } const cases[] = {
      {"speed unit", [](CDlgSysMap& p) { p.SendDlgItemMessage(CDlgSysMap::IDC_SPEED_UNIT, CB_SETCURSEL, 2); }, false},
      {"gps fix", [](CDlgSysMap& p) { p.CheckDlgButton(CDlgSysMap::IDC_GPS_FIX, BST_UNCHECKED); }, false},
      {"map type",
       [](CDlgSysMap& p) {
         PickItem(p, CDlgSysMap::IDC_MAP_TYPE, 2);
       },
       true},
      {"load mode",
       [](CDlgSysMap& p) {
         PickItem(p, CDlgSysMap::IDC_LOAD_MODE, 1);
       },
       true},
      {"key", [](CDlgSysMap& p) { p.SetDlgItemText(CDlgSysMap::IDC_KEY, L"new key"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config->SetMapType(12);
    config->SetMapLoadPos(0);
    config->SetSpeedUnit(0);
    config->SetGpsFix(1);
    config->SetMapTomtomKey(L"old key");
    main_.AskRestart(0, 3);
    main_.closes = 0;
    CDlgSysMap page(&main_);
    ASSERT_TRUE(page.Create(CDlgSysMap::IDD, &main_));
    EXPECT_EQ(Selected(page, CDlgSysMap::IDC_SPEED_UNIT), 0);
    EXPECT_EQ(page.IsDlgButtonChecked(CDlgSysMap::IDC_GPS_FIX), static_cast<UINT>(BST_CHECKED));
    c.change(page);
    Save(page);
    page.DestroyWindow();
    EXPECT_EQ((main_.GetRestartMask() & (1u << 3)) != 0, c.restart);
    EXPECT_EQ(main_.closes, c.restart ? 1 : 0);
  }
  EXPECT_EQ(config->GetMapTomtomKey(), L"new key");
  EXPECT_EQ(config->GetMapType(), 12);
  main_.AskRestart(0, 3);
}

TEST_F(MapPageTest, WithoutBrowserEnginesTheListIsHiddenAndTheStoredEngineKept) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  config->SetBrowser(2);
  CDlgSysMap page(&main_);
  ASSERT_TRUE(page.Create(CDlgSysMap::IDD, &main_));
  EXPECT_FALSE(Shown(page, CDlgSysMap::IDC_BROWSER));
  EXPECT_FALSE(Shown(page, CDlgSysMap::IDC_BROWSER_LABEL));
  Save(page);
  page.DestroyWindow();
  EXPECT_EQ(config->GetBrowser(), 2);
}

}  // namespace
