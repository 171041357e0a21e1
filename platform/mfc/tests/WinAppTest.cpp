#include "afxwin.h"
#include "qw/Profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class RegistryApp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfigHome_ = old;
    folder_ = std::filesystem::temp_directory_path() / ("mfcwnd-app-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  }
  void TearDown() override {
    if (oldConfigHome_.empty()) {
      ::unsetenv("XDG_CONFIG_HOME");
    } else {
      ::setenv("XDG_CONFIG_HOME", oldConfigHome_.c_str(), 1);
    }
    // Settings written behind reach the folder before it goes.
    qw::FlushProfileFiles();
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path folder_;
  std::string oldConfigHome_;
};

TEST_F(RegistryApp, ProfileCallsRoundTrip) {
  CWinApp app(L"MfcWndTest");
  EXPECT_EQ(AfxGetApp(), &app);
  app.SetRegistryKey(L"QorviTest");
  EXPECT_STREQ(app.m_pszRegistryKey, L"QorviTest");

  EXPECT_TRUE(app.WriteProfileString(L"Login", L"User", L"admin"));
  EXPECT_TRUE(app.WriteProfileInt(L"Login", L"Port", 6605));
  BYTE bytes[] = {1, 0, 255};
  EXPECT_TRUE(app.WriteProfileBinary(L"Login", L"Blob", bytes, sizeof(bytes)));

  EXPECT_EQ(app.GetProfileString(L"Login", L"User"), CString(L"admin"));
  EXPECT_EQ(app.GetProfileInt(L"Login", L"Port", 0), 6605u);
  EXPECT_EQ(app.GetProfileString(L"Login", L"Missing", L"fallback"), CString(L"fallback"));
  EXPECT_EQ(app.GetProfileInt(L"Login", L"User", 9), 9u);
  LPBYTE data = nullptr;
  UINT size = 0;
  ASSERT_TRUE(app.GetProfileBinary(L"Login", L"Blob", &data, &size));
  ASSERT_EQ(size, 3u);
  EXPECT_EQ(data[2], 255);
  delete[] data;
  EXPECT_FALSE(app.GetProfileBinary(L"Login", L"Port", &data, &size));
}

// A UI thread that notes what AfxGetMainWnd answered on it, then quits.
class UiThread : public CWinThread {
  DECLARE_DYNCREATE(UiThread)

 public:
  static CWnd* seenMainWnd;
  static bool sawOwnWindow;

  BOOL InitInstance() override {
    window_.CreateEx(0, AfxRegisterWndClass(0), L"ui", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    m_pMainWnd = &window_;
    seenMainWnd = AfxGetMainWnd();
    sawOwnWindow = seenMainWnd == &window_;
    ::PostQuitMessage(3);
    return TRUE;
  }
  int ExitInstance() override {
    window_.DestroyWindow();
    return static_cast<int>(m_msgCur.wParam);
  }

 private:
  CWnd window_;
};

IMPLEMENT_DYNCREATE(UiThread, CWinThread)
CWnd* UiThread::seenMainWnd = nullptr;
bool UiThread::sawOwnWindow = false;

TEST(UiThreadTest, MainWindowIsPerThread) {
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(UiThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread->m_hThread, &code);
  EXPECT_EQ(code, 3u);
  EXPECT_TRUE(UiThread::sawOwnWindow);
  EXPECT_NE(AfxGetMainWnd(), UiThread::seenMainWnd);
  delete thread;
}

}  // namespace
