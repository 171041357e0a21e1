/*
 * Checks the settings store against real files in a program folder and a data folder, comparing
 * what the getters answer with what the files hold. OpenStoreWith starts from a given config text,
 * OpenStore from whatever the test has left on disk. The tests tell apart values remembered from
 * their first read, members that keep initial values until their load call, and lists read anew
 * from the file. Where a value must be proved to come from disk, the test resets m_store and opens
 * it again.
 */
#include "ConfigSelvoINI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "ConfigStoreFixture.h"

namespace {

// ---- Folder choice ----

TEST_F(ConfigStoreTest, WritableProgramFolderHoldsTheFilesAndLosesTheProbe) {
  CConfigSelvoINI& store = OpenStoreWith("[CONFIG]\r\nDirPort=7000\r\n");

  EXPECT_EQ(std::wstring(store.GetConfigIniPath()), Folder(ProgramNative()) + L"config.ini");
  // The store tries out write access with an entry of this name, which must not stay behind in the
  // file.
  EXPECT_EQ(ReadText(ProgramNative() / "config.ini").find("CheckIniFileWritable"), std::string::npos);
  EXPECT_EQ(store.GetDirPort(), 7000);
}

TEST_F(ConfigStoreTest, ProgramFolderWithoutConfigFallsBackToTheDataFolder) {
  WriteText(DataNative() / "ver.ini", "[FILE_VERSION]\r\nLUMBO=7.3.2\r\n");
  CConfigSelvoINI& store = OpenStore();

  store.SetDirPort(7001);
  store.SetAlarmShield(L"4,5");

  EXPECT_EQ(std::wstring(store.GetConfigIniPath()), Folder(DataNative()) + L"config.ini");
  EXPECT_EQ(FileValue(DataNative() / "config.ini", L"CONFIG", L"DirPort"), L"7001");
  EXPECT_EQ(FileValue(DataNative() / "app.ini", L"Alarm", L"Shield"), L"4,5");
  EXPECT_EQ(std::wstring(store.GetFileVersion()), L"7.3.2");
  // Falling back must not leave a config file here, or a later start would find it and choose this
  // folder instead.
  EXPECT_FALSE(std::filesystem::exists(ProgramNative() / "config.ini"));
}

TEST_F(ConfigStoreTest, UnwritableProgramConfigFallsBackToTheDataFolder) {
  // A folder in place of the file: the probe write fails whoever runs the test.
  std::filesystem::create_directories(ProgramNative() / "config.ini");
  CConfigSelvoINI& store = OpenStore();

  EXPECT_EQ(std::wstring(store.GetConfigIniPath()), Folder(DataNative()) + L"config.ini");
}

TEST_F(ConfigStoreTest, FilesTheStoreCreatesAreOwnerOnly) {
  CConfigSelvoINI& store = OpenStore();
  store.SetVekLoginName(L"admin");
  store.SetAlarmShield(L"1");
  // This switch goes to the app.ini of the program folder, so three separate files are created
  // before the modes are compared.
  store.SetNoGpsAlarm(1);

  EXPECT_EQ(Mode(DataNative() / "config.ini"), 0600u);
  EXPECT_EQ(Mode(DataNative() / "app.ini"), 0600u);
  EXPECT_EQ(Mode(ProgramNative() / "app.ini"), 0600u);
  // Writing again to an existing file must not loosen its mode.
  store.SetDirPort(6606);
  EXPECT_EQ(Mode(DataNative() / "config.ini"), 0600u);
}

TEST_F(ConfigStoreTest, MissingConfigServesSetValuesAndReadsOnceAWriteCreatedIt) {
  CConfigSelvoINI& store = OpenStore();
  EXPECT_EQ(store.GetLeftWidth(), 245);
  // Reading a default while the file is missing must not create it; only the setter below does.
  EXPECT_FALSE(std::filesystem::exists(DataNative() / "config.ini"));

  store.SetLeftWidth(300);

  EXPECT_EQ(store.GetLeftWidth(), 300);
  EXPECT_EQ(store.GetPaneViewMax(), 4);
  // Once the file exists, the first read of an unset key stores its default there, here 4.
  EXPECT_EQ(FileValue(DataNative() / "config.ini", L"CLIENT_LAYOUT", L"PANE_VIEW_MAX"), L"4");
}

TEST_F(ConfigStoreTest, FirstReadWritesTheDefaultAndLaterReadsComeFromMemory) {
  CConfigSelvoINI& store = OpenStoreWith("[CONFIG]\r\n");
  EXPECT_EQ(store.GetLeftWidth(), 245);
  EXPECT_EQ(FileValue(ProgramNative() / "config.ini", L"UI", L"LeftWidth"), L"245");

  // Changes the file behind the store's back. The getter still answers 245, which shows that it
  // does not read the file again.
  WritePrivateProfileStringW(L"UI", L"LeftWidth", L"500", (ProgramNative() / "config.ini").wstring().c_str());
  EXPECT_EQ(store.GetLeftWidth(), 245);
}

// ---- Cached and checked options ----

struct CheckedOption {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  const char* section;
  const char* key;
  // The raw text as it stands in the file, which the test expects to find there unchanged.
  const char* text;
  // A function object, so that a row can hold either a pointer to a getter or a lambda that goes
  // through ConfigSelvoINIPeer.
  std::function<int(CConfigSelvoINI&)> read;
  int expected;
};

class CheckedOptionTest : public ConfigStoreTest, public ::testing::WithParamInterface<CheckedOption> {};

// Runs the five load groups that fill the member options from the file. Tests that skip it see
// initial values for options such as the polling interval.
void LoadAfterLogin(CConfigSelvoINI& store) {
  store.LoadMapOptions();
  store.LoadViewOptions();
  store.LoadMainStreamOptions();
  store.LoadLimitOptions();
  store.LoadPreviewCoverOptions();
}

// The correction happens in memory only: with DELAYMAXSEC=25 the getter answers 20, yet the file
// must still say 25.
TEST_P(CheckedOptionTest, LoadsClampTheMemberAndKeepTheFileText) {
  const CheckedOption& option = GetParam();
  const std::string content = std::string("[") + option.section + "]\r\n" + option.key + "=" + option.text + "\r\n";
  CConfigSelvoINI& store = OpenStoreWith(content);
  LoadAfterLogin(store);

  EXPECT_EQ(option.read(store), option.expected);
  // Widened one character at a time, which is enough because the table holds plain ASCII.
  const std::wstring section(option.section, option.section + strlen(option.section));
  const std::wstring key(option.key, option.key + strlen(option.key));
  const std::wstring text(option.text, option.text + strlen(option.text));
  EXPECT_EQ(FileValue(ProgramNative() / "config.ini", section.c_str(), key.c_str()), text);
}

// The replacement for an out-of-range value is not simply the nearest bound: DELAYMAXSEC gives 20
// for both 25 and 2, and ALARMCOUNT drops from 2001 to 1000. Rows with a value in range, such as 5
// for DELAYMINSEC, show that valid text passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Options, CheckedOptionTest,
    ::testing::Values(
        CheckedOption{"DelayMinBelow", "CONFIG", "DELAYMINSEC", "1", &CConfigSelvoINI::GetDelayMinSec, 2},
        CheckedOption{"DelayMinInRange", "CONFIG", "DELAYMINSEC", "5", &CConfigSelvoINI::GetDelayMinSec, 5},
        CheckedOption{"DelayMaxAbove", "CONFIG", "DELAYMAXSEC", "25", &CConfigSelvoINI::GetDelayMaxSec, 20},
        CheckedOption{"DelayMaxBelow", "CONFIG", "DELAYMAXSEC", "2", &CConfigSelvoINI::GetDelayMaxSec, 20},
        CheckedOption{"InputTimeoutNegative", "CONFIG", "InputTimeout", "-5",
                      [](CConfigSelvoINI& s) { return ConfigSelvoINIPeer::InputTimeout(s); }, 30000},
        CheckedOption{"InputTimeoutInRange", "CONFIG", "InputTimeout", "60000",
                      [](CConfigSelvoINI& s) { return ConfigSelvoINIPeer::InputTimeout(s); }, 60000},
        CheckedOption{"AlarmCloseZero", "CONFIG", "ALARMCOLSESEC", "0",
                      [](CConfigSelvoINI& s) { return ConfigSelvoINIPeer::AlarmCloseSec(s); }, 1},
        CheckedOption{"PollingBelow", "CONFIG", "POLLING", "10", &CConfigSelvoINI::GetPolling, 30},
        CheckedOption{"ViewSizeAbove", "CONFIG", "VIEWSIZE", "5", &CConfigSelvoINI::GetViewSize, 0},
        CheckedOption{"AlarmCountAbove", "CONFIG", "ALARMCOUNT", "2001", &CConfigSelvoINI::GetAlarmCount, 1000},
        CheckedOption{"BestViewNumNine", "VIEW_WND", "ShowBestViewNum", "9", &CConfigSelvoINI::GetShowBestViewNum,
                      4},
        CheckedOption{"BestViewNumSix", "VIEW_WND", "ShowBestViewNum", "6", &CConfigSelvoINI::GetShowBestViewNum,
                      6},
        CheckedOption{"MapTypeFromMapSection", "MAP", "MAPTYPE", "12", &CConfigSelvoINI::GetMapType, 12}),
    [](const ::testing::TestParamInfo<CheckedOption>& info) { return std::string(info.param.name); });

TEST_F(ConfigStoreTest, MembersHoldTheirInitialValuesUntilTheLoginLoads) {
  CConfigSelvoINI& store = OpenStoreWith("[CONFIG]\r\nPOLLING=100\r\nPREVIDEOCOVER=0\r\n");

  // The file already says 100 and 0, but these members keep 30 and 1 until their load calls have
  // run.
  EXPECT_EQ(store.GetPolling(), 30);
  EXPECT_EQ(store.GetPreVideoCover(), 1);
  EXPECT_EQ(store.GetGpsFix(), 1);  // the map group loads with the folder choice
  LoadAfterLogin(store);
  EXPECT_EQ(store.GetPolling(), 100);
  EXPECT_EQ(store.GetPreVideoCover(), 0);
}

TEST_F(ConfigStoreTest, FreshFileGainsEveryMemberKeyWithItsDefault) {
  CConfigSelvoINI& store = OpenStoreWith("");
  LoadAfterLogin(store);

  const auto config = ProgramNative() / "config.ini";
  // The key is spelled this way in the file; a corrected spelling would no longer find values
  // already saved.
  EXPECT_EQ(FileValue(config, L"CONFIG", L"ALARMCOLSESEC"), L"1");
  EXPECT_EQ(FileValue(config, L"CONFIG", L"ALARMCOUNT"), L"1000");
  EXPECT_EQ(FileValue(config, L"CONFIG", L"InputTimeout"), L"30000");
  // A missing key gives 8, whereas text out of range gives 20 in the table above.
  EXPECT_EQ(FileValue(config, L"CONFIG", L"DELAYMAXSEC"), L"8");
  EXPECT_EQ(FileValue(config, L"MAP", L"VEHICOUNT"), L"3");
}

TEST_F(ConfigStoreTest, MemberSettersUpdateMemoryAndFile) {
  CConfigSelvoINI& store = OpenStoreWith("[CONFIG]\r\nDBCLKMAINSTREAM=1\r\n");
  LoadAfterLogin(store);

  store.SetDragMainStream(1);
  store.SetLayoutViewMode(9);
  // The first argument is the tip and the second the cover, as the last two checks show.
  store.SetPreviewCoverOptions(0, 1);

  const auto config = ProgramNative() / "config.ini";
  EXPECT_EQ(FileValue(config, L"CONFIG", L"DRAGMAINSTREAM"), L"1");
  // Setting the drag option must leave the neighbouring double-click option as it was.
  EXPECT_EQ(FileValue(config, L"CONFIG", L"DBCLKMAINSTREAM"), L"1");
  EXPECT_EQ(store.GetDragMainStream(), 1);
  // The layout's view mode and the general one are separate settings: the 9 goes to the
  // CLIENT_LAYOUT section while GetViewMode stays at 0.
  EXPECT_EQ(store.GetViewMode(), 0);
  EXPECT_EQ(FileValue(config, L"CLIENT_LAYOUT", L"VIEWMODE"), L"9");
  EXPECT_EQ(store.GetPreVideoCoverTip(), 0);
  EXPECT_EQ(FileValue(config, L"CONFIG", L"PREVIDEOCOVER"), L"1");
}

// The first read fixes the answer. The setter still reaches the file, which then says 10, but the
// getter keeps returning 48.
TEST_F(ConfigStoreTest, OncePerProcessGetterKeepsItsFirstValue) {
  CConfigSelvoINI& store = OpenStoreWith("[CONFIG]\r\nDevLostTime=48\r\n");
  EXPECT_EQ(store.GetDevLostTime(), 48);

  store.SetDevLostTime(10);

  EXPECT_EQ(FileValue(ProgramNative() / "config.ini", L"CONFIG", L"DevLostTime"), L"10");
  EXPECT_EQ(store.GetDevLostTime(), 48);
}

// ---- Compound values ----

TEST_F(ConfigStoreTest, HotKeyReadsFourNumbersOrNothing) {
  // The first entry has the four numbers a hot key needs, the second only two; 4099, asked for
  // below, has no entry.
  CConfigSelvoINI& store = OpenStoreWith("[HOTKEY]\r\nHOTKEY_4097=1_0_65_3\r\nHOTKEY_4098=1_0\r\n");
  int flag1 = -1, flag2 = -1;
  WORD key = 0xFFFF, modifiers = 0xFFFF;

  ASSERT_TRUE(store.GetHotKey(4097, &flag1, &flag2, &key, &modifiers));
  EXPECT_EQ(flag1, 1);
  EXPECT_EQ(flag2, 0);
  EXPECT_EQ(key, 65);
  EXPECT_EQ(modifiers, 3);

  // Set to a marker value again, so the checks at the end prove that failed reads leave the
  // outputs untouched.
  key = modifiers = 0xFFFF;
  EXPECT_FALSE(store.GetHotKey(4098, &flag1, &flag2, &key, &modifiers));
  EXPECT_FALSE(store.GetHotKey(4099, &flag1, &flag2, &key, &modifiers));
  EXPECT_EQ(key, 0xFFFF);
  EXPECT_EQ(modifiers, 0xFFFF);
}

TEST_F(ConfigStoreTest, SetHotKeyReducesTheFlags) {
  CConfigSelvoINI& store = OpenStoreWith("");
  // The first flag of 5 is stored as 1; the key and modifier numbers are written as given.
  store.SetHotKey(5, 5, 0, 65, 3);
  EXPECT_EQ(FileValue(ProgramNative() / "config.ini", L"HOTKEY", L"HOTKEY_5"), L"1_0_65_3");
}

TEST_F(ConfigStoreTest, PopAlarmSplitsAtCommas) {
  CConfigSelvoINI& store = OpenStoreWith("[CUSTOM]\r\nPOP_ALARM=35,36\r\n");
  // The items stay text and keep their order.
  EXPECT_EQ(store.GetPopAlarm(), (std::vector<std::wstring>{L"35", L"36"}));
}

TEST_F(ConfigStoreTest, MissingTalkBackSectionGetsItsDefaults) {
  CConfigSelvoINI& store = OpenStoreWith("");
  EXPECT_EQ(std::wstring(store.GetZephTalkBackPort()), L"12030");
  EXPECT_EQ(std::wstring(store.GetZephTalkBackBaudRate()), L"115200");
  // Reading the missing port both serves the default and writes it to the file.
  EXPECT_EQ(FileValue(ProgramNative() / "config.ini", L"ZephTALKBACK", L"Port"), L"12030");
}

// ---- The talk-back password ----

TEST_F(ConfigStoreTest, TalkBackPasswordIsSealedInTheFile) {
  CConfigSelvoINI& store = OpenStoreWith("");
  // The non-ASCII letter makes the password depend on the UTF-8 conversion in both directions.
  ASSERT_TRUE(store.SetZephTalkBackMSPsw(L"pa55-wörd"));

  const std::wstring stored = FileValue(ProgramNative() / "config.ini", L"ZephTALKBACK", L"MSPsw");
  EXPECT_EQ(stored.rfind(L"ENC1:", 0), 0u);
  EXPECT_EQ(stored.find(L"pa55"), std::wstring::npos);
  EXPECT_EQ(std::wstring(store.GetZephTalkBackMSPsw()), L"pa55-wörd");
  // The key file is kept in the data folder, although the config file in this test is in the
  // program folder.
  EXPECT_EQ(Mode(DataNative() / "config.key"), 0600u);

  // Dropping the store discards what it holds in memory, so the next read has to open the sealed
  // text with the key saved on disk.
  m_store.reset();
  EXPECT_EQ(std::wstring(OpenStore().GetZephTalkBackMSPsw()), L"pa55-wörd");
}

TEST_F(ConfigStoreTest, LegacyPlainPasswordIsReadAndSealed) {
  CConfigSelvoINI& store = OpenStoreWith("[ZephTALKBACK]\r\nMSPsw=old-secret\r\n");

  // Reading is what upgrades the file: the call returns the plain password and leaves a sealed one
  // in its place. The second read must agree after that change.
  EXPECT_EQ(std::wstring(store.GetZephTalkBackMSPsw()), L"old-secret");
  EXPECT_EQ(FileValue(ProgramNative() / "config.ini", L"ZephTALKBACK", L"MSPsw").rfind(L"ENC1:", 0), 0u);
  EXPECT_EQ(std::wstring(store.GetZephTalkBackMSPsw()), L"old-secret");
}

TEST_F(ConfigStoreTest, AlteredOrForeignSealedPasswordReadsEmpty) {
  CConfigSelvoINI& store = OpenStoreWith("");
  ASSERT_TRUE(store.SetZephTalkBackMSPsw(L"secret"));
  std::wstring stored = FileValue(ProgramNative() / "config.ini", L"ZephTALKBACK", L"MSPsw");
  // The store is closed before its file is edited, so the next one starts from the altered text.
  m_store.reset();

  // A character in the middle of the text: the last ones may only hold padding bits.
  wchar_t& middle = stored[stored.size() / 2];
  // Swapping in another base64 letter keeps the text decodable, so the refusal must come from the
  // tag check. For "secret" the sealed text has 5 + 48 = 53 characters, and index 26 falls within
  // the cipher text.
  middle = middle == L'A' ? L'B' : L'A';
  WritePrivateProfileStringW(L"ZephTALKBACK", L"MSPsw", stored.c_str(),
                             (ProgramNative() / "config.ini").wstring().c_str());
  EXPECT_EQ(std::wstring(OpenStore().GetZephTalkBackMSPsw()), L"");

  m_store.reset();
  // Without its key file a sealed password cannot be opened, and the getter must answer with empty
  // text, not the sealed form.
  std::filesystem::remove(DataNative() / "config.key");
  EXPECT_EQ(std::wstring(OpenStore().GetZephTalkBackMSPsw()), L"");
}

// ---- Program-folder files ----

TEST_F(ConfigStoreTest, MissingUIStyleAnswersOneAndIsNotCreated) {
  CConfigSelvoINI& store = OpenStoreWith("");
  EXPECT_EQ(store.GetUIStyle(), 1);
  EXPECT_EQ(store.GetUITemplet(), 1);
  // Unlike config.ini, this file does not gain defaults from being read.
  EXPECT_FALSE(std::filesystem::exists(ProgramNative() / "UIStyle.ini"));
}

TEST_F(ConfigStoreTest, MapTypeListFollowsTheSections) {
  // Sections are numbered from 0 up to COUNT - 1, while VALUE carries the map type itself: MAP_1
  // stands for type 11. MAP_2 has no caption and must still be listed, with an empty name.
  WriteText(ProgramNative() / "MapType.ini",
            "[CONFIG]\r\nCOUNT=3\r\n[MAP_0]\r\nVALUE=0\r\nCaption_0=Grid\r\n[MAP_1]\r\nVALUE=11\r\n"
            "Caption_0=Tiles\r\n[MAP_2]\r\nVALUE=12\r\n");
  CConfigSelvoINI& store = OpenStoreWith("");

  const auto list = store.GetMapTypeList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].first, 0);
  EXPECT_EQ(std::wstring(list[0].second), L"Grid");
  EXPECT_EQ(list[1].first, 11);
  EXPECT_EQ(list[2].first, 12);
  EXPECT_EQ(std::wstring(list[2].second), L"");

  // The same store has to notice the new count, so the list cannot be remembered from the first
  // call.
  WriteText(ProgramNative() / "MapType.ini", "[CONFIG]\r\nCOUNT=0\r\n");
  EXPECT_TRUE(store.GetMapTypeList().empty());
}

TEST_F(ConfigStoreTest, NoGpsSwitchLivesInTheProgramFolderEvenWhenConfigFallsBack) {
  // There is no config.ini in the program folder, so the general settings fall back to the data
  // folder while this switch does not follow them.
  CConfigSelvoINI& store = OpenStore();
  store.SetNoGpsAlarm(1);

  EXPECT_EQ(FileValue(ProgramNative() / "app.ini", L"NO_ALARM", L"NO_GPS"), L"1");
  EXPECT_EQ(store.GetNoGpsAlarm(), 1);
}

TEST_F(ConfigStoreTest, ImportFillsOnlyEmptyKeys) {
  const auto old = m_root / "old.ini";
  WriteText(old,
            "[CONFIG]\r\nVIDEO_COLSE_UPDATE=1\r\nVIDEO_COLSE=30\r\nDirPort=7000\r\nWebGIS=maps.local\r\n"
            "[UI]\r\nLeftWidth=300\r\n");
  // DirPort has a value and must win over the old 7000; WebGIS is present but empty, so it is
  // filled; LeftWidth is absent and is filled too.
  CConfigSelvoINI& store = OpenStoreWith("[CONFIG]\r\nDirPort=6605\r\nWebGIS=\r\n");

  store.ImportOldConfig(old.wstring().c_str());

  EXPECT_EQ(store.GetVideoClose(), 30);
  EXPECT_EQ(store.GetDirPort(), 6605);
  EXPECT_EQ(std::wstring(store.GetWebGIS()), L"maps.local");
  EXPECT_EQ(store.GetLeftWidth(), 300);
}

// ---- Save folders ----

TEST_F(ConfigStoreTest, UnusableDownloadFolderFallsBackToTheProgramDrive) {
  const auto storage = m_root / "drives";
  ::setenv("QORVI_STORAGE_ROOT", storage.c_str(), 1);
  // Under this storage root, drive D: is the subfolder d, so the D: paths below stay inside the
  // test's own folder.
  std::filesystem::create_directories(storage / "d" / "prog");
  // Built by hand instead of through OpenStore because the program folder must lie on drive D:.
  m_store = std::make_unique<CConfigSelvoINI>();
  m_store->SetFolder(Folder(DataNative()).c_str(), L"D:\\prog\\");

  // The fallback path takes its drive from the program folder, and asking for it also creates the
  // folder.
  EXPECT_EQ(std::wstring(m_store->GetDownPath()), L"D:\\GPS_DOWNLOAD\\DOWNLOAD_FILE\\");
  EXPECT_TRUE(std::filesystem::is_directory(storage / "d" / "GPS_DOWNLOAD" / "DOWNLOAD_FILE"));

  const std::wstring chosen = Folder(m_root / "captures");
  // Setting a folder creates it, and the getter returns the path exactly as given.
  m_store->SetImgPath(chosen.c_str());
  EXPECT_EQ(std::wstring(m_store->GetImgPath()), chosen);
  EXPECT_TRUE(std::filesystem::is_directory(m_root / "captures"));
  ::unsetenv("QORVI_STORAGE_ROOT");
}

// ---- Threads ----

TEST_F(ConfigStoreTest, ReadersAndWritersOnSeveralThreads) {
  CConfigSelvoINI& store = OpenStoreWith("");
  LoadAfterLogin(store);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop variable moves on while the threads
    // run; the store is shared by reference.
    threads.emplace_back([&store, t] {
      for (int i = 0; i < 10; ++i) {
        // The four threads fight over this one key, while the driver entries below differ by
        // thread, from V0 to V3.
        store.SetViewMode(i % 2);
        store.SetDriverInfo(L"V" + CString(std::to_wstring(t)), L"name", L"phone");
        // Another thread may have written in between, so only the lower bound can be checked.
        EXPECT_GE(store.GetViewMode(), 0);
        EXPECT_EQ(store.IsShowAdasAlarm(), 0);
        EXPECT_EQ(store.GetOsdColor(), 2263842);
      }
    });
  }
  // Joined before the final read, so that the writes have finished and the store outlives its
  // users.
  for (std::thread& thread : threads) thread.join();

  CString name, phone;
  // One thread's entry must survive the writes the others made to the same store.
  EXPECT_TRUE(store.GetDriverInfo(L"V3", name, phone));
  EXPECT_EQ(std::wstring(phone), L"phone");
}

}  // namespace
