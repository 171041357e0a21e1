#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DevActionInfo.h"
#include "DlgPaneVehicleAlarm.h"
#include "GpsRecords.h"
#include "LangMgr.h"
#include "MgrConfig.h"
#include "PluginAlarmEntity.h"
#include "PluginAlarmMgr.h"
#include "qw/Paths.h"
#include "qt/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// The built sample alarm plug-in of one form ("Sample", "Bare", "NoInit").
fs::path BuiltPlugin(const std::string& form) {
  return fs::path(ALARM_PLUGIN_DIR) / ("libpluginalarm_" + form) / ("libpluginalarm_" + form + ".so");
}

CString Wide(const fs::path& path) { return CString(qw::Utf8ToWide(path.string()).c_str()); }

bool IsLoaded(const fs::path& path) { return GetModuleHandleW(Wide(path)) != nullptr; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The calls a loaded sample plug-in has recorded.
std::string RecordedCalls(HMODULE module) {
  using CallsExport = const char* (*)();
  auto calls = reinterpret_cast<CallsExport>(reinterpret_cast<void (*)()>(GetProcAddress(module, "SampleAlarmCalls")));
  return calls != nullptr ? calls() : "";
}

std::string RecordedCalls(const CPluginAlarmEntity* plugin) { return RecordedCalls(plugin->GetModule()); }

// The calls recorded by the loaded library of that file.
std::string RecordedCalls(const fs::path& loaded) { return RecordedCalls(GetModuleHandleW(Wide(loaded))); }

// An alarm record of the given type and the part of it the plug-ins are shown.
struct Alarm {
  explicit Alarm(int16_t type) { record.sAlarmType = type; }
  const void* Info() const { return reinterpret_cast<const char*>(&record) + 32; }
  _GPSVehicleAlarm record{};
};

// An alarm plug-in folder in a fresh temporary folder; sub-folders get copies
// of the built plug-ins, so each copy is a library of its own.
class AlarmFolder {
 public:
  AlarmFolder() {
    root_ = qt::MakeScratchFolder("qvalarms");
  }
  ~AlarmFolder() { fs::remove_all(root_); }

  fs::path AddPlugin(const std::string& folder, const std::string& form, const std::string& file) {
    fs::create_directories(root_ / folder);
    fs::copy_file(BuiltPlugin(form), root_ / folder / file);
    return root_ / folder / file;
  }
  void AddFile(const std::string& name) { std::ofstream(root_ / name) << "x"; }
  void AddFolder(const std::string& name) { fs::create_directories(root_ / name); }
  // With the trailing separator the registry expects.
  CString Path() const { return Wide(root_) + L"\\"; }

 private:
  fs::path root_;
};

// The registry keeps the plug-ins until it is torn down; a second handle
// keeps a library, and its record of calls, readable afterwards.
class KeptLibrary {
 public:
  explicit KeptLibrary(const CPluginAlarmEntity* plugin) : module_(LoadLibraryW(plugin->GetPath())) {}
  ~KeptLibrary() { FreeLibrary(module_); }
  std::string Calls() const { return RecordedCalls(module_); }

 private:
  HMODULE module_;
};

TEST(PluginAlarmEntityTest, LoadOutcomes) {
  const struct {
    std::string form;
    int result;
    bool formats;
  } cases[] = {{"Sample", 0, true}, {"Bare", 0, false}, {"NoInit", 1, false}, {"Missing", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    CPluginAlarmEntity plugin;
    EXPECT_EQ(plugin.LoadPlugin(Wide(BuiltPlugin(c.form))), c.result);
    EXPECT_EQ(plugin.PA_Initialize != nullptr, c.result == 0);
    EXPECT_EQ(plugin.PA_FormatAlarmString != nullptr, c.formats);
    EXPECT_EQ(plugin.PA_AlarmPicUpload != nullptr, c.formats);
    EXPECT_EQ(IsLoaded(BuiltPlugin(c.form)), c.result == 0) << "a refused library is freed again";
    plugin.Unload();
    EXPECT_EQ(plugin.PA_Initialize, nullptr);
    EXPECT_FALSE(IsLoaded(BuiltPlugin(c.form)));
  }
}

// Only sub-folders "libpluginalarm_*" are searched, and in them only files
// "libpluginalarm_*.dll" that load and export PA_Initialize are kept.
TEST(PluginAlarmMgrTest, ScanKeepsTheLoadablePluginsOfThePluginFolders) {
  AlarmFolder folder;
  folder.AddFile("libpluginalarm_loose.so");
  folder.AddPlugin("libpluginalarm_one", "Sample", "libpluginalarm_one.so");
  folder.AddPlugin("libpluginalarm_two", "NoInit", "libpluginalarm_two.so");
  folder.AddPlugin("libpluginalarm_two", "Bare", "other_two.so");
  folder.AddPlugin("other_three", "Sample", "libpluginalarm_three.so");
  folder.AddFolder("libpluginalarm_one/libpluginalarm_dir.so");
  CPluginAlarmMgr registry;
  registry.ScanFolders(folder.Path());
  EXPECT_EQ(registry.GetCount(), 1);
  CPluginAlarmEntity* plugin = registry.FindShowingPlugin(Alarm(11).Info());
  ASSERT_NE(plugin, nullptr);
  EXPECT_NE(std::wstring(plugin->GetPath()).find(L"libpluginalarm_one.dll"), std::wstring::npos);
}

TEST(PluginAlarmMgrTest, MissingOrOverlongFolderLoadsNothing) {
  const CString overlong = CString(L"/tmp/") + std::wstring(MAX_PATH, L'x').c_str() + L"\\";
  for (const CString& path : {CString(L"/tmp/qv-no-such-folder/plugin\\alarm\\"), overlong}) {
    CPluginAlarmMgr registry;
    registry.ScanFolders(path);
    EXPECT_EQ(registry.GetCount(), 0);
    EXPECT_EQ(registry.FindShowingPlugin(Alarm(11).Info()), nullptr);
  }
}

// Module, language, the eight host objects in index order and the action
// folder come before PA_Initialize; a plug-in without PA_SendMsg gets no host
// objects and is initialised all the same.
TEST(PluginAlarmMgrTest, APluginIsToldItsSurroundingsBeforeItIsInitialised) {
  AlarmFolder folder;
  folder.AddPlugin("libpluginalarm_a", "Sample", "libpluginalarm_a.so");
  folder.AddPlugin("libpluginalarm_b", "Bare", "libpluginalarm_b.so");
  CPluginAlarmMgr registry;
  registry.ScanFolders(folder.Path());
  ASSERT_EQ(registry.GetCount(), 2);
  const std::string language(CStringA(CLangMgr::GetInstance()->GetCurLangName()).GetString());
  const std::string actions(CStringA(CMgrConfig::GetInstance()->GetAlarmActionFolder()).GetString());
  std::vector<std::string> expected = {"PA_SetModule", "PA_SetLangPath " + language};
  for (int index = 0; index < 8; ++index) expected.push_back("PA_SendMsg " + std::to_string(index) + " 0 object");
  expected.push_back("PA_SetAlarmActionFilePath " + actions);
  expected.push_back("PA_Initialize");
  CPluginAlarmEntity* sample = registry.FindShowingPlugin(Alarm(11).Info());
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(Lines(RecordedCalls(sample)), expected);
  CPluginAlarmEntity* bare = registry.FindShowingPlugin(Alarm(999).Info());
  ASSERT_NE(bare, nullptr) << "without PA_IsShowAlarm it serves every alarm";
  EXPECT_EQ(Lines(RecordedCalls(bare)), std::vector<std::string>{"PA_Initialize"});
}

// The plug-in whose file name sorts first answers, whichever folder it lies
// in; one without PA_IsShowAlarm shadows those after it.
TEST(PluginAlarmMgrTest, TheFirstFileNameThatServesTheAlarmAnswers) {
  const struct {
    const char* what;
    std::vector<std::vector<std::string>> plugins;  // folder, form, file
    int type;
    const wchar_t* serving;  // null: none
  } cases[] = {
      {"both serve",
       {{"libpluginalarm_1", "Sample", "libpluginalarm_b.so"}, {"libpluginalarm_2", "Sample", "libpluginalarm_a.so"}},
       11,
       L"libpluginalarm_a.dll"},
      {"the first does not serve",
       {{"libpluginalarm_1", "Sample", "libpluginalarm_a.so"}, {"libpluginalarm_2", "Bare", "libpluginalarm_b.so"}},
       999,
       L"libpluginalarm_b.dll"},
      {"the first serves everything",
       {{"libpluginalarm_1", "Sample", "libpluginalarm_b.so"}, {"libpluginalarm_2", "Bare", "libpluginalarm_a.so"}},
       11,
       L"libpluginalarm_a.dll"},
      {"nobody serves", {{"libpluginalarm_1", "Sample", "libpluginalarm_a.so"}}, 999, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AlarmFolder folder;
    for (const auto& plugin : c.plugins) folder.AddPlugin(plugin[0], plugin[1], plugin[2]);
    CPluginAlarmMgr registry;
    registry.ScanFolders(folder.Path());
    const CPluginAlarmEntity* serving = registry.FindShowingPlugin(Alarm(static_cast<int16_t>(c.type)).Info());
    if (c.serving == nullptr) {
      EXPECT_EQ(serving, nullptr);
      continue;
    }
    ASSERT_NE(serving, nullptr);
    EXPECT_TRUE(std::wstring(serving->GetPath()).ends_with(c.serving)) << CStringA(serving->GetPath()).GetString();
  }
}

// The same file name in two sub-folders: one stays filed, the other is
// uninitialised and freed again (loaded anew, it has recorded nothing).
TEST(PluginAlarmMgrTest, ASecondPluginOfTheSameFileNameIsShutDownAgain) {
  AlarmFolder folder;
  const fs::path first = folder.AddPlugin("libpluginalarm_1", "Sample", "libpluginalarm_same.so");
  const fs::path second = folder.AddPlugin("libpluginalarm_2", "Sample", "libpluginalarm_same.so");
  CPluginAlarmMgr registry;
  registry.ScanFolders(folder.Path());
  EXPECT_EQ(registry.GetCount(), 1);
  const CPluginAlarmEntity* filed = registry.FindShowingPlugin(Alarm(11).Info());
  ASSERT_NE(filed, nullptr);
  const bool firstFiled = std::wstring(filed->GetPath()).find(L"libpluginalarm_1") != std::wstring::npos;
  const fs::path unfiled = firstFiled ? second : first;
  HMODULE again = LoadLibraryW(Wide(unfiled));
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, filed->GetModule());
  EXPECT_EQ(RecordedCalls(again), "");
  FreeLibrary(again);
}

TEST(PluginAlarmMgrTest, TeardownUninitialisesAndFreesEveryPlugin) {
  AlarmFolder folder;
  const fs::path sample = folder.AddPlugin("libpluginalarm_a", "Sample", "libpluginalarm_a.so");
  const fs::path bare = folder.AddPlugin("libpluginalarm_b", "Bare", "libpluginalarm_b.so");
  auto registry = std::make_unique<CPluginAlarmMgr>();
  registry->ScanFolders(folder.Path());
  ASSERT_EQ(registry->GetCount(), 2);
  const KeptLibrary kept(registry->FindShowingPlugin(Alarm(11).Info()));
  registry.reset();
  const std::vector<std::string> calls = Lines(kept.Calls());
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "PA_UnInitialize");
  EXPECT_FALSE(IsLoaded(bare));
  EXPECT_TRUE(IsLoaded(sample)) << "only through the second handle";
}

// Only the common plug-in, recognised by its file name, sets the temperature
// unit, and only the first one loaded; the pointer goes when that plug-in is
// unloaded.
TEST(PluginAlarmMgrTest, OnlyTheCommonPluginTakesTheTemperatureUnit) {
  const struct {
    const char* what;
    std::vector<std::string> files;
    bool bound;
  } cases[] = {
      {"the common plug-in", {"libpluginalarm_libDarvelt.so"}, true},
      {"another name", {"libpluginalarm_other.so"}, false},
      {"the first common one of two", {"libpluginalarm_libDarvelt.so", "libpluginalarm_zlibDarvelt.so"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AlarmFolder folder;
    std::vector<fs::path> paths;
    for (const std::string& file : c.files) paths.push_back(folder.AddPlugin("libpluginalarm_" + file, "Sample", file));
    CPluginAlarmMgr registry;
    registry.ScanFolders(folder.Path());
    ASSERT_EQ(registry.GetCount(), static_cast<int>(c.files.size()));
    ASSERT_EQ(CPluginAlarmEntity::PA_SetTemperatureUnit != nullptr, c.bound);
    if (c.bound) {
      CPluginAlarmEntity::PA_SetTemperatureUnit(1);
      int told = 0;
      for (const fs::path& path : paths)
        told += RecordedCalls(path).find("PA_SetTemperatureUnit 1") != std::string::npos;
      EXPECT_EQ(told, 1);
    }
    registry.UnloadAll();
    EXPECT_EQ(CPluginAlarmEntity::PA_SetTemperatureUnit, nullptr) << "no pointer into a freed library";
  }
}

// The per-alarm and linkage calls of the host, answered by the sample.
TEST(PluginAlarmMgrTest, TheBoundExportsAnswerThroughTheRegistry) {
  AlarmFolder folder;
  folder.AddPlugin("libpluginalarm_a", "Sample", "libpluginalarm_a.so");
  const fs::path second = folder.AddPlugin("libpluginalarm_b", "Sample", "libpluginalarm_b.so");
  CPluginAlarmMgr registry;
  registry.ScanFolders(folder.Path());
  ASSERT_EQ(registry.GetCount(), 2);

  // Text of an alarm.
  CPluginAlarmEntity* plugin = registry.FindShowingPlugin(Alarm(11).Info());
  ASSERT_NE(plugin, nullptr);
  WCHAR typeText[260] = {};
  WCHAR description[260] = {};
  plugin->PA_FormatAlarmString(Alarm(11).Info(), 5, typeText, description, 260);
  EXPECT_EQ(std::wstring(typeText), L"Overspeed alarm");
  EXPECT_EQ(std::wstring(description), L"Speed 0.0 km/h");

  // The action number of an alarm.
  for (const auto& [type, action] : std::vector<std::pair<int16_t, int>>{{17, 1}, {11, 9}, {52, 13}, {130, 0}}) {
    const Alarm alarm(type);
    EXPECT_EQ(plugin->PA_GetAlarmHandle(&alarm.record), action) << type;
  }

  // Actions: a vehicle's own, else the type's default, else off.
  DevActionInfo own = {};
  own.nVehicleId = 7;
  own.nAlarmType = 11;
  own.nEnable = 1;
  own.nBeginSecond = 3600;
  own.nEndSecond = 7200;
  plugin->PA_SetDevAction(1, &own);
  DevActionInfo byDefault = {};
  byDefault.nAlarmType = 11;
  byDefault.nEnable = 1;
  byDefault.nEndSecond = 60;
  plugin->PA_SetDefultAction(&byDefault);
  const struct {
    int vehicle;
    int type;
    int enable;
    int begin;
    int end;
  } asks[] = {{7, 11, 1, 3600, 7200}, {8, 11, 1, 0, 60}, {7, 2, 0, 0, 86399}};
  for (const auto& ask : asks) {
    DevActionInfo info = {};
    info.nVehicleId = ask.vehicle;
    info.nAlarmType = ask.type;
    plugin->PA_GetDevAction(&info);
    EXPECT_EQ(info.nVehicleId, ask.vehicle);
    EXPECT_EQ((std::vector<int>{info.nEnable, info.nBeginSecond, info.nEndSecond}),
              (std::vector<int>{ask.enable, ask.begin, ask.end}))
        << ask.vehicle << "/" << ask.type;
  }

  // The linkable alarm kinds of every plug-in; each template finds its plug-in.
  struct Collected {
    std::vector<tagAlarmLinkItem> items;
  } collected;
  registry.GetAlarmLinkInfo(7, &collected, [](void* user, const tagAlarmLinkItem* item) {
    if (item != nullptr) static_cast<Collected*>(user)->items.push_back(*item);
  });
  ASSERT_EQ(collected.items.size(), 18u) << "nine kinds from each of the two";
  EXPECT_EQ(std::u16string(collected.items[1].szName), u"Overspeed alarm");
  EXPECT_EQ(collected.items[1].nAlarmType, 11);
  EXPECT_EQ(registry.FindShowingPlugin(collected.items[1].AlarmInfo), plugin);

  // A picture alarm goes to every plug-in, not only the serving one.
  const Alarm picture(130);
  EXPECT_EQ(registry.AlarmPicUpload(&picture.record), 0);
  for (const std::string& calls : {RecordedCalls(plugin), RecordedCalls(second)}) {
    EXPECT_NE(calls.find("PA_AlarmPicUpload 130"), std::string::npos);
    EXPECT_NE(calls.find("PA_GetAlarmLinkInfo 7"), std::string::npos);
  }
}

// What a vehicle's and the default linkage were set to is in the alarm
// action folder, and a plug-in started afresh on that folder reads it back.
TEST(PluginAlarmMgrTest, LinkageSurvivesARestart) {
  AlarmFolder folder;
  const fs::path actions = qt::MakeScratchFolder("qvalarmaction");
  const CString actionFolder = Wide(actions) + L"\\";
  DevActionInfo own = {};
  own.nVehicleId = 7;
  own.nAlarmType = 11;
  own.nEnable = 1;
  own.Settings.ucSwitches = 0x0B;  // preview, sound, map lock
  DevActionInfo byDefault = {};
  byDefault.nAlarmType = 2;
  byDefault.nEnable = 1;
  byDefault.nEndSecond = 60;
  {
    folder.AddPlugin("libpluginalarm_a", "Sample", "libpluginalarm_a.so");
    CPluginAlarmMgr registry;
    registry.ScanFolders(folder.Path());
    CPluginAlarmEntity* plugin = registry.FindShowingPlugin(Alarm(11).Info());
    ASSERT_NE(plugin, nullptr);
    plugin->PA_SetAlarmActionFilePath(actionFolder);
    EXPECT_EQ(plugin->PA_SetDevAction(1, &own), 0);
    EXPECT_EQ(plugin->PA_SetDefultAction(&byDefault), 0);
  }
  EXPECT_TRUE(fs::exists(actions / "DevAction.dat"));
  EXPECT_TRUE(fs::exists(actions / "DefaultAction.dat"));

  folder.AddPlugin("libpluginalarm_b", "Sample", "libpluginalarm_b.so");
  CPluginAlarmMgr restarted;
  restarted.ScanFolders(folder.Path());
  CPluginAlarmEntity* plugin = restarted.FindShowingPlugin(Alarm(11).Info());
  ASSERT_NE(plugin, nullptr);
  plugin->PA_SetAlarmActionFilePath(actionFolder);
  DevActionInfo read = {};
  read.nVehicleId = 7;
  read.nAlarmType = 11;
  plugin->PA_GetDevAction(&read);
  EXPECT_EQ(std::memcmp(&read, &own, sizeof(own)), 0);
  read = {};
  read.nVehicleId = 9;
  read.nAlarmType = 2;
  plugin->PA_GetDevAction(&read);
  EXPECT_EQ((std::vector<int>{read.nVehicleId, read.nEnable, read.nEndSecond}), (std::vector<int>{9, 1, 60}));

  // A folder that cannot be written to says so, and what was read stays.
  plugin->PA_SetAlarmActionFilePath(Wide(actions / "missing") + L"\\");
  EXPECT_NE(plugin->PA_SetDevAction(1, &own), 0);
  EXPECT_NE(plugin->PA_SetDefultAction(&byDefault), 0);
  fs::remove_all(actions);
}

// The recent vehicle alarms pane lists what a loaded plug-in names, and
// leaves out what no plug-in serves.
TEST(PluginAlarmMgrTest, TheVehicleAlarmPaneShowsTheLoadedPluginsTexts) {
  AlarmFolder folder;
  folder.AddPlugin("libpluginalarm_a", "Sample", "libpluginalarm_a.so");
  CPluginAlarmMgr::GetInstance()->ScanFolders(folder.Path());
  CDlgPaneVehicleAlarm pane;
  ASSERT_TRUE(pane.Create(CDlgPaneVehicleAlarm::IDD, nullptr));
  int row = 0;
  pane.AddAlarmItem(&row, L"DEV-1", L"2026-12-14 08:12:55", 11);
  pane.AddAlarmItem(&row, L"DEV-1", L"2026-12-14 08:20:00", 999);
  pane.AddAlarmItem(&row, L"DEV-2", L"2026-12-14 08:47:10", 2);
  EXPECT_EQ(row, 2);
  CXListCtrl& list = pane.GetList();
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.GetItemText(0, 2), L"Overspeed alarm");
  EXPECT_EQ(list.GetItemText(1, 0), L"DEV-2");
  EXPECT_EQ(list.GetItemText(1, 2), L"Emergency alarm");
  pane.DestroyWindow();
  CPluginAlarmMgr::GetInstance()->UnloadAll();
}

}  // namespace

// The sample names every type the simulator sends and describes an alarm by
// its own text, else by what its record says, in the unit it was told.
TEST(PluginAlarmMgrTest, TheSampleDescribesAnAlarmByItsTextOrItsRecord) {
  AlarmFolder folder;
  folder.AddPlugin("libpluginalarm_libDarvelt", "Sample", "libpluginalarm_libDarvelt.so");
  CPluginAlarmMgr registry;
  registry.ScanFolders(folder.Path());
  ASSERT_EQ(registry.GetCount(), 1);
  ASSERT_NE(CPluginAlarmEntity::PA_SetTemperatureUnit, nullptr);
  const struct {
    int16_t type;
    const char* own;
    int unit;
    const wchar_t* name;
    const wchar_t* description;
  } cases[] = {
      {11, "", 0, L"Overspeed alarm", L"Speed 92.5 km/h"},
      {2, "door forced", 0, L"Emergency alarm", L"door forced"},
      {2, "\xE5\xB7\xA6\xE4\xBE\xA7", 0, L"Emergency alarm", L"\u5DE6\u4FA7"},
      {18, "", 0, L"Temperature alarm", L"Temperature -4.5\u2103"},
      {18, "", 1, L"Temperature alarm", L"Temperature 23.9\u2109"},
      {211, "", 1, L"Area entered or left", L"Speed 92.5 km/h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Alarm alarm(c.type);
    alarm.record.Gps.uSpeedFuel = 925;
    alarm.record.Gps.sTempSensor[0] = -45;
    strncpy(alarm.record.szDesc, c.own, sizeof(alarm.record.szDesc) - 1);
    CPluginAlarmEntity::PA_SetTemperatureUnit(c.unit);
    CPluginAlarmEntity* plugin = registry.FindShowingPlugin(alarm.Info());
    ASSERT_NE(plugin, nullptr);
    WCHAR typeText[260] = {};
    WCHAR description[260] = {};
    plugin->PA_FormatAlarmString(alarm.Info(), 5, typeText, description, 260);
    EXPECT_EQ(std::wstring(typeText), c.name);
    EXPECT_EQ(std::wstring(description), c.description);
  }
  CPluginAlarmEntity::PA_SetTemperatureUnit(0);
  registry.UnloadAll();
}
