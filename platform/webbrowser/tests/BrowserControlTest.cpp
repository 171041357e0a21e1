// The browser control as the upgrade window hosts it: created by the
// system's class id, the six switches put in the window's order, Navigate
// by dispatch id, the page drawn in the window, the navigation events in the
// host's sink map, a cancelled navigation and the error page.
#include <gtest/gtest.h>

#include <afxdisp.h>
#include <afxole.h>
#include <afxwin.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "TestDataDir.h"
#include "qt/Pump.h"
#include "qt/Screenshot.h"

namespace {

// Hosts the control in a plain CWnd and checks what it reports back. The fixture makes the host
// window first and the control as its child, and each test then starts a load with Navigate. The
// sink handlers append one string per event to `events`, so a test can compare the order of events
// as well as their content. WaitForDocuments pumps messages until `completed` reaches a total;
// that count is never reset, so a test passes the number expected since its start.
const CLSID kWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// Given to CreateControl and named in each ON_EVENT entry; the two must agree, or the control's
// events match no handler.
constexpr UINT kBrowserId = 7;

class BrowserHost : public CWnd {
 public:
  void OnBeforeNavigate2(LPDISPATCH, VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT_BOOL* cancel) {
    // Recorded before the refusal, so a cancelled navigation still leaves this one entry.
    events.push_back(L"before " + std::wstring(url->bstrVal));
    if (refuse) *cancel = VARIANT_TRUE;
  }
  void OnNavigateError(LPDISPATCH, VARIANT* url, VARIANT*, VARIANT* status, VARIANT_BOOL*) {
    // The comparison is written as 1 or 0, so "error 1" means the status matched. The cast gives
    // the constant the type of lVal; where long is 64 bits wide it would otherwise stay positive
    // and never equal a negative 32-bit status.
    events.push_back(L"error " + std::to_wstring(status->lVal == static_cast<LONG>(0x800C0005L)));
    (void)url;
  }
  void OnTitleChange(LPCTSTR title) { events.push_back(L"title " + std::wstring(title)); }
  void OnDocumentComplete(LPDISPATCH, VARIANT* url) {
    events.push_back(L"complete " + std::wstring(url->bstrVal));
    ++completed;
  }

  std::vector<std::wstring> events;
  int completed = 0;
  bool refuse = false;

  DECLARE_EVENTSINK_MAP()
};

// Each VTS list must follow its handler's parameters in order and type, since MFC builds the
// call's arguments from it.
BEGIN_EVENTSINK_MAP(BrowserHost, CWnd)
ON_EVENT(BrowserHost, kBrowserId, 250, BrowserHost::OnBeforeNavigate2,
         VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL)
ON_EVENT(BrowserHost, kBrowserId, 271, BrowserHost::OnNavigateError,
         VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL)
ON_EVENT(BrowserHost, kBrowserId, 113, BrowserHost::OnTitleChange, VTS_BSTR)
ON_EVENT(BrowserHost, kBrowserId, 259, BrowserHost::OnDocumentComplete, VTS_DISPATCH VTS_PVARIANT)
END_EVENTSINK_MAP()

class BrowserControl : public testing::Test {
 protected:
  void SetUp() override {
    const char* temp = std::getenv("TEST_TMPDIR");
    // Set before the control exists, so that settings looked up through this variable come from
    // the test's directory.
    setenv("XDG_CONFIG_HOME", (std::string(temp ? temp : "/tmp/") + "config").c_str(), 1);
    ASSERT_TRUE(AfxOleInit());
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 460, 340),
                               nullptr, 0));
    ASSERT_TRUE(browser_.CreateControl(kWebBrowser, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 450, 330), &host_,
                                       kBrowserId));
  }
  void TearDown() override {
    // Destroying the host also destroys its child, the control's window, while OLE is still
    // initialised.
    host_.DestroyWindow();
    OleUninitialize();
  }

  void Navigate(const std::wstring& url) {
    static const BYTE params[] = VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
    browser_.InvokeHelper(104, DISPATCH_METHOD, VT_EMPTY, nullptr, params, url.c_str(), nullptr, nullptr, nullptr,
                          nullptr);
  }
  // The page loads on the control's worker: pump until it is shown.
  bool WaitForDocuments(int count) {
    // A load that never completes ends in a false result after 20 seconds instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (host_.completed < count && std::chrono::steady_clock::now() < deadline) {
      qt::PumpUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Handles what is still queued after the last counted document.
    qt::PumpUntilIdle();
    return host_.completed >= count;
  }
  CString Text(DISPID dispid) {
    CString text;
    browser_.GetProperty(dispid, VT_BSTR, &text);
    return text;
  }

  BrowserHost host_;
  CWnd browser_;
};

std::wstring qw_pages_impl() {
  const std::string dir = std::string(QORVI_TEST_DATA_DIR) + "/pages/";
  return std::wstring(dir.begin(), dir.end());
}

TEST_F(BrowserControl, TakesTheSwitchesAndShowsThePage) {
  const DISPID order[] = {555, 550, 552, 553, 551, 554};
  const BOOL values[] = {FALSE, TRUE, FALSE, FALSE, TRUE, TRUE};
  for (int i = 0; i < 6; ++i) browser_.SetProperty(order[i], VT_BOOL, values[i]);
  for (int i = 0; i < 6; ++i) {
    // Neither TRUE nor FALSE, so a read that leaves it untouched fails the comparison.
    BOOL value = -1;
    browser_.GetProperty(order[i], VT_BOOL, &value);
    EXPECT_EQ(value, values[i]) << order[i];
  }

  const std::wstring url = L"file://" + qw_pages_impl() + L"sample.html";
  Navigate(url);
  ASSERT_TRUE(WaitForDocuments(1));
  EXPECT_EQ(host_.events, (std::vector<std::wstring>{L"before " + url, L"title 升级说明 Upgrade notes",
                                                     L"complete " + url}));
  EXPECT_EQ(Text(211), CString(url.c_str()));
  EXPECT_EQ(Text(210), L"升级说明 Upgrade notes");
  // Paints what is pending now, before the pixel is read.
  browser_.UpdateWindow();
  host_.UpdateWindow();
  // The page's background, below its content.
  EXPECT_EQ(qt::PixelAt(browser_.m_hWnd, 430, 310), RGB(0xF4, 0xF7, 0xFB));
}

TEST_F(BrowserControl, AnUnreachablePageShowsTheErrorPageAndACancelStopsIt) {
  Navigate(L"http://127.0.0.1:1/product//upgrade.html");
  ASSERT_TRUE(WaitForDocuments(1));
  // Entry 0 is the "before" event, so the error comes next.
  EXPECT_EQ(host_.events.at(1), L"error 1");
  EXPECT_EQ(Text(210), L"无法显示此页 / Cannot show this page");

  host_.refuse = true;
  host_.events.clear();
  Navigate(L"file://" + qw_pages_impl() + L"sample.html");
  // A refused navigation completes no document to wait for, so messages are pumped for a fixed
  // time instead.
  qt::PumpFor(50);
  EXPECT_EQ(host_.events.size(), 1u);
  EXPECT_EQ(Text(211), L"http://127.0.0.1:1/product//upgrade.html");

  try {
    Navigate(L"");
    ADD_FAILURE() << "an empty address was taken";
  } catch (COleDispatchException* e) {
    // MFC throws its exceptions by pointer, and the catcher has to delete them.
    e->Delete();
  }
}

}  // namespace
