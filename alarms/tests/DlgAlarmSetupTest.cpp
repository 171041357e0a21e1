// The alarm linkage set-up: what choosing a vehicle in the tree shows, which
// values a save refuses, what it writes through the plug-in, and the
// questions asked before the shown linkage is left unsaved.
#include <gtest/gtest.h>
#include <windows.h>

#include <mmsystem.h>

#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "AlarmLinkPluginFixture.h"
#include "DevCtrlMgr.h"
#include "DlgAlarmSetup.h"
#include "EventPaneFixture.h"
#include "Language.h"
#include "LogUtility.h"
#include "MgrConfig.h"
#include "VehicleBase.h"
#include "qt/Pump.h"

namespace {

// Replaces the parts of the window that would wait for a user: tips and questions are recorded and
// answered from answer, and the vehicle choice comes from picked. A test sets both before the
// click that needs them.
class TestSetupWindow : public CDlgAlarmSetup {
 public:
  using CDlgAlarmSetup::CDlgAlarmSetup;
  std::vector<CString> tips;
  int answer = IDOK;
  std::list<int> picked;
  // Set when OnCancel runs, which tells a close that went through from one that was held back by
  // the question.
  bool ended = false;

 protected:
  void OnCancel() override {
    ended = true;
    CDlgAlarmSetup::OnCancel();
  }
  int ShowTip(const CString& text, int) override {
    tips.push_back(text);
    return answer;
  }
  // Reports a confirmed choice even when picked is empty, so the window has to cope with an empty
  // list itself.
  bool PickVehicles(std::list<int>* vehicleIds) override {
    *vehicleIds = picked;
    return true;
  }
};

// 30 seconds lies within the 5 to 1800 that a save accepts for the auto-close time, so a record
// made here can be saved with that check set.
DevActionInfo SetupRecord(int vehicle, int type) {
  DevActionInfo action = BaseLinkRecord(vehicle, type);
  action.Settings.usKeepViews = 30;
  return action;
}

// Two sound files in the program's sound folder for the time of a test.
constexpr const wchar_t* kSetupSounds[] = {L"SetupTest.wav", L"SetupTest2.wav"};

// Works against LinkTablePlugin, whose static tables take the place of a store: Store puts a
// record in before a vehicle is chosen, Saved looks one up afterwards, and written, updated and
// defaults show by which route the window handed data over.
class DlgAlarmSetupTest : public EventPaneFixture {
 protected:
  void SetUp() override {
    EventPaneFixture::SetUp();
    const CString folder = CMgrConfig::GetInstance()->GetAlarmWavFolder();
    // CreateDirectoryW fails when the folder is already there, so the flag is true only if this
    // test made it. TearDown removes the folder in that case alone.
    madeSoundFolder_ = ::CreateDirectoryW(folder, nullptr) != FALSE;
    for (const wchar_t* name : kSetupSounds) {
      // The files stay empty; the tests need their names in the sound list, not their content.
      // They exist before the window is created.
      HANDLE file = ::CreateFileW(folder + name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, file);
      ::CloseHandle(file);
    }
    CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\english");
    LinkTablePlugin::File();
    qt::FleetVehicle wanted;
    wanted.online = 1;
    // Fewer than the window's kChannels boxes, so the tests can see what happens to the channels
    // the vehicle does not have.
    wanted.channels = 4;
    vehicle_ = qt::AddFleetVehicle("setup-4ch", wanted);
    // Called after the vehicle is added and before the window is created, as ChooseVehicle later
    // looks the vehicle up in the window's tree.
    CDevCtrlMgr::GetInstance()->InvalidateLayout();
    window_ = std::make_unique<TestSetupWindow>(&main_);
    ASSERT_TRUE(window_->Create(CDlgAlarmSetup::IDD, &main_));
    window_->ShowWindow(SW_SHOW);
  }
  // A test may have closed the window already, hence the handle check. The window goes before the
  // plug-in is removed, because closing it still calls the plug-in to reload.
  void TearDown() override {
    if (window_->GetSafeHwnd() != nullptr) window_->DestroyWindow();
    window_.reset();
    CPluginAlarmMgr::GetInstance()->RemovePlugin(LinkTablePlugin::kFileName);
    const CString folder = CMgrConfig::GetInstance()->GetAlarmWavFolder();
    for (const wchar_t* name : kSetupSounds) ::DeleteFileW(folder + name);
    if (madeSoundFolder_) {
      CString made = folder;
      // The trailing backslash is cut to give a plain directory name. RemoveDirectoryW succeeds
      // only on an empty folder, so the check also shows that no file was left behind.
      made.TrimRight(L'\\');
      EXPECT_TRUE(::RemoveDirectoryW(made));
    }
    EventPaneFixture::TearDown();
  }
  // Keyed by vehicle and alarm type, so storing the same pair again replaces the earlier record.
  void Store(const DevActionInfo& action) { LinkTablePlugin::stored[LinkKey(action)] = action; }
  // Selecting the item that is already selected raises no change notice. A test that wants the
  // record read again must first select nullptr, as the loops below do.
  void ChooseVehicle() {
    CWndTree& tree = window_->GetTree();
    HTREEITEM item = CDevCtrlMgr::GetInstance()->FindTreeItem(&tree, vehicle_->GetId());
    ASSERT_NE(nullptr, item);
    tree.SelectItem(item);
    ASSERT_EQ(vehicle_->GetId(), window_->GetVehicleId());
  }
  CWnd* Item(UINT id) { return window_->GetDlgItem(id); }
  bool Checked(UINT id) { return window_->IsDlgButtonChecked(id) == BST_CHECKED; }
  // CheckDlgButton changes the box without sending BN_CLICKED, so the click is sent by hand;
  // otherwise the window would not enable the dependent fields or notice the change.
  void Check(UINT id, bool on) {
    window_->CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
    window_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)->GetSafeHwnd()));
  }
  // Setting an edit's text raises EN_CHANGE by itself, so unlike Check and ChooseType this needs
  // no notice sent by hand.
  void Type(UINT id, const wchar_t* text) { window_->SetDlgItemText(id, text); }
  CString Text(UINT id) {
    CString text;
    window_->GetDlgItemText(id, text);
    return text;
  }
  void Click(UINT id) { window_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // Takes the position in the list, not the alarm type: 0 is type 11, 1 is 39 and 2 is 40.
  // SetCurSel sends no CBN_SELCHANGE, so it follows by hand.
  void ChooseType(int index) {
    CComboBox* types = static_cast<CComboBox*>(Item(CDlgAlarmSetup::IDC_TYPE));
    types->SetCurSel(index);
    window_->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgAlarmSetup::IDC_TYPE, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(types->GetSafeHwnd()));
  }
  // Both values are seconds of the day, 0 to 86399. For example 28799 gives 28799 / 3600 = 7
  // hours, 479 % 60 = 59 minutes and 59 seconds, so 07:59:59. The date part is today's, because
  // the control takes a complete SYSTEMTIME.
  void SetTimes(int start, int end) {
    for (auto [id, seconds] : {std::pair{CDlgAlarmSetup::IDC_ARM_START, start}, std::pair{CDlgAlarmSetup::IDC_ARM_END, end}}) {
      SYSTEMTIME time = {};
      ::GetLocalTime(&time);
      time.wHour = static_cast<WORD>(seconds / 3600);
      time.wMinute = static_cast<WORD>(seconds / 60 % 60);
      time.wSecond = static_cast<WORD>(seconds % 60);
      static_cast<CDateTimeCtrl*>(Item(id))->SetTime(&time);
    }
  }
  // Points into the plug-in's table, so the result ends when that record is cleared; nullptr means
  // nothing is stored for this vehicle and type.
  const DevActionInfo* Saved(int type) {
    auto found = LinkTablePlugin::stored.find({vehicle_->GetId(), type});
    return found != LinkTablePlugin::stored.end() ? &found->second : nullptr;
  }

  CVehicleBase* vehicle_ = nullptr;
  std::unique_ptr<TestSetupWindow> window_;
  bool madeSoundFolder_ = false;
};

TEST_F(DlgAlarmSetupTest, EditingWaitsForAVehicleWhoseChannelsAreShown) {
  EXPECT_FALSE(Item(CDlgAlarmSetup::IDC_SAVE)->IsWindowEnabled());
  EXPECT_FALSE(Item(CDlgAlarmSetup::IDC_PREVIEW_CH1)->IsWindowEnabled());
  // The message reaches the handler although the button is disabled, so this shows that the
  // handler itself refuses to save without a vehicle.
  Click(CDlgAlarmSetup::IDC_SAVE);
  EXPECT_TRUE(LinkTablePlugin::written.empty());

  DevActionInfo stored = SetupRecord(vehicle_->GetId(), 11);
  stored.Settings.ucSwitches = AlarmLinkSettings::LINK_PREVIEW;
  // 0x42 is bits 1 and 6. With four channels only bit 1 has a visible box, so of all the boxes
  // just i == 1 may be checked.
  stored.Settings.uPreviewChannels = 0x42;  // channels 2 and 7
  Store(stored);
  ChooseVehicle();
  EXPECT_TRUE(Item(CDlgAlarmSetup::IDC_SAVE)->IsWindowEnabled());
  EXPECT_FALSE(window_->IsModified());
  CComboBox* types = static_cast<CComboBox*>(Item(CDlgAlarmSetup::IDC_TYPE));
  ASSERT_EQ(3, types->GetCount());
  EXPECT_EQ(11, window_->GetShownType());
  for (int i = 0; i < CDlgAlarmSetup::kChannels; ++i) {
    SCOPED_TRACE(i);
    CWnd* preview = Item(CDlgAlarmSetup::IDC_PREVIEW_CH1 + i);
    EXPECT_EQ(i < 4, preview->IsWindowVisible() != FALSE);
    EXPECT_EQ(i < 4, Item(CDlgAlarmSetup::IDC_SNAPSHOT_CH1 + i)->IsWindowVisible() != FALSE);
    EXPECT_EQ(i == 1, Checked(CDlgAlarmSetup::IDC_PREVIEW_CH1 + i));
    if (i < 4) {
      EXPECT_STREQ(vehicle_->GetChannelName(i).GetString(), Text(CDlgAlarmSetup::IDC_PREVIEW_CH1 + i).GetString());
    }
    // Snapshot channels follow their own check, which is clear.
    EXPECT_FALSE(Item(CDlgAlarmSetup::IDC_SNAPSHOT_CH1 + i)->IsWindowEnabled());
  }
  // A preview box needs both the preview check, which is set in the record, and a channel the
  // vehicle has: the fourth is enabled, the fifth is not.
  EXPECT_TRUE(Item(CDlgAlarmSetup::IDC_PREVIEW_CH1 + 3)->IsWindowEnabled());
  EXPECT_FALSE(Item(CDlgAlarmSetup::IDC_PREVIEW_CH1 + 4)->IsWindowEnabled());
}

TEST_F(DlgAlarmSetupTest, StoredValuesOutsideTheirRangesShowTheirFallbacks) {
  // The snapshot count must be 1 to 15 and falls back to 3; the interval must be 1 to 30 and falls
  // back to 5. The cases stand on and just outside both ends of each range: 15 and 30 are shown as
  // stored, 16 and 31 are not.
  struct Case {
    int16_t count, interval;
    const wchar_t* shownCount;
    const wchar_t* shownInterval;
  } cases[] = {{0, 31, L"3", L"5"}, {15, 30, L"15", L"30"}, {16, 0, L"3", L"5"}, {1, 1, L"1", L"1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    DevActionInfo stored = SetupRecord(vehicle_->GetId(), 11);
    stored.Settings.sSnapshotCount = c.count;
    stored.Settings.sSnapshotInterval = c.interval;
    Store(stored);
    // Drops the selection so that choosing the vehicle again loads the record stored just now.
    window_->GetTree().SelectItem(nullptr);
    ChooseVehicle();
    EXPECT_STREQ(c.shownCount, Text(CDlgAlarmSetup::IDC_SNAPSHOT_COUNT).GetString());
    EXPECT_STREQ(c.shownInterval, Text(CDlgAlarmSetup::IDC_SNAPSHOT_INTERVAL).GetString());
  }
}

TEST_F(DlgAlarmSetupTest, SaveRefusesValuesOutOfRangeAndStoresNothing) {
  // Each case sets one check, types one value and saves. The record time, auto-close and snapshot
  // ranges are tried with their check set, and the clear-check cases show that 11 plays or 29
  // seconds then pass. An empty play count is refused even with the sound check clear. Start and
  // end may be equal, but start may not be one second later.
  struct Case {
    const char* what;
    UINT check;  // set before saving; 0 none
    UINT edit;
    const wchar_t* typed;
    int start, end;
    const wchar_t* refusal;  // nullptr: saved
  } cases[] = {
      {"play count 0 with sound", CDlgAlarmSetup::IDC_SOUND, CDlgAlarmSetup::IDC_PLAY_COUNT, L"0", 0, 60,
       L"The play count must be between 1 and 10."},
      {"play count 10 with sound", CDlgAlarmSetup::IDC_SOUND, CDlgAlarmSetup::IDC_PLAY_COUNT, L"10", 0, 60, nullptr},
      {"play count empty", 0, CDlgAlarmSetup::IDC_PLAY_COUNT, L"", 0, 60, L"The play count must be between 1 and 10."},
      {"play count 11 without sound", 0, CDlgAlarmSetup::IDC_PLAY_COUNT, L"11", 0, 60, nullptr},
      {"recording 29 with record", CDlgAlarmSetup::IDC_RECORD, CDlgAlarmSetup::IDC_RECORD_TIME, L"29", 0, 60,
       L"The recording time must be between 30 and 1800 seconds."},
      {"recording 29 without record", 0, CDlgAlarmSetup::IDC_RECORD_TIME, L"29", 0, 60, nullptr},
      {"auto-close 4", CDlgAlarmSetup::IDC_AUTO_CLOSE, CDlgAlarmSetup::IDC_AUTO_CLOSE_TIME, L"4", 0, 60,
       L"The auto-close time must be between 5 and 1800 seconds."},
      {"snapshot count 16", CDlgAlarmSetup::IDC_SNAPSHOT, CDlgAlarmSetup::IDC_SNAPSHOT_COUNT, L"16", 0, 60,
       L"The snapshot count must be between 1 and 15."},
      {"snapshot interval 31", CDlgAlarmSetup::IDC_SNAPSHOT, CDlgAlarmSetup::IDC_SNAPSHOT_INTERVAL, L"31", 0, 60,
       L"The snapshot interval must be between 1 and 30 seconds."},
      {"start after end", 0, CDlgAlarmSetup::IDC_PLAY_COUNT, L"2", 8 * 3600, 8 * 3600 - 1,
       L"The start time must not be later than the end time."},
      {"equal times", 0, CDlgAlarmSetup::IDC_PLAY_COUNT, L"2", 8 * 3600, 8 * 3600, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window_->GetTree().SelectItem(nullptr);
    ChooseVehicle();
    // Emptied after the vehicle is chosen, so a record found by Saved can only come from the save
    // below, and not from an earlier case.
    LinkTablePlugin::stored.clear();
    window_->tips.clear();
    // Picks a sound file in advance, so the sound cases are judged by their play count and not
    // refused for a missing file.
    static_cast<CComboBox*>(Item(CDlgAlarmSetup::IDC_SOUND_FILE))->SetCurSel(0);
    if (c.check != 0) Check(c.check, true);
    Type(c.edit, c.typed);
    SetTimes(c.start, c.end);
    Click(CDlgAlarmSetup::IDC_SAVE);
    // Success is reported through the same tip as a refusal, so one entry is expected either way
    // and its text tells them apart.
    ASSERT_EQ(1u, window_->tips.size());
    if (c.refusal != nullptr) {
      EXPECT_STREQ(c.refusal, window_->tips[0].GetString());
      EXPECT_EQ(nullptr, Saved(11));
      EXPECT_TRUE(window_->IsModified());
    } else {
      EXPECT_STREQ(L"Saved successfully.", (window_->tips[0]).GetString());
      ASSERT_NE(nullptr, Saved(11));
      EXPECT_FALSE(window_->IsModified());
    }
  }
}

// 11 plays and 29 seconds are outside the ranges 1 to 10 and 30 to 1800, but with both checks
// clear they are neither refused nor pulled back into range.
TEST_F(DlgAlarmSetupTest, ValuesTypedWithTheirCheckClearAreStoredAsTyped) {
  ChooseVehicle();
  Type(CDlgAlarmSetup::IDC_PLAY_COUNT, L"11");
  Type(CDlgAlarmSetup::IDC_RECORD_TIME, L"29");
  Click(CDlgAlarmSetup::IDC_SAVE);
  ASSERT_NE(nullptr, Saved(11));
  EXPECT_EQ(11, int{Saved(11)->Settings.nSoundCount});
  EXPECT_EQ(29, int{Saved(11)->Settings.sRecordSeconds});
}

TEST_F(DlgAlarmSetupTest, SaveWritesTheShownValuesAndKeepsTheOtherBytes) {
  // The record is filled with bytes and bits the window has no control for. The final memcmp
  // covers the whole record, so losing one of them in a save makes the test fail.
  DevActionInfo original = SetupRecord(vehicle_->GetId(), 39);
  std::memset(original.Settings.ucReserve5, 0xAB, sizeof(original.Settings.ucReserve5));
  original.Settings.ucReserve1[2] = 0x5C;
  original.Settings.cStopStream = 1;
  original.Settings.uPreviewChannels = 0x41;  // channels 1 and 7: 7 is beyond the vehicle's four
  // 0x0F05 has bits 0, 2 and 8 to 11. Saving keeps just the vehicle's four channels: 0x0F05 & 0x0F
  // = 0x05.
  original.Settings.uRecordChannels = 0x0F05;
  // 0x80 belongs to none of the checks used here, and the saved record must still carry it.
  original.Settings.ucSwitches = AlarmLinkSettings::LINK_PREVIEW | AlarmLinkSettings::LINK_RECORD | 0x80;
  original.Settings.ucTalkback = 0x02;
  original.nEnable = 0;
  Store(original);
  ChooseVehicle();
  // The vehicle opens on the first type, 11, so the stored record of type 39 has to be chosen
  // before it can be edited.
  ChooseType(1);
  ASSERT_EQ(39, window_->GetShownType());
  Check(CDlgAlarmSetup::IDC_SNAPSHOT, true);
  Check(CDlgAlarmSetup::IDC_SNAPSHOT_CH1 + 2, true);
  Check(CDlgAlarmSetup::IDC_AUTO_CLOSE, true);
  Type(CDlgAlarmSetup::IDC_AUTO_CLOSE_TIME, L"1800");
  // 86399 is 23:59:59, the last second of a day that the time control can hold.
  SetTimes(0, 24 * 3600 - 1);
  Click(CDlgAlarmSetup::IDC_SAVE);

  DevActionInfo expected = original;
  // A save does not leave these as it found them: nEnable goes from 0 to 1 and cStopStream from 1
  // to 0.
  expected.nEnable = 1;
  expected.nBeginSecond = 0;
  expected.nEndSecond = 24 * 3600 - 1;
  expected.Settings.cStopStream = 0;
  expected.Settings.uPreviewChannels = 0x01;
  expected.Settings.uRecordChannels = 0x05;
  expected.Settings.uSnapshotChannels = 0x04;
  expected.Settings.usKeepViews = 1800;
  // Snapshot and auto-close (0x20) were ticked above and join the two stored links; the unknown
  // 0x80 stays.
  expected.Settings.ucSwitches = AlarmLinkSettings::LINK_PREVIEW | AlarmLinkSettings::LINK_RECORD |
                                 AlarmLinkSettings::LINK_SNAPSHOT | 0x20 | 0x80;
  ASSERT_NE(nullptr, Saved(39));
  EXPECT_EQ(0, std::memcmp(&expected, Saved(39), sizeof(expected)));
}

TEST_F(DlgAlarmSetupTest, SoundNamesMatchExactly) {
  DevActionInfo stored = SetupRecord(vehicle_->GetId(), 11);
  stored.Settings.ucSwitches = AlarmLinkSettings::LINK_SOUND;
  // Differs from the list's "SetupTest.wav" in case only. No entry is selected, and as the sound
  // link is on, the save stops to ask for a file instead of keeping or replacing the name.
  std::strcpy(stored.Settings.szSoundFile, "setuptest.wav");
  Store(stored);
  ChooseVehicle();
  EXPECT_EQ(CB_ERR, static_cast<CComboBox*>(Item(CDlgAlarmSetup::IDC_SOUND_FILE))->GetCurSel());
  Click(CDlgAlarmSetup::IDC_SAVE);
  ASSERT_EQ(1u, window_->tips.size());
  EXPECT_STREQ(L"Please choose a sound file.", (window_->tips[0]).GetString());
  EXPECT_TRUE(LinkTablePlugin::written.empty());
}

// The program folder brings its own alarm sounds, short waves the sound
// layer opens and times.
TEST(AlarmSoundsTest, TheProgramsOwnSoundsOpenInTheSoundLayer) {
  const CString folder = CString(GetModuleFolder()) + L"AlarmWav\\";
  for (const wchar_t* name : {L"alarm_beep.wav", L"alarm_two_tone.wav", L"alarm_siren.wav", L"alarm_chime.wav"}) {
    const CString path = folder + name;
    SCOPED_TRACE(CStringA(path).GetString());
    MCI_OPEN_PARMSW open = {};
    // No device type is given, so MCI picks the driver from the file's extension.
    open.lpstrElementName = path;
    ASSERT_EQ(0u, mciSendCommandW(0, MCI_OPEN, MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)));
    MCI_STATUS_PARMS length = {};
    length.dwItem = MCI_STATUS_LENGTH;
    EXPECT_EQ(0u, mciSendCommandW(open.wDeviceID, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&length)));
    // The length is read in the device's default time format, milliseconds for wave files, so the
    // limits are 0.5 and 3 seconds.
    EXPECT_GT(length.dwReturn, 500u) << "half a second or more";
    EXPECT_LT(length.dwReturn, 3000u);
    // An opened device stays open until it is closed by its ID, so each one is closed before the
    // next sound.
    mciSendCommandW(open.wDeviceID, MCI_CLOSE, 0, 0);
  }
}

TEST_F(DlgAlarmSetupTest, ChangingTheTypeAsksHandsOverAndShowsTheNewType) {
  DevActionInfo other = SetupRecord(vehicle_->GetId(), 40);
  other.Settings.sRecordSeconds = 900;
  Store(other);
  ChooseVehicle();
  Type(CDlgAlarmSetup::IDC_RECORD_TIME, L"120");
  ASSERT_TRUE(window_->IsModified());
  // Cancel here means "do not save", not "stay": the edit goes to the plug-in as an update and not
  // as a write, and the window moves on to type 40.
  window_->answer = IDCANCEL;
  ChooseType(2);
  ASSERT_EQ(1u, window_->tips.size());
  EXPECT_STREQ(L"The settings have been changed. Save them?", (window_->tips[0]).GetString());
  EXPECT_TRUE(LinkTablePlugin::written.empty());
  ASSERT_EQ(1u, LinkTablePlugin::updated.size());
  EXPECT_EQ(11, int{LinkTablePlugin::updated[0].nAlarmType});
  EXPECT_EQ(120, int{LinkTablePlugin::updated[0].Settings.sRecordSeconds});
  // The 900 stored for type 40 is shown, so the 120 typed for type 11 has not leaked into it.
  EXPECT_EQ(40, window_->GetShownType());
  EXPECT_STREQ(L"900", (Text(CDlgAlarmSetup::IDC_RECORD_TIME)).GetString());

  // OK saves the shown type before the next one is shown.
  Type(CDlgAlarmSetup::IDC_RECORD_TIME, L"300");
  // With OK the 300 typed for type 40 is written under 40 before index 0 brings back type 11.
  window_->answer = IDOK;
  ChooseType(0);
  ASSERT_NE(nullptr, Saved(40));
  EXPECT_EQ(300, int{Saved(40)->Settings.sRecordSeconds});
  EXPECT_EQ(11, window_->GetShownType());
}

TEST_F(DlgAlarmSetupTest, ARefusedValueKeepsTheShownType) {
  ChooseVehicle();
  Check(CDlgAlarmSetup::IDC_RECORD, true);
  // 5 is below the 30 seconds required while recording is checked. The value is refused before it
  // is handed over, so the list goes back to index 0 and the typed text stays for correction.
  Type(CDlgAlarmSetup::IDC_RECORD_TIME, L"5");
  window_->answer = IDCANCEL;
  ChooseType(1);
  EXPECT_EQ(11, window_->GetShownType());
  EXPECT_EQ(0, static_cast<CComboBox*>(Item(CDlgAlarmSetup::IDC_TYPE))->GetCurSel());
  EXPECT_STREQ(L"5", (Text(CDlgAlarmSetup::IDC_RECORD_TIME)).GetString());
  EXPECT_TRUE(LinkTablePlugin::updated.empty());
}

TEST_F(DlgAlarmSetupTest, SaveAndCopyWritesOneRecordPerPickedVehicle) {
  ChooseVehicle();
  // picked is still empty: the choice is confirmed with no vehicle, so nothing is written and no
  // success is reported.
  Click(CDlgAlarmSetup::IDC_SAVE_COPY);
  EXPECT_TRUE(LinkTablePlugin::written.empty());
  EXPECT_TRUE(window_->tips.empty());
  window_->picked = {501, 502, 503};
  Type(CDlgAlarmSetup::IDC_PLAY_COUNT, L"7");
  Click(CDlgAlarmSetup::IDC_SAVE_COPY);
  ASSERT_EQ(3u, LinkTablePlugin::written.size());
  for (int i = 0; i < 3; ++i) {
    // The shown settings are repeated with only the vehicle changed, in the order the vehicles
    // were picked.
    EXPECT_EQ(501 + i, int{LinkTablePlugin::written[i].nVehicleId});
    EXPECT_EQ(11, int{LinkTablePlugin::written[i].nAlarmType});
    EXPECT_EQ(7, int{LinkTablePlugin::written[i].Settings.nSoundCount});
  }
  EXPECT_FALSE(window_->IsModified());
  // One tip for the whole copy, not one per vehicle.
  EXPECT_EQ(1u, window_->tips.size());
}

TEST_F(DlgAlarmSetupTest, DefaultsAreSetAndLoadedForTheSelectedType) {
  ChooseVehicle();
  Type(CDlgAlarmSetup::IDC_PLAY_COUNT, L"9");
  Click(CDlgAlarmSetup::IDC_SET_DEFAULT);
  // The default goes to its own table, keyed by type alone. It writes no vehicle record and shows
  // no tip.
  ASSERT_EQ(1u, LinkTablePlugin::defaults.count(11));
  EXPECT_EQ(9, int{LinkTablePlugin::defaults[11].Settings.nSoundCount});
  EXPECT_TRUE(window_->tips.empty());
  EXPECT_TRUE(LinkTablePlugin::written.empty());

  // Overwrites the 9, so that seeing it again below proves it was loaded from the default.
  Type(CDlgAlarmSetup::IDC_PLAY_COUNT, L"1");
  Click(CDlgAlarmSetup::IDC_LOAD_DEFAULT);
  EXPECT_STREQ(L"9", (Text(CDlgAlarmSetup::IDC_PLAY_COUNT)).GetString());
  // Loaded defaults are only shown. They count as an unsaved change until the user saves them for
  // the vehicle.
  EXPECT_TRUE(window_->IsModified());
  EXPECT_TRUE(LinkTablePlugin::written.empty());
}

TEST_F(DlgAlarmSetupTest, ClosingAModifiedLinkageAsksFirst) {
  // Cancel keeps the window open, No closes without saving, and Yes saves and then closes.
  struct Case {
    int answer;
    bool closed;
    bool saved;
  } cases[] = {{IDCANCEL, false, false}, {IDNO, true, false}, {IDYES, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each case needs its own window, since two of the answers end it, and a fresh one also starts
    // with empty tips and ended false.
    if (window_->GetSafeHwnd() != nullptr) window_->DestroyWindow();
    window_ = std::make_unique<TestSetupWindow>(&main_);
    ASSERT_TRUE(window_->Create(CDlgAlarmSetup::IDD, &main_));
    LinkTablePlugin::stored.clear();
    ChooseVehicle();
    Type(CDlgAlarmSetup::IDC_PLAY_COUNT, L"4");
    window_->answer = c.answer;
    // Counted from here to the end of the case, so it covers both a close by the message and the
    // DestroyWindow further down. One reload is expected whichever way the window goes.
    const int reloads = LinkTablePlugin::reloads;
    window_->SendMessage(WM_CLOSE);
    qt::PumpUntilIdle();
    ASSERT_EQ(1u, window_->tips.size());
    EXPECT_EQ(c.saved, Saved(11) != nullptr);
    EXPECT_EQ(c.closed, window_->ended);
    // Every plug-in drops what was handed over and not saved.
    if (window_->GetSafeHwnd() != nullptr) window_->DestroyWindow();
    EXPECT_EQ(reloads + 1, LinkTablePlugin::reloads);
  }
}

}  // namespace
