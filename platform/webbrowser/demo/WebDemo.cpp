// Shows the browser control in a window, waits for its page and writes a
// screenshot: qorvi-web-demo <screenshot.png> [address] [caption].
#include <afxdisp.h>
#include <afxole.h>
#include <afxwin.h>

#include <chrono>
#include <string>
#include <thread>

#include "qt/Pump.h"
#include "qt/Screenshot.h"

namespace {

const CLSID kWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// The control is created under this id and the event map listens for it, so both must use the same
// constant or the handler is not reached.
constexpr UINT kBrowserId = 1;

class DemoHost : public CWnd {
 public:
  void OnDocumentComplete(LPDISPATCH, VARIANT*) { done = true; }
  bool done = false;
  DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(DemoHost, CWnd)
ON_EVENT(DemoHost, kBrowserId, 259, DemoHost::OnDocumentComplete, VTS_DISPATCH VTS_PVARIANT)
END_EVENTSINK_MAP()

std::wstring Wide(const char* text) {
  // The length counts the closing zero, which the resize below drops: "abc" gives 4 and ends as 3
  // characters. A failed conversion gives 0, and the one-character string then ends up empty.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
  wide.resize(wide.size() - 1);
  return wide;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::wstring url = argc > 2 ? Wide(argv[2]) : L"about:blank";
  const std::wstring caption = argc > 3 ? Wide(argv[3]) : L"Web browser";
  AfxOleInit();
  DemoHost host;
  if (!host.CreateEx(0, AfxRegisterWndClass(0), caption.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                     CRect(60, 60, 700, 540), nullptr, 0)) {
    return 1;
  }
  CRect client;
  host.GetClientRect(&client);
  CWnd browser;
  if (!browser.CreateControl(kWebBrowser, nullptr, WS_CHILD | WS_VISIBLE, client, &host, kBrowserId)) return 1;
  // The string describes the five arguments that follow; the four optional ones go as null
  // pointers but must still be there to match it.
  static const BYTE params[] = VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
  browser.InvokeHelper(104, DISPATCH_METHOD, VT_EMPTY, nullptr, params, url.c_str(), nullptr, nullptr, nullptr,
                       nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The flag is set by an event handler on this thread, hence the pumping between two looks at it.
  while (!host.done && std::chrono::steady_clock::now() < deadline) {
    qt::PumpUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A timeout also comes through here: the screenshot is still taken, but the exit code is 1.
  qt::PumpFor(100);
  const bool shot = qt::Screenshot(host.m_hWnd, argv[1]);
  host.DestroyWindow();
  return host.done && shot ? 0 : 1;
}
