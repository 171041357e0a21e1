// The site of an ActiveX control in its host: the control object created by
// class id, its window, its dispatch interface for InvokeHelper, and the sink
// that passes the control's events to the host window's event sink map.
#pragma once

#include <ocidl.h>

#include <cstdarg>

class CWnd;

class COleControlSite {
 public:
  COleControlSite() = default;
  ~COleControlSite();
  COleControlSite(const COleControlSite&) = delete;
  COleControlSite& operator=(const COleControlSite&) = delete;

  // Creates the control and its window as a child of `parent`; the window in
  // *window. The control's events go to the parent's CWnd with control id `id`.
  HRESULT CreateControl(REFCLSID clsid, DWORD style, const RECT& rect, HWND parent, UINT id, HWND* window);
  // The automation call; throws COleDispatchException when the control
  // refuses it with an exception, COleException for any other failure.
  void InvokeHelperV(DISPID dispid, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* paramInfo, va_list args);
  IUnknown* GetControlUnknown() const { return m_pObject; }

 private:
  class EventSink : public IDispatch {
   public:
    explicit EventSink(COleControlSite* site) : m_pSite(site) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }  // lives as long as the site
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override;

    IID m_iid = IID_NULL;

   private:
    COleControlSite* m_pSite;
  };

  void ConnectEvents();

  IUnknown* m_pObject = nullptr;
  IDispatch* m_pDispatch = nullptr;
  IConnectionPoint* m_pEventPoint = nullptr;
  DWORD m_dwEventCookie = 0;
  HWND m_hWndParent = nullptr;
  UINT m_nID = 0;
  EventSink m_xEventSink{this};
};
