// The outside libraries' calls of start-up and shut-down are replaced here by
// recording stand-ins (this test program's own definitions take the place of
// the libraries' exports).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "ConfigSelvoINI.h"
#include "LoginInfo.h"
#include "LoginThread.h"
#include "MgrConfig.h"
#include "VekClientApp.h"
#include "framix.h"
#include "pictor.h"
#include "qt/ProcessRecorder.h"
#include "tapeli.h"
#include "vuzedar.h"
#include "wirox.h"
#include "qt/ScratchFolder.h"

namespace {

std::mutex g_mutex;
std::vector<std::string> g_calls;
std::wstring g_recordFolder;

int Record(const char* call) {
  std::lock_guard lock(g_mutex);
  g_calls.emplace_back(call);
  return 0;
}

std::vector<std::string> Calls() {
  std::lock_guard lock(g_mutex);
  return g_calls;
}

void ClearCalls() {
  std::lock_guard lock(g_mutex);
  g_calls.clear();
}

void UseTestFolders() {
  const std::string folder = qt::MakeScratchFolder("shellstart") + "/";
  setenv("XDG_CONFIG_HOME", (folder + "appdata").c_str(), 1);
  std::ofstream(folder + "config.ini") << "[CONFIG]\n";
  CString wide(folder.c_str());
  CConfigSelvoINI::GetInstance()->SetFolder(wide, wide);
}

// The login window as a failed login leaves it: up, then closed with the
// result cleared.
void FailedLogin() {
  CLoginThread::SetReady();
  CVekClientApp::GetInstance()->SetLoginResult(0);
}

void DrainQuit() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace

TAPELI_API int TAPELI_Initialize(void*, const wchar_t* folder, int, int, int) {
  g_recordFolder = folder;
  return Record("TAPELI_Initialize");
}
TAPELI_API int TAPELI_SetLanguage(const wchar_t*) { return Record("TAPELI_SetLanguage"); }
TAPELI_API int TAPELI_UnInitialize(void) { return Record("TAPELI_UnInitialize"); }
PICTOR_API int PICTOR_InitializeEx(int) { return Record("PICTOR_InitializeEx"); }
PICTOR_API int PICTOR_UnInitialize(void) { return Record("PICTOR_UnInitialize"); }
FRAMIX_API int FRAMIX_SetWaterEable(void*, int) { return Record("FRAMIX_SetWaterEable"); }
FRAMIX_API int FRAMIX_SetDDrawParam(void*, int) { return Record("FRAMIX_SetDDrawParam"); }
VUZEDAR_API int MAP_Initialize(void) { return Record("MAP_Initialize"); }
VUZEDAR_API int MAP_UnInitialize(void) { return Record("MAP_UnInitialize"); }
VUZEDAR_API int MAP_SetUseHttps(int) { return Record("MAP_SetUseHttps"); }
VUZEDAR_API int MAP_SetUseIECore(int) { return Record("MAP_SetUseIECore"); }
VUZEDAR_API int MAP_InitLangague(const wchar_t*) { return Record("MAP_InitLangague"); }
VUZEDAR_API int MAP_SetBrowserType(int) { return Record("MAP_SetBrowserType"); }
VUZEDAR_API int MAP_LoadSkin(int) { return Record("MAP_LoadSkin"); }
WIROX_API int WIROX_Initialize(int) { return Record("WIROX_Initialize"); }
WIROX_API int WIROX_UnInitialize() { return Record("WIROX_UnInitialize"); }
WIROX_API int WIROX_MCStartWork() { return Record("WIROX_MCStartWork"); }
WIROX_API int WIROX_MCStopWork() { return Record("WIROX_MCStopWork"); }

TEST(StartUp, LibrariesComeUpInOrderAndGoDownInReverseAfterAFailedLogin) {
  UseTestFolders();
  CVekClientApp* app = CVekClientApp::GetInstance();
  app->SetLoginRunner(&FailedLogin);
  ClearCalls();
  EXPECT_FALSE(app->InitInstance());
  DrainQuit();
  const std::vector<std::string> expected = {
      "WIROX_Initialize",    "WIROX_MCStartWork", "FRAMIX_SetWaterEable", "MAP_Initialize",
      "MAP_SetUseHttps",     "MAP_SetUseIECore",  "MAP_InitLangague",     "MAP_SetBrowserType",
      "MAP_LoadSkin",        "PICTOR_InitializeEx",
      // The recording library goes down although only a login brings it up.
      "TAPELI_UnInitialize", "MAP_UnInitialize",  "WIROX_MCStopWork",     "WIROX_UnInitialize",
      "PICTOR_UnInitialize"};
  EXPECT_EQ(Calls(), expected);
  EXPECT_EQ(app->GetLoginResult(), 0);
  EXPECT_NE(app->GetMutex(), nullptr);
  EXPECT_NE(OpenMutexW(SYNCHRONIZE, FALSE, L"5c2e9a71_b04d_4f3a_8e16_a9d37c05b2e8_GPS"), nullptr);
  CLoginThread::Close();
}

TEST(StartUp, ASuccessfulLoginBringsUpTheRecordingLibraryForItsUser) {
  CVekClientApp* app = CVekClientApp::GetInstance();
  app->SetLoginUser(L"admin", L"10.0.0.8");
  ClearCalls();
  app->LoginSuc(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"TAPELI_Initialize", "TAPELI_SetLanguage", "FRAMIX_SetDDrawParam"}));
  EXPECT_EQ(g_recordFolder, L"\\lumbo\\admin_10.0.0.8\\");
  EXPECT_EQ(app->GetLoginResult(), 1);
  EXPECT_FALSE(app->GetGpsDataFolder().IsEmpty());
}

TEST(StartUp, HostileUserAndServerNamesStayOneFolderNameEach) {
  struct Case {
    const wchar_t* user;
    const wchar_t* server;
  } cases[] = {{L"x/../../../../e1", L"10.0.0.8"}, {L"x\\..\\..\\e2", L".."}, {L"admin", L"../../e3"}};
  CVekClientApp* app = CVekClientApp::GetInstance();
  const CString gpsData = CMgrConfig::GetInstance()->GetAppDataFolder() + L"\\GPSData\\";
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.user).GetString());
    app->SetLoginUser(c.user, c.server);
    CLoginInfo::GetInstance()->SetLogin(c.server, 6605, CString(), c.user);
    app->LoginSuc(1);
    const CString folder = app->GetGpsDataFolder();
    ASSERT_EQ(folder.Left(gpsData.GetLength()), gpsData);
    const CString leaf = folder.Mid(gpsData.GetLength());
    EXPECT_EQ(leaf.Find(L".."), -1) << CStringA(leaf).GetString();
    EXPECT_EQ(leaf.Find(L'/'), -1) << CStringA(leaf).GetString();
    EXPECT_EQ(leaf.Find(L'\\'), leaf.GetLength() - 1) << CStringA(leaf).GetString();
    const CString record(g_recordFolder.c_str());
    EXPECT_EQ(record.Find(L".."), -1) << CStringA(record).GetString();
    EXPECT_EQ(record.Find(L'/'), -1) << CStringA(record).GetString();
  }
}

TEST(StartUp, ARestartRelaunchesTheProgramAsOneArgument) {
  qt::ProcessRecorder recorder;
  CVekClientApp* app = CVekClientApp::GetInstance();
  app->SetRestart(0);
  app->ExitInstance();
  EXPECT_TRUE(recorder.Launches().empty());
  app->SetRestart(1);
  app->ExitInstance();
  const auto launches = recorder.Launches();
  ASSERT_EQ(launches.size(), 1u);
  ASSERT_EQ(launches[0].argv.size(), 1u);
  EXPECT_NE(launches[0].program.find("test_shell_startup"), std::string::npos) << launches[0].program;
}
