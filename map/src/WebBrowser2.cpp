/*
 * Wraps the web browser ActiveX control as an MFC window, turning calls into dispatch invocations
 * and property writes. Create must succeed first, because the other methods talk to the control it
 * makes.
 */
#include "WebBrowser2.h"

#include <afxdisp.h>
#include <exdispid.h>

IMPLEMENT_DYNCREATE(CWebBrowser2, CWnd)

const CLSID& CWebBrowser2::GetClsid() {
  static const CLSID clsid = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
  return clsid;
}

BOOL CWebBrowser2::Create(LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT nID) {
  return CreateControl(GetClsid(), windowName, style, rect, parent, nID);
}

void CWebBrowser2::Navigate(LPCTSTR url) {
  // These types must match the arguments of InvokeHelper below in number and order: the address,
  // then four optional variants passed as null.
  static const BYTE params[] = VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
  InvokeHelper(DISPID_NAVIGATE, DISPATCH_METHOD, VT_EMPTY, nullptr, params, url, nullptr, nullptr, nullptr, nullptr);
}

void CWebBrowser2::SetOffline(BOOL value) { SetProperty(DISPID_OFFLINE, VT_BOOL, value); }

void CWebBrowser2::SetSilent(BOOL value) { SetProperty(DISPID_SILENT, VT_BOOL, value); }

void CWebBrowser2::SetRegisterAsBrowser(BOOL value) { SetProperty(DISPID_REGISTERASBROWSER, VT_BOOL, value); }

// SetProperty reads its value by the given variant type, so VT_BOOL has to go with a BOOL
// argument.
void CWebBrowser2::SetRegisterAsDropTarget(BOOL value) { SetProperty(DISPID_REGISTERASDROPTARGET, VT_BOOL, value); }

void CWebBrowser2::SetTheaterMode(BOOL value) { SetProperty(DISPID_THEATERMODE, VT_BOOL, value); }

void CWebBrowser2::SetAddressBar(BOOL value) { SetProperty(DISPID_ADDRESSBAR, VT_BOOL, value); }
