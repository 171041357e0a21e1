// Control interfaces: class factories, connection points for events, and the
// class information that names a control's event interface.
#pragma once

#include "oaidl.h"
#include "windows.h"

extern "C" __attribute__((visibility("default"))) const IID IID_IClassFactory;
extern "C" __attribute__((visibility("default"))) const IID IID_IConnectionPointContainer;
extern "C" __attribute__((visibility("default"))) const IID IID_IConnectionPoint;
extern "C" __attribute__((visibility("default"))) const IID IID_IProvideClassInfo;
extern "C" __attribute__((visibility("default"))) const IID IID_IProvideClassInfo2;

struct IClassFactory : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) = 0;
};
typedef IClassFactory* LPCLASSFACTORY;

struct IConnectionPointContainer;
struct IEnumConnections;
struct IEnumConnectionPoints;

struct IConnectionPoint : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* pIID) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
  virtual HRESULT STDMETHODCALLTYPE Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwCookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** ppEnum) = 0;
};

struct IConnectionPointContainer : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;
};

#define CONNECT_E_NOCONNECTION ((HRESULT)0x80040200L)
#define CONNECT_E_ADVISELIMIT ((HRESULT)0x80040201L)
#define CONNECT_E_CANNOTCONNECT ((HRESULT)0x80040202L)

struct IProvideClassInfo : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** ppTI) = 0;
};

#define GUIDKIND_DEFAULT_SOURCE_DISP_IID 1

struct IProvideClassInfo2 : public IProvideClassInfo {
  virtual HRESULT STDMETHODCALLTYPE GetGUID(DWORD dwGuidKind, GUID* pGUID) = 0;
};

// How a control library puts its control's window into a host window (the
// part of in-place activation a host here needs). The host creates the
// control by class id and asks this interface for the window; the control
// keeps the window until its last reference goes.
extern "C" __attribute__((visibility("default"))) const IID IID_IQwControlWindow;

struct IQwControlWindow : public IUnknown {
  // A child of `parent` with `style`, `rect` in the parent's client
  // coordinates and control id `id`; E_UNEXPECTED when the control has one already.
  virtual HRESULT STDMETHODCALLTYPE CreateControlWindow(HWND parent, const RECT* rect, UINT id, DWORD style,
                                                        HWND* window) = 0;
};
