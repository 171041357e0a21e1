// The common part of the control libraries: reference counting, the
// dispatch interface (members by dispatch id), the control's window in its
// host, one connection point for the control's events, and the class
// information that names the event interface. A control derives from it and
// answers OnInvoke and, for its window, WindowProc.
#pragma once

#include <combaseapi.h>
#include <windows.h>

#include <atomic>
#include <vector>


class CQwControl : public IDispatch,
                   public IQwControlWindow,
                   public IConnectionPointContainer,
                   public IConnectionPoint,
                   public IProvideClassInfo2 {
 public:
  CQwControl(REFIID eventIid, const wchar_t* windowClass);
  virtual ~CQwControl();
  CQwControl(const CQwControl&) = delete;
  CQwControl& operator=(const CQwControl&) = delete;

  // Objects of this library alive now (a library may be unloaded at 0).
  static long LiveObjects();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

  HRESULT STDMETHODCALLTYPE CreateControlWindow(HWND parent, const RECT* rect, UINT id, DWORD style,
                                                HWND* window) override;

  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override;
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

  HWND GetWindow() const { return m_hWnd; }

 protected:
  // One member call; `params` keeps the arguments last first. A property
  // put has DISPID_PROPERTYPUT as its named argument.
  virtual HRESULT OnInvoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception) = 0;
  // The control window's messages; the default is DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  // Argument `index` (in declaration order) converted to `vt`; a missing or
  // null optional argument gives VT_EMPTY. DISP_E_BADPARAMCOUNT when there
  // are too few, DISP_E_TYPEMISMATCH when it does not convert.
  static HRESULT Argument(DISPPARAMS* params, UINT index, VARTYPE vt, VARIANT* value);
  // The value of a property put, converted to `vt`.
  static HRESULT PutValue(DISPPARAMS* params, VARTYPE vt, VARIANT* value);
  // Fills the exception record and answers DISP_E_EXCEPTION, the refusal of a call.
  static HRESULT Refuse(EXCEPINFO* exception, WORD code, const wchar_t* description);
  // Calls every sink's member `dispid` with `args` in declaration order;
  // the arguments stay the caller's.
  void FireEvent(DISPID dispid, std::vector<VARIANT> args);

  HWND m_hWnd = nullptr;

 private:
  static LRESULT CALLBACK ControlWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  std::atomic<ULONG> m_refs{1};
  IID m_eventIid;
  const wchar_t* m_windowClass;
  std::vector<IDispatch*> m_sinks;  // by cookie - 1; null when unadvised
};

// The class factory of control class T (default-constructible).
template <class T>
class CQwClassFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = riid == IID_IUnknown || riid == IID_IClassFactory ? this : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    T* control = new T();
    const HRESULT hr = control->QueryInterface(riid, object);
    control->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  std::atomic<ULONG> m_refs{1};
};

// DllGetClassObject's answer for class T registered as `clsid`.
template <class T>
HRESULT QwGetClassObject(REFCLSID requested, REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (requested != clsid) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new CQwClassFactory<T>();
  const HRESULT hr = factory->QueryInterface(riid, object);
  factory->Release();
  return hr;
}

// Writes HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 with the path of the
// library that holds `addressInLibrary`; SELFREG_E_CLASS when that fails.
HRESULT QwRegisterServer(REFCLSID clsid, const void* addressInLibrary);
// Removes the class's key.
HRESULT QwUnregisterServer(REFCLSID clsid);
