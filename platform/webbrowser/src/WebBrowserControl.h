// The web browser control: the part of the system's browser interface the
// program drives (Navigate, the six view and behaviour switches, the address
// and title), a page rendered into the control's window, links followed,
// the page scrolled, and the navigation events sent to the host. Pages load
// on the control's worker thread that hands the finished page to the window
// by message.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <exdispid.h>

#include "PageWorker.h"
#include "activex/QwControl.h"

namespace qorviweb {

class WebPage;

extern const CLSID CLSID_WebBrowser;
extern const IID DIID_DWebBrowserEvents2;


class WebBrowserControl : public CQwControl {
 public:
  WebBrowserControl();
  ~WebBrowserControl() override;

  // The switches 550 .. 555 as last put (FALSE until put).
  BOOL Switch(DISPID dispid) const;

 protected:
  HRESULT OnInvoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HRESULT Navigate(DISPPARAMS* params, EXCEPINFO* exception);
  void StartNavigation(const std::string& url);
  void CancelNavigation();
  void OnPageReady(unsigned serial, WebPage* page);
  bool BeforeNavigate(const std::string& url);
  void FireNavigationEvents(const std::string& url, bool failed);
  VARIANT Self();
  void Paint();
  void ScrollTo(int y);
  int ClientWidth() const;
  int ClientHeight() const;

  BOOL m_switches[6] = {};
  std::unique_ptr<WebPage> m_page;
  std::string m_location;
  int m_scrollY = 0;
  std::unique_ptr<PageWorker> m_worker = PageWorker::Take();
  std::shared_ptr<std::atomic<bool>> m_cancel;
  unsigned m_serial = 0;
  bool m_busy = false;
};

}  // namespace qorviweb
