#include "OleControlSite.h"

#include <combaseapi.h>

#include <vector>

#include "OleException.h"
#include "Wnd.h"

namespace {

// The arguments of one automation call, built from an MFC parameter list and
// freed after the call.
class DispatchArguments {
 public:
  DispatchArguments(const BYTE* paramInfo, va_list args, bool propertyPut) {
    const size_t count = paramInfo ? std::strlen(reinterpret_cast<const char*>(paramInfo)) : 0;
    m_args.resize(count);
    va_list list;
    va_copy(list, args);
    // DISPPARAMS lists the arguments last first.
    bool known = true;
    for (size_t i = 0; i < count && known; ++i) known = Read(paramInfo[i], &list, &m_args[count - 1 - i]);
    va_end(list);
    if (!known) {
      for (VARIANT& arg : m_args) VariantClear(&arg);
      AfxThrowOleException(DISP_E_BADVARTYPE);
    }
    m_params.rgvarg = m_args.empty() ? nullptr : m_args.data();
    m_params.cArgs = static_cast<UINT>(count);
    if (propertyPut) {
      m_params.rgdispidNamedArgs = &m_namedPut;
      m_params.cNamedArgs = 1;
    }
  }
  ~DispatchArguments() {
    for (VARIANT& arg : m_args) VariantClear(&arg);
  }
  DispatchArguments(const DispatchArguments&) = delete;
  DispatchArguments& operator=(const DispatchArguments&) = delete;

  DISPPARAMS* Params() { return &m_params; }

 private:
  // False for a kind the parameter lists do not have.
  static bool Read(BYTE kind, va_list* args, VARIANT* arg) {
    VariantInit(arg);
    switch (kind) {
      case VT_I2: arg->iVal = static_cast<SHORT>(va_arg(*args, int)); break;
      case VT_I4: arg->lVal = va_arg(*args, LONG); break;
      case VT_R8: arg->dblVal = va_arg(*args, double); break;
      case VT_BOOL: arg->boolVal = va_arg(*args, BOOL) ? VARIANT_TRUE : VARIANT_FALSE; break;
      case VT_BSTR: arg->bstrVal = SysAllocString(va_arg(*args, LPCOLESTR)); break;
      case VT_DISPATCH:
      case VT_UNKNOWN:
        arg->punkVal = va_arg(*args, IUnknown*);
        if (arg->punkVal) arg->punkVal->AddRef();
        break;
      case VT_VARIANT: {
        const VARIANT* value = va_arg(*args, const VARIANT*);
        if (value) VariantCopy(arg, value);
        return true;
      }
      case VT_I2 | VT_MFCBYREF:
      case VT_I4 | VT_MFCBYREF:
      case VT_BSTR | VT_MFCBYREF:
      case VT_BOOL | VT_MFCBYREF:
      case VT_VARIANT | VT_MFCBYREF:
        arg->byref = va_arg(*args, void*);
        arg->vt = static_cast<VARTYPE>((kind & ~VT_MFCBYREF) | VT_BYREF);
        return true;
      default: return false;
    }
    arg->vt = kind;
    return true;
  }

  std::vector<VARIANT> m_args;
  DISPID m_namedPut = DISPID_PROPERTYPUT;
  DISPPARAMS m_params = {nullptr, nullptr, 0, 0};
};

// Stores the call's result where InvokeHelper's caller asked for it.
void StoreInvokeResult(VARIANT* result, VARTYPE vtRet, void* pvRet) {
  if (vtRet == VT_EMPTY || pvRet == nullptr) return;
  if (vtRet == VT_VARIANT) {
    *static_cast<VARIANT*>(pvRet) = *result;
    VariantInit(result);
    return;
  }
  if (FAILED(VariantChangeType(result, result, 0, vtRet))) AfxThrowOleException(DISP_E_TYPEMISMATCH);
  switch (vtRet) {
    case VT_I2: *static_cast<SHORT*>(pvRet) = result->iVal; break;
    case VT_I4: *static_cast<LONG*>(pvRet) = result->lVal; break;
    case VT_R8: *static_cast<double*>(pvRet) = result->dblVal; break;
    case VT_BOOL: *static_cast<BOOL*>(pvRet) = result->boolVal ? TRUE : FALSE; break;
    case VT_BSTR: *static_cast<CString*>(pvRet) = result->bstrVal ? result->bstrVal : L""; break;
    default: AfxThrowOleException(DISP_E_BADVARTYPE);
  }
}

[[noreturn]] void ThrowControlException(EXCEPINFO* info) {
  if (info->pfnDeferredFillIn) info->pfnDeferredFillIn(info);
  auto* exception = new COleDispatchException(info->bstrDescription, info->dwHelpContext, info->wCode);
  exception->m_scError = info->scode;
  exception->m_strSource = info->bstrSource ? info->bstrSource : L"";
  exception->m_strHelpFile = info->bstrHelpFile ? info->bstrHelpFile : L"";
  SysFreeString(info->bstrSource);
  SysFreeString(info->bstrDescription);
  SysFreeString(info->bstrHelpFile);
  throw exception;
}

}  // namespace

COleControlSite::~COleControlSite() {
  if (m_pEventPoint) {
    m_pEventPoint->Unadvise(m_dwEventCookie);
    m_pEventPoint->Release();
  }
  if (m_pDispatch) m_pDispatch->Release();
  if (m_pObject) m_pObject->Release();
}

HRESULT COleControlSite::CreateControl(REFCLSID clsid, DWORD style, const RECT& rect, HWND parent, UINT id,
                                       HWND* window) {
  *window = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&m_pObject));
  if (FAILED(hr)) return hr;
  IQwControlWindow* control = nullptr;
  hr = m_pObject->QueryInterface(IID_IQwControlWindow, reinterpret_cast<void**>(&control));
  if (FAILED(hr)) return hr;
  m_hWndParent = parent;
  m_nID = id;
  hr = control->CreateControlWindow(parent, &rect, id, style, window);
  control->Release();
  if (FAILED(hr)) return hr;
  m_pObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_pDispatch));
  ConnectEvents();
  return S_OK;
}

// The control names its event interface through IProvideClassInfo2; a
// control without one fires no events.
void COleControlSite::ConnectEvents() {
  IProvideClassInfo2* info = nullptr;
  if (FAILED(m_pObject->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info)))) return;
  const HRESULT named = info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &m_xEventSink.m_iid);
  info->Release();
  if (FAILED(named)) return;
  IConnectionPointContainer* container = nullptr;
  if (FAILED(m_pObject->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) return;
  container->FindConnectionPoint(m_xEventSink.m_iid, &m_pEventPoint);
  container->Release();
  if (m_pEventPoint && FAILED(m_pEventPoint->Advise(&m_xEventSink, &m_dwEventCookie))) {
    m_pEventPoint->Release();
    m_pEventPoint = nullptr;
  }
}

void COleControlSite::InvokeHelperV(DISPID dispid, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* paramInfo,
                                    va_list args) {
  if (!m_pDispatch) AfxThrowOleException(E_NOINTERFACE);
  DispatchArguments arguments(paramInfo, args, (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0);
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO info = {};
  UINT argError = 0;
  const HRESULT hr = m_pDispatch->Invoke(dispid, IID_NULL, 0, flags, arguments.Params(),
                                         vtRet == VT_EMPTY ? nullptr : &result, &info, &argError);
  if (hr == DISP_E_EXCEPTION) ThrowControlException(&info);
  if (FAILED(hr)) AfxThrowOleException(hr);
  StoreInvokeResult(&result, vtRet, pvRet);
  VariantClear(&result);
}

HRESULT COleControlSite::EventSink::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_iid) {
    *object = static_cast<IDispatch*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT COleControlSite::EventSink::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

HRESULT COleControlSite::EventSink::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                           EXCEPINFO*, UINT*) {
  CWnd* host = CWnd::FromHandlePermanent(m_pSite->m_hWndParent);
  if (host) host->OnEvent(m_pSite->m_nID, dispid, params);
  return S_OK;
}
