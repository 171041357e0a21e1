// The client upgrade window: its texts in each language, the browser filling
// frame 1376 with the six switches set, and the notes page shown, from a
// file and from the sim's secure web port that the login pinned.
#include <gtest/gtest.h>

#include <afxdisp.h>
#include <afxinet.h>
#include <afxole.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "DlgUgrade.h"
#include "Language.h"
#include "LoginInfo.h"
#include "ShellTestSupport.h"
#include "SimServer.h"
#include "TestDataDir.h"
#include "UpgradeManifest.h"
#include "qt/Pump.h"
#include "qt/Screenshot.h"
#include "qt/SimLogin.h"

namespace {

class UpgradeWindow : public testing::TestWithParam<const wchar_t*> {
 protected:
  void SetUp() override {
    const std::string& folder = shelltest::UseTestFolders();
    setenv("XDG_CONFIG_HOME", (folder + "config").c_str(), 1);
    language_ = CLanguage::GetInstance()->GetLangFile();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    ASSERT_TRUE(CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/" + GetParam()));
    ASSERT_TRUE(AfxOleInit());
  }
  void TearDown() override {
    CLanguage::GetInstance()->SetLangFile(language_);
    OleUninitialize();
  }

INSTANTIATE_TEST_SUITE_P(Languages, UpgradeWindow, testing::Values(L"english", L"chinese"));

}  // namespace
