// The client upgrade window: its texts in each language, the browser filling
// frame 1376 with the six switches set, and the notes page shown.
#include <gtest/gtest.h>

#include <afxdisp.h>
#include <afxole.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "DlgUgrade.h"
#include "Language.h"
#include "ShellTestSupport.h"
#include "TestDataDir.h"
#include "qt/Pump.h"
#include "qt/Screenshot.h"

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

  CString language_;
};

TEST_P(UpgradeWindow, ShowsTheNotesPageInTheBrowser) {
  const std::string page = std::string("file://") + QORVI_TEST_DATA_DIR + "/upgrade/upgrade.html";
  CDlgUgrade dialog(CString(CStringA(page.c_str())));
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
  CString title;
  while (title != L"升级说明 Upgrade notes" && std::chrono::steady_clock::now() < deadline) {
    qt::PumpUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    browser.GetProperty(210, VT_BSTR, &title);
  }
  EXPECT_EQ(title, L"升级说明 Upgrade notes");
  dialog.CenterWindow();
  dialog.ShowWindow(SW_SHOW);
  qt::PumpFor(50);
  dialog.UpdateWindow();
  EXPECT_EQ(qt::PixelAt(browser.m_hWnd, browserRect.Width() - 4, browserRect.Height() - 4), RGB(0xF4, 0xF7, 0xFB));
  const std::string shot = std::string(std::getenv("TEST_TMPDIR") ? std::getenv("TEST_TMPDIR") : "/tmp/") +
                           "upgrade-window-" + std::string(CStringA(GetParam()).GetString()) + ".png";
  EXPECT_TRUE(qt::Screenshot(dialog.m_hWnd, shot));
  dialog.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Languages, UpgradeWindow, testing::Values(L"english", L"chinese"));

}  // namespace
