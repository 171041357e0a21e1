#include "SessionTestSupport.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "ConfigSelvoINI.h"
#include "Language.h"
#include "LoginInfo.h"
#include "qt/Pump.h"
#include "xUtility.h"
#include "qt/ScratchFolder.h"

void PrintTo(const CString& text, std::ostream* out) {
  *out << '"' << xWStringToUtf8(static_cast<const wchar_t*>(text)) << '"';
}

namespace sessiontest {

void RunMainThreadTasks(HWND boundWindow) {
  qt::PumpUntilIdle();
  SendMessageW(boundWindow, WM_KICKIDLE, 0, 0);
  qt::PumpUntilIdle();
}

void UseTestFolders() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::string folder = qt::MakeScratchFolder("sessiontest") + "/";
  setenv("XDG_CONFIG_HOME", (folder + "appdata").c_str(), 1);
  const char* json = getenv("QORVI_TEST_JSON_SUBS");
  std::ofstream(folder + "config.ini") << "[CONFIG]\nIsUseJsonSubsGps=" << (json != nullptr ? json : "1") << "\n";
  CString wide(folder.c_str());
  CConfigSelvoINI::GetInstance()->SetFolder(wide, wide);
}

void UseTestLanguage() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::string path = qt::MakeScratchFolder("sessionlang") + "/test.ini";
  std::ofstream file(path);
  file << "[STRING]\n";
  for (int id = 1000; id < 100000; ++id) {
    if (id == 1001 || (id >= 27000 && id <= 34000) || (id >= 84000 && id <= 84300)) file << id << "=T" << id << "\n";
  }
  file.close();
  CLanguage::GetInstance()->SetLangFile(CString(path.c_str()));
}

std::string UniqueIdno(const char* stem) {
  static std::atomic<int> counter{0};
  return std::string(stem) + std::to_string(++counter);
}

int UniqueId() {
  static std::atomic<int> counter{700000};
  return ++counter;
}

void SetSvrBuild(int build) {
  _GPSAppInfo info = {};
  info.nSvrBuild = build;
  CLoginInfo::GetInstance()->SetAppInfo(&info);
}

}  // namespace sessiontest
