/*
 * Drives one browser window: a host's call or a followed link becomes a load on the worker thread,
 * and the finished page comes back as a window message. StartNavigation cancels the load before
 * it, takes a new serial number and asks the host; OnPageReady accepts only the page with the
 * current number, then shows it and fires the events. The page on show, the scroll position and
 * the busy state belong to the window's thread; the worker's load gets copies and shares only the
 * cancel flag. Painting and input work on the page on show, shifted by the scroll position.
 */
#include "WebBrowserControl.h"

#include <cairo.h>

#include <algorithm>
#include <vector>

#include "WebPage.h"
#include "qw/Paths.h"

namespace qorviweb {

const CLSID CLSID_WebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
const IID DIID_DWebBrowserEvents2 = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

namespace {

// wParam: the navigation's serial number; lParam: the WebPage, now the window's.
constexpr UINT kPageReadyMessage = WM_APP + 0x104;
// The window's thread readies its own drawing while the first page loads.
constexpr UINT kWarmUpDrawingMessage = WM_APP + 0x105;
constexpr int kWheelStep = 48;
constexpr HRESULT INET_E_RESOURCE_NOT_FOUND = static_cast<HRESULT>(0x800C0005L);
constexpr int kLineStep = 24;
// The switches are stored by their distance from the first id, so 552 is m_switches[2]. The range
// must stay unbroken and no longer than that array.
constexpr int kFirstSwitch = DISPID_OFFLINE;
constexpr int kLastSwitch = DISPID_ADDRESSBAR;

VARIANT BrowserTextVariant(const std::string& text) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(qw::Utf8ToWide(text).c_str());
  return value;
}

// Only points at the caller's variable, which must outlive the event call. The reference owns
// nothing; the caller clears the variable itself.
VARIANT BrowserReference(VARIANT* value) {
  VARIANT reference;
  VariantInit(&reference);
  reference.vt = VT_VARIANT | VT_BYREF;
  reference.pvarVal = value;
  return reference;
}

VARIANT BrowserCancelFlag(VARIANT_BOOL* cancel) {
  VARIANT reference;
  VariantInit(&reference);
  reference.vt = VT_BOOL | VT_BYREF;
  reference.pboolVal = cancel;
  return reference;
}

bool IsFollowableLink(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 || url.rfind("file://", 0) == 0;
}

}  // namespace

WebBrowserControl::WebBrowserControl() : CQwControl(DIID_DWebBrowserEvents2, L"QorviWebBrowser") {}

WebBrowserControl::~WebBrowserControl() {
  CancelNavigation();
  // Must come before the queue is emptied: once the worker is idle, no load can post another page
  // behind the loop's back. The load posts its message instead of sending it, so it does not need
  // this thread to finish.
  m_worker->Finish();
  // A page posted to a window that goes now is freed here.
  MSG message;
  while (m_hWnd && PeekMessageW(&message, m_hWnd, kPageReadyMessage, kPageReadyMessage, PM_REMOVE)) {
    delete reinterpret_cast<WebPage*>(message.lParam);
  }
}

BOOL WebBrowserControl::Switch(DISPID dispid) const {
  return dispid >= kFirstSwitch && dispid <= kLastSwitch ? m_switches[dispid - kFirstSwitch] : FALSE;
}

HRESULT WebBrowserControl::OnInvoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                    EXCEPINFO* exception) {
  const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
  if (dispid >= kFirstSwitch && dispid <= kLastSwitch) {
    if (put) {
      VARIANT value;
      const HRESULT hr = PutValue(params, VT_BOOL, &value);
      if (SUCCEEDED(hr)) m_switches[dispid - kFirstSwitch] = value.boolVal ? TRUE : FALSE;
      return hr;
    }
    if (result) {
      result->vt = VT_BOOL;
      result->boolVal = Switch(dispid) ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
  }
  if (put) return DISP_E_MEMBERNOTFOUND;
  switch (dispid) {
    case DISPID_NAVIGATE: return Navigate(params, exception);
    case DISPID_LOCATIONURL:
    case DISPID_LOCATIONNAME:
      if (result) {
        *result = BrowserTextVariant(dispid == DISPID_LOCATIONURL ? m_location : (m_page ? m_page->Title() : std::string()));
      }
      return S_OK;
    case DISPID_BUSY:
      if (result) {
        result->vt = VT_BOOL;
        result->boolVal = m_busy ? VARIANT_TRUE : VARIANT_FALSE;
      }
      return S_OK;
    case DISPID_READYSTATE:
      if (result) {
        result->vt = VT_I4;
        result->lVal = m_busy ? 1 : 4;  // loading, complete
      }
      return S_OK;
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

// Navigate(URL, Flags, TargetFrameName, PostData, Headers): only the address
// is used; the optional arguments may be missing.
HRESULT WebBrowserControl::Navigate(DISPPARAMS* params, EXCEPINFO* exception) {
  VARIANT url;
  const HRESULT hr = Argument(params, 0, VT_BSTR, &url);
  if (FAILED(hr)) return hr;
  const std::string address = url.vt == VT_BSTR && url.bstrVal ? qw::WideToUtf8(url.bstrVal) : std::string();
  // The text is copied by now, so the variant is released before either way out.
  VariantClear(&url);
  if (address.empty()) return Refuse(exception, 0, L"No address to go to.");
  StartNavigation(address);
  return S_OK;
}

void WebBrowserControl::StartNavigation(const std::string& url) {
  CancelNavigation();
  // Counted up before the host is asked, so a page still in the message queue is out of date even
  // if the host refuses the new address.
  const unsigned serial = ++m_serial;
  if (!BeforeNavigate(url)) return;
  m_busy = true;
  m_location = url;
  HWND window = m_hWnd;
  const int width = ClientWidth();
  const int height = ClientHeight();
  m_cancel = std::make_shared<std::atomic<bool>>(false);
  // The job holds copies and not the control: the size is read here on the window's thread, and
  // the flag is shared so that it outlives a later m_cancel. A cancelled page is freed on the
  // worker.
  m_worker->Post([window, serial, url, width, height, cancel = m_cancel] {
    auto page = std::make_unique<WebPage>();
    page->SetCancel(cancel);
    page->Load(url, width, height);
    if (*cancel || !window) return;
    // A successful post hands the page to the window, whose thread may already have deleted it
    // before release() runs. That is harmless, as release() only forgets the pointer; nothing here
    // may use the page after the post. If the post fails, the page is freed here.
    if (PostMessageW(window, kPageReadyMessage, serial, reinterpret_cast<LPARAM>(page.get()))) page.release();
  });
  if (serial == 1 && window) PostMessageW(window, kWarmUpDrawingMessage, 0, 0);
}

// The load under way stops soon. A page posted before is still in the
// window's queue: it is dropped when it arrives, by its old serial number.
void WebBrowserControl::CancelNavigation() {
  if (m_cancel) *m_cancel = true;
}

void WebBrowserControl::OnPageReady(unsigned serial, WebPage* page) {
  // Takes ownership before the check, so a page that comes too late is freed on return: with
  // m_serial at 4, page 3 is dropped.
  std::unique_ptr<WebPage> ready(page);
  if (serial != m_serial) return;
  // The page shown so far is freed on the worker, not before the new one is painted.
  if (m_page) m_worker->Post([old = std::shared_ptr<WebPage>(std::move(m_page))] {});
  m_page = std::move(ready);
  m_page->OnAnchor([this](const std::string& url) {
    // StartNavigation only queues the load and leaves m_page in place, so the page whose click led
    // here is not replaced by this call. Links with other schemes, such as mailto:, are ignored.
    if (IsFollowableLink(url)) StartNavigation(url);
  });
  // The window may have changed size since the load began; with the same size this returns at
  // once.
  m_page->Layout(ClientWidth(), ClientHeight());
  m_location = m_page->Url();
  m_busy = false;
  m_scrollY = 0;
  InvalidateRect(m_hWnd, nullptr, FALSE);
  // Comes last, so that a handler reading the address, title or busy state sees the new page, and
  // one that navigates again is not overwritten here.
  FireNavigationEvents(m_location, !m_page->Error().empty());
}

// BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel):
// the host may cancel.
bool WebBrowserControl::BeforeNavigate(const std::string& url) {
  VARIANT address = BrowserTextVariant(url);
  VARIANT empty[4];
  for (VARIANT& value : empty) VariantInit(&value);
  VARIANT_BOOL cancel = VARIANT_FALSE;
  FireEvent(DISPID_BEFORENAVIGATE2, {Self(), BrowserReference(&address), BrowserReference(&empty[0]), BrowserReference(&empty[1]),
                                    BrowserReference(&empty[2]), BrowserReference(&empty[3]), BrowserCancelFlag(&cancel)});
  VariantClear(&address);
  // Any value other than VARIANT_FALSE counts as a refusal, not just VARIANT_TRUE.
  return cancel == VARIANT_FALSE;
}

void WebBrowserControl::FireNavigationEvents(const std::string& url, bool failed) {
  AddRef();  // a handler may let the control go
  // Copied before the first event, because url may refer to m_location, which changes when a
  // handler navigates.
  VARIANT address = BrowserTextVariant(url);
  if (failed) {
    VARIANT frame, status;
    VariantInit(&frame);
    VariantInit(&status);
    status.vt = VT_I4;
    status.lVal = static_cast<LONG>(INET_E_RESOURCE_NOT_FOUND);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    FireEvent(DISPID_NAVIGATEERROR,
              {Self(), BrowserReference(&address), BrowserReference(&frame), BrowserReference(&status), BrowserCancelFlag(&cancel)});
  }
  // Sent after a failure too, since the error page has then been loaded and shown like any other.
  FireEvent(DISPID_NAVIGATECOMPLETE2, {Self(), BrowserReference(&address)});
  VARIANT title = BrowserTextVariant(m_page ? m_page->Title() : std::string());
  FireEvent(DISPID_TITLECHANGE, {title});
  VariantClear(&title);
  FireEvent(DISPID_DOCUMENTCOMPLETE, {Self(), BrowserReference(&address)});
  VariantClear(&address);
  // May destroy the control, so no member may be touched after it.
  Release();
}

VARIANT WebBrowserControl::Self() {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_DISPATCH;
  self.pdispVal = static_cast<IDispatch*>(this);  // borrowed for the call
  return self;
}

int WebBrowserControl::ClientWidth() const {
  RECT rect{};
  if (m_hWnd) GetClientRect(m_hWnd, &rect);
  // At least 1, even without a window or when it is minimised, so layouts and surfaces get no zero
  // size.
  return std::max<int>(rect.right - rect.left, 1);
}

int WebBrowserControl::ClientHeight() const {
  RECT rect{};
  if (m_hWnd) GetClientRect(m_hWnd, &rect);
  return std::max<int>(rect.bottom - rect.top, 1);
}

void WebBrowserControl::ScrollTo(int y) {
  // A page 1000 high in a window 400 high scrolls from 0 to 600; a page shorter than the window
  // stays at 0. Callers may therefore pass positions out of range, as the End key does with the
  // full height.
  const int limit = std::max(0, (m_page ? m_page->Height() : 0) - ClientHeight());
  const int scroll = std::clamp(y, 0, limit);
  if (scroll == m_scrollY) return;
  m_scrollY = scroll;
  InvalidateRect(m_hWnd, nullptr, FALSE);
}

void WebBrowserControl::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  const int width = ClientWidth();
  const int height = ClientHeight();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  if (m_page) {
    m_page->Draw(cr, m_scrollY, width, height);
  } else {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  // Cairo's rows are 32-bit BGRX, as a top-down 32-bit DIB.
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  // Taken from the stride, so that the rows still line up if cairo pads them; only width pixels of
  // each are copied.
  info.bmiHeader.biWidth = cairo_image_surface_get_stride(surface) / 4;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                    static_cast<UINT>(height), cairo_image_surface_get_data(surface), &info, DIB_RGB_COLORS);
  cairo_surface_destroy(surface);
  EndPaint(m_hWnd, &ps);
}

LRESULT WebBrowserControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kPageReadyMessage: OnPageReady(static_cast<unsigned>(wParam), reinterpret_cast<WebPage*>(lParam)); return 0;
    case kWarmUpDrawingMessage: WarmUpDrawing(ClientWidth(), ClientHeight()); return 0;
    case WM_PAINT: Paint(); return 0;
    // Paint covers the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
      if (m_page) m_page->Layout(ClientWidth(), ClientHeight());
      // The new layout may be shorter, so the old position is clamped again. ScrollTo repaints
      // only when the position changes, hence the call after it.
      ScrollTo(m_scrollY);
      InvalidateRect(m_hWnd, nullptr, FALSE);
      return 0;
    case WM_MOUSEWHEEL:
      // Turning the wheel forward gives a positive delta and moves up: 120 gives 48 pixels.
      // Multiplying before dividing keeps part steps, so 30 gives 12.
      ScrollTo(m_scrollY - GET_WHEEL_DELTA_WPARAM(wParam) * kWheelStep / WHEEL_DELTA);
      return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_DOWN: ScrollTo(m_scrollY + kLineStep); return 0;
        case VK_UP: ScrollTo(m_scrollY - kLineStep); return 0;
        case VK_NEXT: ScrollTo(m_scrollY + ClientHeight()); return 0;
        case VK_PRIOR: ScrollTo(m_scrollY - ClientHeight()); return 0;
        case VK_HOME: ScrollTo(0); return 0;
        case VK_END: ScrollTo(m_page ? m_page->Height() : 0); return 0;
        default: break;
      }
      break;
    // Without this a dialog would use the arrow keys to move the focus instead of passing them on
    // for scrolling.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_MOUSEMOVE:
      // The page expects its own coordinates: y = 50 in a window scrolled by 300 is 350 on the
      // page. The button messages below do the same.
      if (m_page && m_page->MouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) + m_scrollY)) {
        InvalidateRect(m_hWnd, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(m_hWnd);
      if (m_page && m_page->MouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) + m_scrollY)) {
        InvalidateRect(m_hWnd, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (m_page && m_page->MouseUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) + m_scrollY)) {
        InvalidateRect(m_hWnd, nullptr, FALSE);
      }
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, m_page && m_page->OverLink() ? IDC_HAND : IDC_ARROW));
        return TRUE;
      }
      break;
    default: break;
  }
  return CQwControl::WindowProc(message, wParam, lParam);
}

}  // namespace qorviweb
