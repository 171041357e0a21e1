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
    // Setting the file already in use answers false.
    const CString file = CString(programDir) + L"/Language/" + GetParam();
    ASSERT_TRUE(CLanguage::GetInstance()->SetLangFile(file) || CLanguage::GetInstance()->GetLangFile() == file);
    ASSERT_TRUE(AfxOleInit());
  }
  void TearDown() override {
    CLanguage::GetInstance()->SetLangFile(language_);
    OleUninitialize();
  }

  // Opens the window on `url`, checks its texts, frame and switches, waits
  // for the page titled `title` and screenshots it as upgrade-window-<name>.
  void ShowPage(const CString& url, const CString& title, const std::string& name) {
    CDlgUgrade dialog(url);
    ASSERT_TRUE(dialog.Create(CDlgUgrade::IDD, nullptr));
    CString text;
    dialog.GetWindowTextW(text);
    EXPECT_EQ(text, LangText(10138));
    dialog.GetDlgItem(IDOK)->GetWindowTextW(text);
    EXPECT_EQ(text, LangText(10135));
    dialog.GetDlgItem(IDCANCEL)->GetWindowTextW(text);
    EXPECT_EQ(text, LangText(10136));

    CWebBrowser2& browser = dialog.GetBrowser();
    CWnd* frame = dialog.GetDlgItem(CDlgUgrade::IDC_BROWSER_FRAME);
    ASSERT_NE(browser.m_hWnd, nullptr);
    EXPECT_EQ(::GetParent(browser.m_hWnd), frame->m_hWnd);
    EXPECT_EQ(browser.GetDlgCtrlID(), 0);
    CRect frameClient, browserRect;
    frame->GetClientRect(&frameClient);
    browser.GetWindowRect(&browserRect);
    frame->ScreenToClient(&browserRect);
    EXPECT_EQ(browserRect, frameClient);
    const DISPID switches[] = {555, 550, 552, 553, 551, 554};
    const BOOL values[] = {FALSE, TRUE, FALSE, FALSE, TRUE, TRUE};
    for (int i = 0; i < 6; ++i) {
      BOOL value = -1;
      browser.GetProperty(switches[i], VT_BOOL, &value);
      EXPECT_EQ(value, values[i]) << switches[i];
    }

    // The page loads on the browser's worker.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    CString shown;
    while (shown != title && std::chrono::steady_clock::now() < deadline) {
      qt::PumpUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      browser.GetProperty(210, VT_BSTR, &shown);
    }
    EXPECT_EQ(shown, title);
    dialog.CenterWindow();
    dialog.ShowWindow(SW_SHOW);
    qt::PumpFor(50);
    dialog.UpdateWindow();
    EXPECT_EQ(qt::PixelAt(browser.m_hWnd, browserRect.Width() - 4, browserRect.Height() - 4), RGB(0xF4, 0xF7, 0xFB));
    const std::string shot = std::string(std::getenv("TEST_TMPDIR") ? std::getenv("TEST_TMPDIR") : "/tmp/") +
                             "upgrade-window-" + name + "-" + std::string(CStringA(GetParam()).GetString()) + ".png";
    EXPECT_TRUE(qt::Screenshot(dialog.m_hWnd, shot));
    dialog.DestroyWindow();
  }

  CString language_;
};

TEST_P(UpgradeWindow, ShowsTheNotesPageInTheBrowser) {
  const std::string page = std::string("file://") + QORVI_TEST_DATA_DIR + "/upgrade/upgrade.html";
  ShowPage(CString(CStringA(page.c_str())), L"升级说明 Upgrade notes", "file");
}

// The sim offers a newer client: its notes page comes from the secure web
// port whose certificate the login pinned, at the manifest's page address;
// the manifest beside it reads as the client reads its own.
TEST_P(UpgradeWindow, ShowsTheSimsNotesPageFromItsSecureWebPort) {
  qt::SimLogin login("upgrade-window", 1, 41);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  login.Sim().Update([](qorvisim::SimSettings& settings) { settings.clientVersion = 6110002; });
  _GPSAppInfo app{};
  std::strcpy(app.szWebHost, "127.0.0.1");
  app.nWebPort = login.Sim().Port();
  CLoginInfo::GetInstance()->SetAppInfo(&app);

  CUpgradeManifest manifest;
  const CString folder = CString(CStringA(shelltest::UseTestFolders().c_str())) + L"upgrade\\";
  ::CreateDirectoryW(folder, nullptr);
  manifest.Read(folder);
  const CString base = CLoginInfo::GetInstance()->GetSecureWebBaseUrl();
  ShowPage(base + manifest.GetPageAddress(), L"客户端升级 Client upgrade", "sim");

  CInternetSession session;
  CStdioFile* file = session.OpenURL(base + L"product//upgrade.ini");
  ASSERT_NE(file, nullptr);
  char body[512] = {};
  const UINT read = file->Read(body, sizeof(body) - 1);
  delete file;
  CFile written(manifest.GetManifestPath(), CFile::modeCreate | CFile::modeWrite);
  written.Write(body, read);
  written.Close();
  manifest.Read(folder);
  EXPECT_EQ(manifest.GetVersion(), 6110002);
}

INSTANTIATE_TEST_SUITE_P(Languages, UpgradeWindow, testing::Values(L"english", L"chinese"));

}  // namespace
