/*
 * Implements the shared base of in-process COM controls: one object answers for several interfaces
 * under a single reference count. A host's call enters Invoke and goes on to the derived class's
 * OnInvoke, which can read its arguments with Argument or PutValue and answer through FireEvent to
 * the sinks that Advise stored. CreateControlWindow passes the object to ControlWndProc at
 * creation, which ties window and object together and routes messages to WindowProc. Registration
 * needs no instance; it writes the path of the library holding a given address under the class id.
 */
#include "activex/QwControl.h"

#include <dlfcn.h>
#include <ole2.h>
#include <oleauto.h>

#include <string>

#include "qw/Paths.h"

namespace {

// Counts controls, not class factories; the constructor and destructor keep it in step.
std::atomic<long> g_liveControls{0};

std::wstring ClassKey(REFCLSID clsid) {
  // The braced form is 38 characters, 32 digits, 4 dashes and 2 braces, so 40 leaves room for the
  // terminator.
  wchar_t text[40];
  StringFromGUID2(clsid, text, 40);
  return std::wstring(L"CLSID\\") + text;
}

}  // namespace

// Keeps the pointer to windowClass, not a copy, so the string must outlive the control; a literal
// does.
CQwControl::CQwControl(REFIID eventIid, const wchar_t* windowClass) : m_eventIid(eventIid), m_windowClass(windowClass) {
  ++g_liveControls;
}

CQwControl::~CQwControl() {
  for (IDispatch* sink : m_sinks) {
    if (sink) sink->Release();
  }
  if (m_hWnd) {
    // Cuts the link before destroying the window, so the messages DestroyWindow sends go to
    // DefWindowProcW. Otherwise they would reach WindowProc on an object whose derived part is
    // already gone.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hWnd);
  }
  --g_liveControls;
}

long CQwControl::LiveObjects() { return g_liveControls.load(); }

HRESULT CQwControl::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  // Several bases inherit IUnknown, so a direct cast would be ambiguous. Going through IDispatch
  // each time also gives the one IUnknown pointer by which COM compares objects.
  if (riid == IID_IUnknown || riid == IID_IDispatch) {
    *object = static_cast<IDispatch*>(this);
  } else if (riid == IID_IQwControlWindow) {
    *object = static_cast<IQwControlWindow*>(this);
  } else if (riid == IID_IConnectionPointContainer) {
    *object = static_cast<IConnectionPointContainer*>(this);
  } else if (riid == IID_IConnectionPoint) {
    *object = static_cast<IConnectionPoint*>(this);
  } else if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2) {
    *object = static_cast<IProvideClassInfo2*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG CQwControl::AddRef() { return ++m_refs; }

ULONG CQwControl::Release() {
  // The count is kept in a local because m_refs no longer exists after `delete this`.
  const ULONG left = --m_refs;
  if (left == 0) delete this;
  return left;
}

HRESULT CQwControl::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT CQwControl::Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT*) {
  // Stands in for null params, so OnInvoke and Argument can read the counts without a check.
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  if (result) VariantInit(result);
  AddRef();  // a member may fire an event whose handler lets the control go
  const HRESULT hr = OnInvoke(dispid, flags, params ? params : &none, result, exception);
  Release();
  return hr;
}

HRESULT CQwControl::CreateControlWindow(HWND parent, const RECT* rect, UINT id, DWORD style, HWND* window) {
  if (!window || !rect) return E_POINTER;
  *window = nullptr;
  // One window at a time: m_hWnd is set during creation and cleared at WM_NCDESTROY, after which
  // another may be created.
  if (m_hWnd) return E_UNEXPECTED;
  WNDCLASSW wc = {};
  // The window class is shared by name, so it is registered just for the first control that needs
  // it.
  if (!::GetClassInfoW(nullptr, m_windowClass, &wc)) {
    wc.lpfnWndProc = ControlWndProc;
    wc.lpszClassName = m_windowClass;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.style = CS_DBLCLKS;
    RegisterClassW(&wc);
  }
  // The rectangle holds edges, while the call wants a size: left 10 and right 110 give a width of
  // 100. `this` comes back in WM_NCCREATE, where m_hWnd is set before this call returns.
  HWND created = CreateWindowExW(0, m_windowClass, L"", style, rect->left, rect->top, rect->right - rect->left,
                                 rect->bottom - rect->top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                 nullptr, this);
  if (!created) return E_FAIL;
  *window = created;
  return S_OK;
}

LRESULT CQwControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CQwControl::ControlWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* control = static_cast<CQwControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    control->m_hWnd = hwnd;
  }
  auto* control = reinterpret_cast<CQwControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages that arrive before WM_NCCREATE, or after the link is cut, have no control and get
  // default handling.
  if (!control) return DefWindowProcW(hwnd, message, wParam, lParam);
  const LRESULT result = control->WindowProc(message, wParam, lParam);
  // The window's last message. WindowProc has seen it by now, so both directions of the link can
  // go; a stale m_hWnd would make the destructor destroy the window again.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    control->m_hWnd = nullptr;
  }
  return result;
}

HRESULT CQwControl::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (riid != m_eventIid) return CONNECT_E_NOCONNECTION;
  *point = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

HRESULT CQwControl::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = m_eventIid;
  return S_OK;
}

HRESULT CQwControl::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  *container = static_cast<IConnectionPointContainer*>(this);
  AddRef();
  return S_OK;
}

HRESULT CQwControl::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  IDispatch* dispatch = nullptr;
  // Whichever query succeeds supplies the reference that m_sinks holds until Unadvise or the
  // destructor releases it.
  if (FAILED(sink->QueryInterface(m_eventIid, reinterpret_cast<void**>(&dispatch))) &&
      FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
    return CONNECT_E_CANNOTCONNECT;
  }
  // Slots are not reused, so cookies stay distinct: after cookies 1 and 2, dropping 1 and advising
  // again gives 3. Zero is no valid cookie.
  m_sinks.push_back(dispatch);
  *cookie = static_cast<DWORD>(m_sinks.size());
  return S_OK;
}

HRESULT CQwControl::Unadvise(DWORD cookie) {
  if (cookie == 0 || cookie > m_sinks.size() || !m_sinks[cookie - 1]) return CONNECT_E_NOCONNECTION;
  IDispatch* sink = m_sinks[cookie - 1];
  // Empties the slot before the release, so a call back into the control from there finds the
  // cookie already invalid.
  m_sinks[cookie - 1] = nullptr;
  sink->Release();
  return S_OK;
}

HRESULT CQwControl::GetGUID(DWORD kind, GUID* guid) {
  if (!guid) return E_POINTER;
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
  *guid = m_eventIid;
  return S_OK;
}

HRESULT CQwControl::Argument(DISPPARAMS* params, UINT index, VARTYPE vt, VARIANT* value) {
  VariantInit(value);
  const UINT positional = params->cArgs - params->cNamedArgs;
  if (index >= params->cArgs) return DISP_E_BADPARAMCOUNT;
  if (index >= positional) return DISP_E_BADPARAMCOUNT;
  // Named arguments lie at the front of rgvarg and positional ones follow last first: of three,
  // index 0 is rgvarg[2] and index 2 is rgvarg[0].
  const VARIANTARG& arg = params->rgvarg[params->cArgs - 1 - index];
  const bool missing = arg.vt == VT_EMPTY || ((arg.vt & VT_BYREF) != 0 && arg.byref == nullptr) ||
                       (arg.vt == (VT_VARIANT | VT_BYREF) && arg.pvarVal->vt == VT_EMPTY);
  // Success with the value left VT_EMPTY, so a caller must look at vt before using it. A converted
  // string belongs to the caller, who clears it.
  if (missing) return S_OK;
  return SUCCEEDED(VariantChangeType(value, &arg, 0, vt)) ? S_OK : DISP_E_TYPEMISMATCH;
}

HRESULT CQwControl::PutValue(DISPPARAMS* params, VARTYPE vt, VARIANT* value) {
  VariantInit(value);
  if (params->cArgs != 1 || params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
    return DISP_E_BADPARAMCOUNT;
  }
  return SUCCEEDED(VariantChangeType(value, &params->rgvarg[0], 0, vt)) ? S_OK : DISP_E_TYPEMISMATCH;
}

HRESULT CQwControl::Refuse(EXCEPINFO* exception, WORD code, const wchar_t* description) {
  if (exception) {
    *exception = EXCEPINFO{};
    // The description is a new BSTR that whoever passed the record must free.
    exception->wCode = code;
    exception->bstrDescription = SysAllocString(description);
    exception->scode = E_FAIL;
  }
  return DISP_E_EXCEPTION;
}

void CQwControl::FireEvent(DISPID dispid, std::vector<VARIANT> args) {
  // Copies the VARIANTs without duplicating their strings, so nothing is cleared here.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  // Keeps the control alive through the loop if a handler releases the last outside reference.
  AddRef();
  const std::vector<IDispatch*> sinks = m_sinks;  // a handler may unadvise
  for (IDispatch* sink : sinks) {
    if (sink) sink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }
  Release();
}

HRESULT QwRegisterServer(REFCLSID clsid, const void* addressInLibrary) {
  Dl_info info{};
  // Asks the loader which library contains the address, so the path registered is that of the file
  // actually loaded.
  if (!::dladdr(addressInLibrary, &info) || !info.dli_fname) return SELFREG_E_CLASS;
  const std::wstring path = qw::Utf8ToWide(info.dli_fname);
  HKEY key = nullptr;
  const std::wstring keyPath = ClassKey(clsid) + L"\\InprocServer32";
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return SELFREG_E_CLASS;
  }
  // REG_SZ sizes are in bytes and include the terminator: a path of 10 characters takes 11 *
  // sizeof(wchar_t).
  const DWORD bytes = static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t));
  const LSTATUS status = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()), bytes);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

HRESULT QwUnregisterServer(REFCLSID clsid) {
  const std::wstring key = ClassKey(clsid);
  // RegDeleteKeyW refuses a key that has subkeys, so the inner key goes first. Results are
  // ignored, which makes unregistering an absent class succeed.
  RegDeleteKeyW(HKEY_CLASSES_ROOT, (key + L"\\InprocServer32").c_str());
  RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
  return S_OK;
}
