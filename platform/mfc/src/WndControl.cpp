// CWnd as the host of an ActiveX control.
#include <combaseapi.h>

#include <memory>

#include "OleControlSite.h"
#include "OleException.h"
#include "Wnd.h"

// The site makes the control's window first, and this object then subclasses it. The site sits in
// a unique_ptr, so a failed step destroys it, and m_pCtrlSite is set only once everything has
// succeeded.
BOOL CWnd::CreateControl(REFCLSID clsid, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT nID,
                         CFile* persist, BOOL storage, BSTR licenceKey) {
  // Stored state and licence keys are refused outright, so a caller that passes one gets FALSE
  // instead of a control created without it.
  if (m_hWnd || !parent || !parent->m_hWnd || persist || storage || licenceKey) return FALSE;
  auto site = std::make_unique<COleControlSite>();
  HWND window = nullptr;
  if (FAILED(site->CreateControl(clsid, style, rect, parent->m_hWnd, nID, &window))) return FALSE;
  if (!SubclassWindow(window)) return FALSE;
  if (windowName) ::SetWindowTextW(window, windowName);
  m_pCtrlSite = site.release();
  return TRUE;
}

BOOL CWnd::CreateControl(LPCTSTR classId, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT nID,
                         CFile* persist, BOOL storage, BSTR licenceKey) {
  CLSID clsid;
  if (FAILED(CLSIDFromString(classId, &clsid))) return FALSE;
  return CreateControl(clsid, windowName, style, rect, parent, nID, persist, storage, licenceKey);
}

void CWnd::InvokeHelper(DISPID dispid, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* paramInfo, ...) {
  // Throws before va_start, so no argument list is left open on this path.
  if (!m_pCtrlSite) AfxThrowOleException(E_NOINTERFACE);
  va_list args;
  va_start(args, paramInfo);
  // va_end has to run in this function even when the call throws, hence the catch that closes the
  // list and rethrows.
  try {
    m_pCtrlSite->InvokeHelperV(dispid, flags, vtRet, pvRet, paramInfo, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
}

void CWnd::SetProperty(DISPID dispid, VARTYPE vtProp, ...) {
  if (!m_pCtrlSite) AfxThrowOleException(E_NOINTERFACE);
  // A zero-terminated list with one type byte per argument, so vtProp must fit in a byte: VT_BSTR
  // gives {8, 0}.
  const BYTE paramInfo[2] = {static_cast<BYTE>(vtProp), 0};
  va_list args;
  // The class library's signature ends its named parameters with a short; the
  // variable arguments start after it on every ABI this runs on.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
  va_start(args, vtProp);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
  try {
    m_pCtrlSite->InvokeHelperV(dispid, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, paramInfo, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
}

void CWnd::GetProperty(DISPID dispid, VARTYPE vtProp, void* pvProp) const {
  // A null paramInfo means the get passes no arguments. Without a site, InvokeHelper throws.
  const_cast<CWnd*>(this)->InvokeHelper(dispid, DISPATCH_PROPERTYGET, vtProp, pvProp, nullptr);
}

IUnknown* CWnd::GetControlUnknown() const { return m_pCtrlSite ? m_pCtrlSite->GetControlUnknown() : nullptr; }
